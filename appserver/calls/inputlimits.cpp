#include "calls/inputlimits.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

namespace kervo::appserver {

namespace {

constexpr int kWholeBody = 8 * 1024 * 1024;

InputBound text(const char *param, int maxChars, int maxWords = 0)
{
    return InputBound{param, 0, 0, maxChars, maxWords};
}

InputBound range(const char *param, double min, double max)
{
    return InputBound{param, min, max, 0, 0};
}

// A text of lines (one entry a line, "\n" between them).
InputBound lines(const char *param, int maxChars, int maxLines)
{
    return InputBound{param, 0, 0, maxChars, 0, maxLines};
}

// Search texts: a code, a name or a few words of one; each word is one more condition.
constexpr int kSearchChars = 200;
constexpr int kSearchWords = 12;
// Money in TL per unit, quantities in the stock's unit, rates in per cent: what no real call
// comes near. Within them the handlers refuse what their business rules do not allow (a negative
// price, a discount over 100 %) by their own answer.
constexpr double kMaxUnitPrice = 100'000'000;
constexpr double kMaxQuantity = 1'000'000;
constexpr double kMaxRate = 1000;

std::vector<InputBound> basketLine()
{
    return {range("miktar", -kMaxQuantity, kMaxQuantity),
            range("kdv", -kMaxRate, kMaxRate),
            range("fiyat", -kMaxUnitPrice, kMaxUnitPrice),
            range("indirim", -kMaxRate, kMaxRate),
            text("barkod", 100),
            text("stokadi", 200)};
}

std::vector<InputBound> balanceLine()
{
    return {range("Adet", -kMaxQuantity, kMaxQuantity),
            range("Bakiye", -kMaxQuantity, kMaxQuantity), text("barkod", 100)};
}

std::vector<InputBound> mailFields(bool withMessage)
{
    std::vector<InputBound> b = {
        text("idsi", 200),        text("baslik", 200), text("firmaadi", 200),
        text("adres1", 200),      text("adres2", 200), text("ilce", 60),
        text("sehir", 60),        text("telefon", 40), text("fax", 40),
        text("vd", 60),           text("vn", 20),      text("yetkili", 100),
        text("kullaniciadi", 60), text("sifre", 100),  text("mail", 254),
        text("kargoambar", 200)};
    if (withMessage)
        b.push_back(text("konu", 4000));
    return b;
}

} // namespace

// clang-format off
// Every method of the catalogue, in its order, with the bounds of its parameters that differ from
// the defaults ({} when the defaults serve).
const InputBoundTable &inputBoundTable()
{
    static const InputBoundTable t = {
        {"DSServerModuleCreate", {}},
        // The connection tests echo whatever the body may carry.
        {"EchoString", {text("Value", kWholeBody)}},
        {"ReverseString", {text("Value", kWholeBody)}},
        {"StokAra", {text("kod", kSearchChars, kSearchWords), text("carino", 20)}},
        {"SepetVer", {}},
        {"OncekiSiparisler", {}},
        {"OncekiSiparisler2", {}},
        {"CariEkstreVer", {}},
        {"CariEkstreVer2", {}},
        {"CariEkstreVer2Baslik", {}},
        {"YenilerVer", {}},
        {"KervoYenilerVer", {}},
        {"YenilerVerMobile", {}},
        {"KampanyaliVer", {}},
        {"KervoKampanyaliVer", {}},
        {"KampanyaliVermMobil", {}},
        {"DuyuruVer", {}},
        {"DuyuruVer2", {}},
        {"BakiyelerVer", {}},
        {"BuyukGetir", {text("idsi", 200)}},
        {"ResimVer5", {}},
        {"ResimVer6", {}},
        {"StokAraBremo", {text("kod", kSearchChars, kSearchWords)}},
        {"Tunamir", {text("kod", kSearchChars, kSearchWords)}},
        {"StokAraKervo", {text("kod", kSearchChars, kSearchWords)}},
        {"TeslimVer", {}},
        {"KargoVer", {}},
        {"KargolarVer", {}},
        {"SepetEkle", basketLine()},
        {"SepetGuncelle", basketLine()},
        {"SepetHepsiniSil", {}},
        {"CikisGonder", {}},
        {"SepetSatirSil", {text("aciklamam", 500)}},
        {"SiparisKaydet", {text("_aciklama", 1000)}},
        {"Oncekiler", {}},
        {"SiparisAyrintisi", {}},
        {"FaturaGetir", {}},
        {"FaturaAltGetir", {}},
        {"Tahsilat", {}},
        {"BakiyeDuzenle", balanceLine()},
        {"BakiyeDegistir", balanceLine()},
        {"BakiyeFiyatDegistir", [] { auto b = balanceLine(); b.push_back(range("fiyat", -kMaxUnitPrice, kMaxUnitPrice)); b.push_back(range("ind", -kMaxRate, kMaxRate)); return b; }()},
        {"SiparisAytintisiDip", {}},
        {"CariAra", {text("aranan", kSearchChars, kSearchWords)}},
        {"SepetSayisi", {}},
        {"TusSonuclariVer", {}},
        {"CariSepetVer", {}},
        {"DosyaIndir", {}},
        {"BelgeIndir", {}},
        {"BelgeIndir2", {}},
        {"KayanYaziGetir", {}},
        {"BannerResimVer", {}},
        {"RaporGetir", {text("saticiadi", 100)}},
        {"KurlariAl", {}},
        {"BalonGetir", {}},
        {"TumSiparislerVer", {}},
        {"SepetSecimGuncelle", {}},
        {"MobilStokara", {text("kod", kSearchChars, kSearchWords), range("neresi", 0, 1e7), range("nekadar", 0, 1000)}},
        {"MobilStokNoAra", {}},
        {"SepetMobilVer", {}},
        {"MailGonserCari", mailFields(false)},
        {"MailGonserCariNormal", mailFields(true)},
        {"MobilCariBilgisiGetir", {text("_idsi", 200)}},
        {"AcilisReklamAdet", {}},
        {"AcilisREklamVer", {}},
        {"AcilisEkranlarVer", {}},
        {"AcilisEkranlarVer2", {}},
        {"MobilStokaraGeri", {}},
        {"MobilStokaraAdimli", {text("kod", kSearchChars, kSearchWords), range("neresi", 0, 1e7), range("nekadar", 0, 1000), range("ilk", 0, 1e7), range("Adet", 0, 1000)}},
        {"DepartmanlariGetir", {}},
        {"KervodeAra", {text("s", kSearchChars, kSearchWords)}},
        {"DosyaListesi", {}},
        {"DosyaListesi2", {}},
        {"AcilisEkranlariVerData", {}},
        {"BuyukResimVer", {}},
        {"HttpResimVer", {}},
        {"KucukResimVer", {}},
        {"SifremiUnuttum", {text("idsi", 200)}},
        {"BalonGetir2", {}},
        {"MobilSiparisKaydet", {}},
        {"RaporAlinanSiparisler", {}},
        {"RaporEnCokSatilanStoklar", {}},
        {"YedekDunyasiVer", {}},
        {"CariDurumVer", {}},
        // Methods of our own. A quick-order list holds at most kQuickOrderLines lines of a code
        // and a quantity; a reorder names order lines by number; OE numbers are a search's worth.
        {"HizliSiparisKontrol", {lines("satirlar", kQuickOrderLines * 80, kQuickOrderLines)}},
        {"HizliSiparisEkle", {lines("satirlar", kQuickOrderLines * 24, kQuickOrderLines)}},
        {"TekrarSiparis", {lines("satirlar", 20000, 2000)}},
        {"MuadilleriVer", {}},
        {"OeNoAra", {text("numaralar", 1000, 50)}},
        {"KrediDurumuVer", {}},
    };
    return t;
}
// clang-format on

namespace {

const InputBound *ownBound(const MethodDef &method, std::string_view param)
{
    const auto &t = inputBoundTable();
    const auto it = t.find(method.name);
    if (it == t.end())
        return nullptr;
    for (const InputBound &b : it->second)
        if (param == b.param)
            return &b;
    return nullptr;
}

// Characters of UTF-8 text (the body was checked to be UTF-8 by the parser) and its words.
void measure(const std::string &s, long &chars, long &words)
{
    chars = 0;
    words = 0;
    bool inWord = false;
    for (const unsigned char c : s) {
        if ((c & 0xC0) != 0x80)
            ++chars;
        const bool blank = c <= 0x20;
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
}

// Lines of a text: its non-empty runs between line feeds.
long textLines(const std::string &s)
{
    long n = 0;
    bool inLine = false;
    for (const char c : s) {
        if (c == '\n')
            inLine = false;
        else if (!inLine) {
            inLine = true;
            ++n;
        }
    }
    return n;
}

std::string numberText(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

} // namespace

InputBound inputBound(const MethodDef &method, std::string_view param)
{
    if (const InputBound *b = ownBound(method, param))
        return *b;
    for (const ParamDef &p : method.params) {
        if (param != p.name)
            continue;
        if (p.kind == ParamKind::String)
            return text(p.name, kDefaultMaxChars);
        return range(p.name, -kDefaultMaxMagnitude, kDefaultMaxMagnitude);
    }
    return InputBound{nullptr};
}

std::string inputProblem(const MethodDef &method, const nlohmann::ordered_json &params)
{
    for (size_t i = 0; i < method.params.size() && i < params.size(); ++i) {
        const ParamDef &p = method.params[i];
        const nlohmann::ordered_json &v = params[i];
        if (p.out)
            continue;
        if (p.kind == ParamKind::String && v.is_string()) {
            const InputBound b = inputBound(method, p.name);
            long chars = 0, words = 0;
            measure(v.get_ref<const std::string &>(), chars, words);
            if (chars > b.maxChars)
                return std::string("Parametre ") + p.name + " en çok " +
                       std::to_string(b.maxChars) + " karakter olabilir / too long";
            if (b.maxWords > 0 && words > b.maxWords)
                return std::string("Parametre ") + p.name + " en çok " +
                       std::to_string(b.maxWords) + " sözcük olabilir / too many words";
            if (b.maxLines > 0 && textLines(v.get_ref<const std::string &>()) > b.maxLines)
                return std::string("Parametre ") + p.name + " en çok " +
                       std::to_string(b.maxLines) + " satır olabilir / too many lines";
        } else if ((p.kind == ParamKind::Double || p.kind == ParamKind::Int32 ||
                    p.kind == ParamKind::Int64) &&
                   v.is_number()) {
            const InputBound *own = ownBound(method, p.name);
            const double x = v.get<double>();
            // Row numbers and such keep their kind's whole range unless the table says more.
            if (!own && p.kind != ParamKind::Double)
                continue;
            const InputBound b = own ? *own : inputBound(method, p.name);
            if (!std::isfinite(x) || x < b.min || x > b.max)
                return std::string("Parametre ") + p.name + " " + numberText(b.min) + " ile " +
                       numberText(b.max) + " arasında olmalı / out of range";
        }
    }
    return {};
}

} // namespace kervo::appserver
