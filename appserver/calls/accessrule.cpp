/*
 * Keeps the access rule of every catalogue method and gives ways to look one up and to describe
 * it. accessRules builds the name-to-rule table once, the first time it is called, and hands out a
 * reference to that single table. accessRule finds a method's entry by name. accessRuleText turns
 * a rule into a short Turkish phrase for listings, using namesText for what each parameter names.
 * Other code reads a rule only through these functions.
 */
#include "calls/accessrule.h"

#include <QStringList>

#include <unordered_map>

namespace kervo::appserver {

// clang-format off
// One line per method of the catalogue, in its order. What a parameter names follows the
// catalogue's own meaning of the names (carino and cario a customer, idnosu the order, invoice or
// collection asked for, sirano, satirno and _sepetsirano a basket line); the open balance
// screens send order lines (siparis_satir.SIRANO) as sepetsirano and siparissirano. Stock numbers,
// documents, carriers and texts belong to no customer. A method whose answer depends on the
// caller without a customer parameter (the salesperson console's lists, the reports) keeps to
// the caller's customers in its handler (scopedByHandler).
const AccessRuleTable &accessRules()
{
    using N = Names;
    // The table is built once on first call as a function-local static. Its keys are string
    // literals, so the string_view keys stay valid. An empty {} means the defaults: a session is
    // needed, and there are no parameter rules, no price change and no audit. The designated
    // initializers must follow AccessRule's member order (entry, params, changesPrices,
    // scopedByHandler, audited, auditedForDealers), as BakiyeFiyatDegistir does. If a name were
    // listed twice, the map's initializer-list construction would keep only the first of those
    // lines.
    static const AccessRuleTable table = {
        {"DSServerModuleCreate", {}},
        {"EchoString", {.entry = Entry::Open}},
        {"ReverseString", {.entry = Entry::Open}},
        {"StokAra", {.params = {{"carino", N::CustomerText}}}},
        {"SepetVer", {.params = {{"carino", N::Customer}}}},
        {"OncekiSiparisler", {.params = {{"carino", N::Customer}}}},
        {"OncekiSiparisler2", {.params = {{"carino", N::Customer}}}},
        {"CariEkstreVer", {.params = {{"carino", N::Customer}}}},
        {"CariEkstreVer2", {.params = {{"carino", N::Customer}}}},
        {"CariEkstreVer2Baslik", {.params = {{"carino", N::Customer}}}},
        {"YenilerVer", {.params = {{"carino", N::Customer}}}},
        {"KervoYenilerVer", {.params = {{"carino", N::Customer}}}},
        {"YenilerVerMobile", {.params = {{"carino", N::Customer}}}},
        {"KampanyaliVer", {.params = {{"cario", N::Customer}}}},
        {"KervoKampanyaliVer", {.params = {{"cario", N::Customer}}}},
        {"KampanyaliVermMobil", {.params = {{"cario", N::Customer}}}},
        {"DuyuruVer", {}},
        {"DuyuruVer2", {}},
        {"BakiyelerVer", {.params = {{"carino", N::Customer}}}},
        {"BuyukGetir", {.entry = Entry::Open}},
        {"ResimVer5", {}},
        {"ResimVer6", {}},
        {"StokAraBremo", {}},
        {"Tunamir", {}},
        {"StokAraKervo", {}},
        {"TeslimVer", {}},
        {"KargoVer", {}},
        {"KargolarVer", {}},
        {"SepetEkle", {.params = {{"carino", N::Customer}}, .audited = true}},
        {"SepetGuncelle", {.params = {{"carino", N::Customer}, {"_sepetsirano", N::BasketLine}}, .audited = true}},
        {"SepetHepsiniSil", {.audited = true}},
        {"CikisGonder", {.scopedByHandler = true}},
        {"SepetSatirSil", {.params = {{"satirno", N::BasketLine}}, .audited = true}},
        {"SiparisKaydet", {.params = {{"_carino", N::Customer}, {"_verenid", N::User}}, .audited = true}},
        {"Oncekiler", {.params = {{"carino", N::Customer}}}},
        {"SiparisAyrintisi", {.params = {{"carino", N::Customer}, {"idnosu", N::Order}}}},
        {"FaturaGetir", {.params = {{"carino", N::Customer}, {"idnosu", N::Invoice}}}},
        {"FaturaAltGetir", {.params = {{"idnosu", N::Invoice}}}},
        {"Tahsilat", {.params = {{"idnosu", N::Collection}}}},
        {"BakiyeDuzenle", {.params = {{"sepetsirano", N::OrderLine}, {"siparissirano", N::OrderLine}}, .audited = true, .auditedForDealers = true}},
        {"BakiyeDegistir", {.params = {{"sepetsirano", N::OrderLine}, {"siparissirano", N::OrderLine}}, .audited = true, .auditedForDealers = true}},
        {"BakiyeFiyatDegistir", {.params = {{"sepetsirano", N::OrderLine}, {"siparissirano", N::OrderLine}}, .changesPrices = true, .audited = true, .auditedForDealers = true}},
        {"SiparisAytintisiDip", {.params = {{"carino", N::Customer}, {"siranosu", N::Order}}}},
        {"CariAra", {.scopedByHandler = true}},
        {"SepetSayisi", {.scopedByHandler = true}},
        {"TusSonuclariVer", {.scopedByHandler = true}},
        {"CariSepetVer", {.scopedByHandler = true}},
        {"DosyaIndir", {}},
        {"BelgeIndir", {}},
        {"BelgeIndir2", {}},
        {"KayanYaziGetir", {}},
        {"BannerResimVer", {}},
        {"RaporGetir", {.params = {{"idno", N::User}, {"carino", N::Customer}}}},
        {"KurlariAl", {}},
        {"BalonGetir", {.scopedByHandler = true}},
        {"TumSiparislerVer", {.params = {{"carino", N::Customer}}}},
        {"SepetSecimGuncelle", {.params = {{"sirano", N::BasketLine}}, .audited = true}},
        {"MobilStokara", {}},
        {"MobilStokNoAra", {}},
        {"SepetMobilVer", {.params = {{"carino", N::Customer}}}},
        {"MailGonserCari", {.entry = Entry::NewComputer, .params = {{"idsi", N::Computer}}}},
        {"MailGonserCariNormal", {}},
        {"MobilCariBilgisiGetir", {.params = {{"_idsi", N::Computer}}}},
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
        {"SifremiUnuttum", {.params = {{"idsi", N::Computer}}}},
        {"BalonGetir2", {.params = {{"carino", N::Customer}}}},
        {"MobilSiparisKaydet", {.params = {{"idnosu", N::Order}}, .audited = true}},
        {"RaporAlinanSiparisler", {.scopedByHandler = true}},
        {"RaporEnCokSatilanStoklar", {.scopedByHandler = true}},
        {"YedekDunyasiVer", {}},
        {"CariDurumVer", {.params = {{"carino", N::Customer}}}},
        // Methods of our own: every one names the customer in use, which the caller must reach.
        {"HizliSiparisKontrol", {.params = {{"carino", N::Customer}}}},
        {"HizliSiparisEkle", {.params = {{"carino", N::Customer}}, .audited = true}},
        {"TekrarSiparis", {.params = {{"carino", N::Customer}, {"idnosu", N::Order}}, .audited = true}},
        {"MuadilleriVer", {.params = {{"carino", N::Customer}}}},
        {"OeNoAra", {.params = {{"carino", N::Customer}}}},
        {"KrediDurumuVer", {.params = {{"carino", N::Customer}}}},
    };
    // The reference is to the single static table, so pointers into it, as accessRule returns,
    // stay valid until the program exits.
    return table;
}
// clang-format on

namespace {

const char *namesText(Names n)
{
    // Customer and CustomerText share the same word, since both name a customer and differ only in
    // how the number arrives.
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
    // Reached only for a value outside the enumerators, for example one produced by a cast.
    return "?";
}

} // namespace

const AccessRule *accessRule(std::string_view method)
{
    const auto &table = accessRules();
    const auto it = table.find(method);
    // A nullptr answer means the name is not in the table.
    return it == table.end() ? nullptr : &it->second;
}

// For SepetGuncelle, the default entry gives "oturum". Its two parameters add "carino: cari" and
// "_sepetsirano: sepet satırı". audited without auditedForDealers adds "satıcı değişikliği
// kaydedilir". The result is "oturum; carino: cari, _sepetsirano: sepet satırı, satıcı değişikliği
// kaydedilir".
QString accessRuleText(const AccessRule &rule)
{
    QString text = rule.entry == Entry::Open          ? QStringLiteral("açık")
                   : rule.entry == Entry::NewComputer ? QStringLiteral("yeni bilgisayara açık")
                                                      : QStringLiteral("oturum");
    // Parts are added in a fixed order: parameters, then price change, then handler scoping, then
    // audit.
    QStringList parts;
    for (const ParamRule &p : rule.params)
        parts << QStringLiteral("%1: %2").arg(QLatin1String(p.param),
                                              QString::fromUtf8(namesText(p.names)));
    if (rule.changesPrices)
        parts << QStringLiteral("fiyat değişikliği: satıcı tip 2");
    if (rule.scopedByHandler)
        parts << QStringLiteral("çağıranın carileri");
    // auditedForDealers is read only when audited is set; a rule with only auditedForDealers
    // prints no audit part.
    if (rule.audited)
        parts << (rule.auditedForDealers ? QStringLiteral("her değişiklik kaydedilir")
                                         : QStringLiteral("satıcı değişikliği kaydedilir"));
    // A rule with nothing but its entry prints only that word, e.g. "açık" for EchoString.
    if (!parts.isEmpty())
        text += QStringLiteral("; ") + parts.join(QStringLiteral(", "));
    return text;
}

} // namespace kervo::appserver
