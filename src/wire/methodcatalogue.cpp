#include "wire/methodcatalogue.h"

#include <unordered_map>

// The catalogue keeps its hand layout: one method to a line, parameters in columns.
// clang-format off

namespace kervo {

const char *paramKindName(ParamKind kind)
{
    switch (kind) {
    case ParamKind::None: return "none";
    case ParamKind::Int32: return "int32";
    case ParamKind::Int64: return "int64";
    case ParamKind::Double: return "double";
    case ParamKind::Boolean: return "boolean";
    case ParamKind::String: return "string";
    case ParamKind::Object: return "object";
    case ParamKind::ObjectList: return "object list";
    case ParamKind::Callback: return "callback";
    case ParamKind::Table: return "table";
    case ParamKind::Stream: return "stream";
    case ParamKind::JsonArray: return "JSON array";
    }
    return "?";
}

int MethodDef::inputCount() const
{
    int n = 0;
    for (const auto &p : params)
        n += p.out ? 0 : 1;
    return n;
}

int MethodDef::outputCount() const
{
    return int(params.size()) - inputCount();
}

const std::vector<MethodDef> &methodCatalogue()
{
    static const std::vector<MethodDef> catalogue = {
    {1, "DSServerModuleCreate", {{"Sender", ParamKind::Object, false, ""}}, ParamKind::None, "", false},
    {2, "EchoString", {{"Value", ParamKind::String, false, ""}}, ParamKind::String, "", false},
    {3, "ReverseString", {{"Value", ParamKind::String, false, ""}}, ParamKind::String, "", false},
    {4, "StokAra", {{"kod", ParamKind::String, false, ""}, {"carino", ParamKind::String, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {5, "SepetVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {6, "OncekiSiparisler", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {7, "OncekiSiparisler2", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {8, "CariEkstreVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {9, "CariEkstreVer2", {{"carino", ParamKind::Int32, false, ""}, {"TARIH1", ParamKind::Double, false, ""}, {"TARIH2", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {10, "CariEkstreVer2Baslik", {{"carino", ParamKind::Int32, false, ""}, {"tarih1", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {11, "YenilerVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {12, "KervoYenilerVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {13, "YenilerVerMobile", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {14, "KampanyaliVer", {{"cario", ParamKind::Int32, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {15, "KervoKampanyaliVer", {{"cario", ParamKind::Int32, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {16, "KampanyaliVermMobil", {{"cario", ParamKind::Int32, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {17, "DuyuruVer", {}, ParamKind::Table, "", false},
    {18, "DuyuruVer2", {}, ParamKind::Table, "", false},
    {19, "BakiyelerVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {20, "BuyukGetir", {{"idsi", ParamKind::String, false, ""}}, ParamKind::Object, "TSonucBilgisi", true},
    {21, "ResimVer5", {{"stokno", ParamKind::Int32, false, ""}, {"boy", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", true},
    {22, "ResimVer6", {{"stokno", ParamKind::Int32, false, ""}, {"boy", ParamKind::Int64, true, ""}}, ParamKind::JsonArray, "", false},
    {23, "StokAraBremo", {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", false},
    {24, "Tunamir", {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", false},
    {25, "StokAraKervo", {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", true},
    {26, "TeslimVer", {}, ParamKind::Table, "", true},
    {27, "KargoVer", {}, ParamKind::Table, "", true},
    {28, "KargolarVer", {{"gn", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {29, "SepetEkle", {{"bilgim", ParamKind::Object, false, "TSonucBilgisi"}, {"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}, {"barkod", ParamKind::String, false, ""}, {"stokadi", ParamKind::String, false, ""}, {"miktar", ParamKind::Double, false, ""}, {"kdv", ParamKind::Double, false, ""}, {"fiyat", ParamKind::Double, false, ""}, {"indirim", ParamKind::Double, false, ""}, {"verenid", ParamKind::Int32, false, ""}, {"k", ParamKind::Int32, false, ""}}, ParamKind::Int32, "", true},
    {30, "SepetGuncelle", {{"bilgim", ParamKind::Object, false, "TSonucBilgisi"}, {"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}, {"barkod", ParamKind::String, false, ""}, {"stokadi", ParamKind::String, false, ""}, {"miktar", ParamKind::Double, false, ""}, {"kdv", ParamKind::Double, false, ""}, {"fiyat", ParamKind::Double, false, ""}, {"indirim", ParamKind::Double, false, ""}, {"verenid", ParamKind::Int32, false, ""}, {"_sepetsirano", ParamKind::Int32, false, ""}}, ParamKind::Int32, "", true},
    {31, "SepetHepsiniSil", {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Int32, "", true},
    {32, "CikisGonder", {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::None, "", false},
    {33, "SepetSatirSil", {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"satirno", ParamKind::Int32, false, ""}, {"aciklamam", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {34, "SiparisKaydet", {{"BB", ParamKind::Object, false, "TSonucBilgisi"}, {"_carino", ParamKind::Int32, false, ""}, {"_teslim", ParamKind::Int32, false, ""}, {"_kargo", ParamKind::Int32, false, ""}, {"_aciklama", ParamKind::String, false, ""}, {"_verenid", ParamKind::Int32, false, ""}, {"_kargoyeni", ParamKind::Int32, false, ""}}, ParamKind::Boolean, "", true},
    {35, "Oncekiler", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {36, "SiparisAyrintisi", {{"carino", ParamKind::Int32, false, ""}, {"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {37, "FaturaGetir", {{"carino", ParamKind::Int32, false, ""}, {"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {38, "FaturaAltGetir", {{"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {39, "Tahsilat", {{"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {40, "BakiyeDuzenle", {{"k", ParamKind::Object, false, "TSonucBilgisi"}, {"stokno", ParamKind::Int32, false, ""}, {"sepetsirano", ParamKind::Int32, false, ""}, {"siparissirano", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Double, false, ""}, {"Bakiye", ParamKind::Double, false, ""}, {"barkod", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {41, "BakiyeDegistir", {{"k", ParamKind::Object, false, "TSonucBilgisi"}, {"stokno", ParamKind::Int32, false, ""}, {"sepetsirano", ParamKind::Int32, false, ""}, {"siparissirano", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Double, false, ""}, {"Bakiye", ParamKind::Double, false, ""}, {"barkod", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {42, "BakiyeFiyatDegistir", {{"k", ParamKind::Object, false, "TSonucBilgisi"}, {"stokno", ParamKind::Int32, false, ""}, {"sepetsirano", ParamKind::Int32, false, ""}, {"siparissirano", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Double, false, ""}, {"Bakiye", ParamKind::Double, false, ""}, {"barkod", ParamKind::String, false, ""}, {"fiyat", ParamKind::Double, false, ""}, {"ind", ParamKind::Double, false, ""}}, ParamKind::Int32, "", true},
    {43, "SiparisAytintisiDip", {{"carino", ParamKind::Int32, false, ""}, {"siranosu", ParamKind::Int32, false, ""}}, ParamKind::Object, "TSiparisDipAyrinti", true},
    {44, "CariAra", {{"bil", ParamKind::Object, false, "TSonucBilgisi"}, {"aranan", ParamKind::String, false, ""}}, ParamKind::Table, "", true},
    {45, "SepetSayisi", {{"bil", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Int32, "", true},
    {46, "TusSonuclariVer", {{"bil", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Object, "TTusSonuclari", true},
    {47, "CariSepetVer", {{"bil", ParamKind::Object, false, "TSonucBilgisi"}, {"n", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {48, "DosyaIndir", {{"size", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", false},
    {49, "BelgeIndir", {{"sirano", ParamKind::Int32, false, ""}, {"size", ParamKind::Int64, true, ""}, {"adi", ParamKind::String, true, ""}}, ParamKind::Stream, "", true},
    {50, "BelgeIndir2", {{"sirano", ParamKind::Int32, false, ""}, {"size", ParamKind::Int64, true, ""}, {"adi", ParamKind::String, true, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Stream, "", false},
    {51, "KayanYaziGetir", {}, ParamKind::String, "", true},
    {52, "BannerResimVer", {{"size", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", true},
    {53, "RaporGetir", {{"raporno", ParamKind::Int32, false, ""}, {"bolum", ParamKind::Int32, false, ""}, {"idno", ParamKind::Int32, false, ""}, {"carino", ParamKind::Int32, false, ""}, {"saticiadi", ParamKind::String, false, ""}, {"tarih1", ParamKind::Double, false, ""}, {"tarih2", ParamKind::Double, false, ""}, {"size", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", true},
    {54, "KurlariAl", {{"usd", ParamKind::Double, true, ""}, {"eur", ParamKind::Double, true, ""}}, ParamKind::Int32, "", true},
    {55, "BalonGetir", {{"bil", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", true},
    {56, "TumSiparislerVer", {{"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {57, "SepetSecimGuncelle", {{"sirano", ParamKind::Int32, false, ""}, {"secim", ParamKind::Int32, false, ""}}, ParamKind::None, "", true},
    {58, "MobilStokara", {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"neresi", ParamKind::Int32, false, ""}, {"nekadar", ParamKind::Int32, false, ""}}, ParamKind::ObjectList, "TMobilStoklar", false},
    {59, "MobilStokNoAra", {{"stokno", ParamKind::Int32, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Object, "TMobilStok", false},
    {60, "SepetMobilVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::ObjectList, "TMobilSepetler", false},
    {61, "MailGonserCari", {{"idsi", ParamKind::String, false, ""}, {"baslik", ParamKind::String, false, ""}, {"firmaadi", ParamKind::String, false, ""}, {"adres1", ParamKind::String, false, ""}, {"adres2", ParamKind::String, false, ""}, {"ilce", ParamKind::String, false, ""}, {"sehir", ParamKind::String, false, ""}, {"telefon", ParamKind::String, false, ""}, {"fax", ParamKind::String, false, ""}, {"vd", ParamKind::String, false, ""}, {"vn", ParamKind::String, false, ""}, {"yetkili", ParamKind::String, false, ""}, {"kullaniciadi", ParamKind::String, false, ""}, {"sifre", ParamKind::String, false, ""}, {"mail", ParamKind::String, false, ""}, {"kargoambar", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {62, "MailGonserCariNormal", {{"idsi", ParamKind::String, false, ""}, {"baslik", ParamKind::String, false, ""}, {"firmaadi", ParamKind::String, false, ""}, {"adres1", ParamKind::String, false, ""}, {"adres2", ParamKind::String, false, ""}, {"ilce", ParamKind::String, false, ""}, {"sehir", ParamKind::String, false, ""}, {"telefon", ParamKind::String, false, ""}, {"fax", ParamKind::String, false, ""}, {"vd", ParamKind::String, false, ""}, {"vn", ParamKind::String, false, ""}, {"yetkili", ParamKind::String, false, ""}, {"kullaniciadi", ParamKind::String, false, ""}, {"sifre", ParamKind::String, false, ""}, {"mail", ParamKind::String, false, ""}, {"kargoambar", ParamKind::String, false, ""}, {"konu", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {63, "MobilCariBilgisiGetir", {{"sirano", ParamKind::Int32, false, ""}, {"_idsi", ParamKind::String, false, ""}}, ParamKind::Object, "TMobilCariBilgisi", true},
    {64, "AcilisReklamAdet", {}, ParamKind::Int32, "", true},
    {65, "AcilisREklamVer", {{"sira", ParamKind::Int32, false, ""}}, ParamKind::Object, "TAcilisEkran", true},
    {66, "AcilisEkranlarVer", {}, ParamKind::ObjectList, "TAcilisEkranlar", true},
    {67, "AcilisEkranlarVer2", {}, ParamKind::Object, "TAcilisEkranlariki", false},
    {68, "MobilStokaraGeri", {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"neresi", ParamKind::Int32, false, ""}, {"nekadar", ParamKind::Int32, false, ""}, {"geri", ParamKind::Callback, false, ""}}, ParamKind::Int32, "", false},
    {69, "MobilStokaraAdimli", {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"neresi", ParamKind::Int32, false, ""}, {"nekadar", ParamKind::Int32, false, ""}, {"ilk", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Int32, false, ""}, {"kalan", ParamKind::Boolean, true, ""}, {"toplam", ParamKind::Int32, true, ""}}, ParamKind::ObjectList, "TMobilStoklar", false},
    {70, "DepartmanlariGetir", {}, ParamKind::Table, "", false},
    {71, "KervodeAra", {{"s", ParamKind::String, false, ""}}, ParamKind::Table, "", true},
    {72, "DosyaListesi", {}, ParamKind::Table, "", false},
    {73, "DosyaListesi2", {}, ParamKind::Table, "", true},
    {74, "AcilisEkranlariVerData", {}, ParamKind::Table, "", false},
    {75, "BuyukResimVer", {{"stokno", ParamKind::Int32, false, ""}, {"boy", ParamKind::Int32, true, ""}}, ParamKind::String, "", false},
    {76, "HttpResimVer", {{"stokno", ParamKind::Int32, false, ""}}, ParamKind::Stream, "", false},
    {77, "KucukResimVer", {{"stokno", ParamKind::Int32, false, ""}}, ParamKind::String, "", false},
    {78, "SifremiUnuttum", {{"idsi", ParamKind::String, false, ""}, {"mailvarmi", ParamKind::Int32, true, ""}}, ParamKind::Boolean, "", false},
    {79, "BalonGetir2", {{"carino", ParamKind::Int32, false, ""}, {"sepet", ParamKind::Int32, true, ""}, {"yenistok", ParamKind::Int32, true, ""}, {"kampnayali", ParamKind::Int32, true, ""}, {"duyuru", ParamKind::Int32, true, ""}, {"Bakiye", ParamKind::Int32, true, ""}, {"dosya", ParamKind::Int32, true, ""}}, ParamKind::Int32, "", false},
    {80, "MobilSiparisKaydet", {{"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Int32, "", false},
    {81, "RaporAlinanSiparisler", {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"tarih1", ParamKind::Double, false, ""}, {"tarih2", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {82, "RaporEnCokSatilanStoklar", {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"tarih1", ParamKind::Double, false, ""}, {"tarih2", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {83, "YedekDunyasiVer", {}, ParamKind::Stream, "", false},
    {84, "CariDurumVer", {{"carino", ParamKind::Int32, false, ""}}, ParamKind::String, "", true},
    };
    return catalogue;
}

const MethodDef *findMethod(std::string_view name)
{
    static const std::unordered_map<std::string_view, const MethodDef *> index = [] {
        std::unordered_map<std::string_view, const MethodDef *> m;
        for (const auto &def : methodCatalogue())
            m.emplace(def.name, &def);
        return m;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace kervo

// clang-format on
