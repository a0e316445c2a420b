/*
 * Maps each method name of the catalogue to its AccessRule. A rule says how the call may be
 * entered, which parameters name a customer, order, line, user or computer, and whether prices
 * change or the handler scopes the answer. accessRule looks a name up in the table, and
 * accessRuleText turns a rule into a short Turkish line. The table is built on the first call to
 * rules() and not changed after, so the pointers accessRule hands out stay valid for the rest of
 * the program.
 */
#include "accessrule.h"

#include <QStringList>

#include <unordered_map>

namespace kervo::appserver {

namespace {

// clang-format off
// One line per method of the catalogue, in its order. What a parameter names follows the
// catalogue's own meaning of the names (carino and cario a customer, idnosu the order, invoice or
// collection asked for, sirano, satirno and _sepetsirano a basket line); the open balance
// screens send order lines (siparis_satir.SIRANO) as sepetsirano and siparissirano. Stock numbers,
// documents, carriers and texts belong to no customer. A method whose answer depends on the
// caller without a customer parameter (the salesperson console's lists, the reports) keeps to
// the caller's customers in its handler (scopedByHandler).
const std::unordered_map<std::string_view, AccessRule> &rules()
{
    using N = Names;
    // A function-local static, built once even if several threads make the first call together;
    // its string_view keys view string literals, which outlive every lookup. Members a line does
    // not give keep AccessRule's defaults, so {.scopedByHandler = true} sets that flag alone.
    // checkAccess checks a line's parameters in the order written, so SepetGuncelle tests carino
    // before _sepetsirano. The two OrderLine parameters of the Bakiye lines each find their
    // customer through the order that the line belongs to.
    static const std::unordered_map<std::string_view, AccessRule> table = {
        {"DSServerModuleCreate", {}},
        {"EchoString", {Entry::Open}},
        {"ReverseString", {Entry::Open}},
        {"StokAra", {Entry::SignedIn, {{"carino", N::CustomerText}}}},
        {"SepetVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"OncekiSiparisler", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"OncekiSiparisler2", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"CariEkstreVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"CariEkstreVer2", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"CariEkstreVer2Baslik", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"YenilerVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"KervoYenilerVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"YenilerVerMobile", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"KampanyaliVer", {Entry::SignedIn, {{"cario", N::Customer}}}},
        {"KervoKampanyaliVer", {Entry::SignedIn, {{"cario", N::Customer}}}},
        {"KampanyaliVermMobil", {Entry::SignedIn, {{"cario", N::Customer}}}},
        {"DuyuruVer", {}},
        {"DuyuruVer2", {}},
        {"BakiyelerVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"BuyukGetir", {Entry::Open}},
        {"ResimVer5", {}},
        {"ResimVer6", {}},
        {"StokAraBremo", {}},
        {"Tunamir", {}},
        {"StokAraKervo", {}},
        {"TeslimVer", {}},
        {"KargoVer", {}},
        {"KargolarVer", {}},
        {"SepetEkle", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"SepetGuncelle", {Entry::SignedIn, {{"carino", N::Customer}, {"_sepetsirano", N::BasketLine}}}},
        {"SepetHepsiniSil", {}},
        {"CikisGonder", {.scopedByHandler = true}},
        {"SepetSatirSil", {Entry::SignedIn, {{"satirno", N::BasketLine}}}},
        {"SiparisKaydet", {Entry::SignedIn, {{"_carino", N::Customer}, {"_verenid", N::User}}}},
        {"Oncekiler", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"SiparisAyrintisi", {Entry::SignedIn, {{"carino", N::Customer}, {"idnosu", N::Order}}}},
        {"FaturaGetir", {Entry::SignedIn, {{"carino", N::Customer}, {"idnosu", N::Invoice}}}},
        {"FaturaAltGetir", {Entry::SignedIn, {{"idnosu", N::Invoice}}}},
        {"Tahsilat", {Entry::SignedIn, {{"idnosu", N::Collection}}}},
        {"BakiyeDuzenle", {Entry::SignedIn, {{"sepetsirano", N::OrderLine}, {"siparissirano", N::OrderLine}}}},
        {"BakiyeDegistir", {Entry::SignedIn, {{"sepetsirano", N::OrderLine}, {"siparissirano", N::OrderLine}}}},
        {"BakiyeFiyatDegistir", {Entry::SignedIn, {{"sepetsirano", N::OrderLine}, {"siparissirano", N::OrderLine}}, true}},
        {"SiparisAytintisiDip", {Entry::SignedIn, {{"carino", N::Customer}, {"siranosu", N::Order}}}},
        {"CariAra", {.scopedByHandler = true}},
        {"SepetSayisi", {.scopedByHandler = true}},
        {"TusSonuclariVer", {.scopedByHandler = true}},
        {"CariSepetVer", {.scopedByHandler = true}},
        {"DosyaIndir", {}},
        {"BelgeIndir", {}},
        {"BelgeIndir2", {}},
        {"KayanYaziGetir", {}},
        {"BannerResimVer", {}},
        {"RaporGetir", {Entry::SignedIn, {{"idno", N::User}, {"carino", N::Customer}}}},
        {"KurlariAl", {}},
        {"BalonGetir", {.scopedByHandler = true}},
        {"TumSiparislerVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"SepetSecimGuncelle", {Entry::SignedIn, {{"sirano", N::BasketLine}}}},
        {"MobilStokara", {}},
        {"MobilStokNoAra", {}},
        {"SepetMobilVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"MailGonserCari", {Entry::NewComputer, {{"idsi", N::Computer}}}},
        {"MailGonserCariNormal", {}},
        {"MobilCariBilgisiGetir", {Entry::SignedIn, {{"_idsi", N::Computer}}}},
        {"AcilisReklamAdet", {}},
        {"AcilisREklamVer", {}},
        {"AcilisEkranlarVer", {}},
        {"AcilisEkranlarVer2", {}},
        {"MobilStokaraGeri", {}},
        {"MobilStokaraAdimli", {}},
        {"DepartmanlariGetir", {}},
        {"KervodeAra", {}},
        {"DosyaListesi", {}},
        {"DosyaListesi2", {}},
        {"AcilisEkranlariVerData", {}},
        {"BuyukResimVer", {}},
        {"HttpResimVer", {}},
        {"KucukResimVer", {}},
        {"SifremiUnuttum", {Entry::SignedIn, {{"idsi", N::Computer}}}},
        {"BalonGetir2", {Entry::SignedIn, {{"carino", N::Customer}}}},
        {"MobilSiparisKaydet", {Entry::SignedIn, {{"idnosu", N::Order}}}},
        {"RaporAlinanSiparisler", {.scopedByHandler = true}},
        {"RaporEnCokSatilanStoklar", {.scopedByHandler = true}},
        {"YedekDunyasiVer", {}},
        {"CariDurumVer", {Entry::SignedIn, {{"carino", N::Customer}}}},
    };
    return table;
}
// clang-format on

const char *namesText(Names n)
{
    // Customer and CustomerText read alike, as both name a customer number; the return after the
    // switch answers for a value outside the listed enumerators.
    switch (n) {
    case Names::Customer:
    case Names::CustomerText:
        return "cari";
    case Names::Order:
        return "sipariş";
    case Names::OrderLine:
        return "sipariş satırı";
    case Names::Invoice:
        return "fatura";
    case Names::Collection:
        return "tahsilat";
    case Names::BasketLine:
        return "sepet satırı";
    case Names::User:
        return "kullanıcı";
    case Names::Computer:
        return "bilgisayar";
    }
    return "?";
}

} // namespace

const AccessRule *accessRule(std::string_view method)
{
    const auto &table = rules();
    const auto it = table.find(method);
    // A name missing from the table gives nullptr; a rule that is found is returned by its address
    // in the static table, not copied.
    return it == table.end() ? nullptr : &it->second;
}

QString accessRuleText(const AccessRule &rule)
{
    // Any entry other than Open and NewComputer is shown as "oturum".
    QString text = rule.entry == Entry::Open          ? QStringLiteral("açık")
                   : rule.entry == Entry::NewComputer ? QStringLiteral("yeni bilgisayara açık")
                                                      : QStringLiteral("oturum");
    QStringList parts;
    // For SepetGuncelle, with its flags unset, the result is "oturum; carino: cari, _sepetsirano:
    // sepet satırı".
    for (const ParamRule &p : rule.params)
        parts << QStringLiteral("%1: %2").arg(QLatin1String(p.param),
                                              QString::fromUtf8(namesText(p.names)));
    if (rule.changesPrices)
        parts << QStringLiteral("fiyat değişikliği: satıcı tip 2");
    if (rule.scopedByHandler)
        parts << QStringLiteral("çağıranın carileri");
    // With no parameters and no flag set, the text is the entry word alone, such as "açık" for an
    // Open rule.
    if (!parts.isEmpty())
        text += QStringLiteral("; ") + parts.join(QStringLiteral(", "));
    return text;
}

} // namespace kervo::appserver
