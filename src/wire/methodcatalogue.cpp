/*
 * Holds the table of remote methods, one MethodDef per method with its number, name, parameters
 * and result kind, and offers two ways into it. methodCatalogue builds the vector once, on first
 * use, and returns that same instance afterwards. findMethod looks a name up through a hash index
 * built from the vector, and methodDef picks an entry by its number. Both hand out pointers or
 * references into the static vector, which is never changed, so these stay valid for the whole
 * run. paramKindName and the input and output counts describe single entries.
 */
#include "wire/methodcatalogue.h"

#include <unordered_map>

// The catalogue keeps its hand layout: one method to a line, parameters in columns.
// clang-format off

namespace kervo {

// Gives a readable name for each parameter kind; the scalar kinds use the same names as the column
// types, while "object list" and "JSON array" contain a space.
const char *paramKindName(ParamKind kind)
{
    // Every enumerator returns inside the switch, which has no default, so a compiler can warn
    // when a kind is added without a name here.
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
    // Reached only for a value outside the enumerators, such as an integer cast to ParamKind.
    return "?";
}

// Counts the parameters not marked out; outputCount takes the rest, so the two counts always add
// up to the parameter count.
int MethodDef::inputCount() const
{
    // A method with no parameters, such as DuyuruVer, gives 0 inputs and 0 outputs.
    int n = 0;
    for (const auto &p : params)
        n += p.out ? 0 : 1;
    return n;
}

// Derived rather than counted: a method with three parameters, one of them out, gives 2 inputs and
// 1 output.
int MethodDef::outputCount() const
{
    // The int cast keeps the subtraction signed; the result never goes negative, since inputCount
    // never exceeds the size.
    return int(params.size()) - inputCount();
}

// A method's number and name, both from its constant.
#define M(method) int(Method::method), #method

// Built on first call as a function-local static, which C++ initialises only once even when first
// calls arrive together, and returned by reference from then on.
const std::vector<MethodDef> &methodCatalogue()
{
    // Each entry gives its number and name through M, the parameter list, the result kind, the
    // class name of an Object or ObjectList result (empty for every other kind here), and a flag.
    // Only the six entries under "Methods of our own" give a second flag; the rest leave that
    // member at its default. Each parameter gives its name, its kind, a flag, and a class name
    // that is TSonucBilgisi on most Object parameters and empty elsewhere. methodDef reads entry
    // k-1 as number k, so each entry must sit at the position its number gives.
    static const std::vector<MethodDef> catalogue = {
    {M(DSServerModuleCreate), {{"Sender", ParamKind::Object, false, ""}}, ParamKind::None, "", false},
    {M(EchoString), {{"Value", ParamKind::String, false, ""}}, ParamKind::String, "", false},
    {M(ReverseString), {{"Value", ParamKind::String, false, ""}}, ParamKind::String, "", false},
    {M(StokAra), {{"kod", ParamKind::String, false, ""}, {"carino", ParamKind::String, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(SepetVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(OncekiSiparisler), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(OncekiSiparisler2), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(CariEkstreVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(CariEkstreVer2), {{"carino", ParamKind::Int32, false, ""}, {"TARIH1", ParamKind::Double, false, ""}, {"TARIH2", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {M(CariEkstreVer2Baslik), {{"carino", ParamKind::Int32, false, ""}, {"tarih1", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {M(YenilerVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(KervoYenilerVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(YenilerVerMobile), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(KampanyaliVer), {{"cario", ParamKind::Int32, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(KervoKampanyaliVer), {{"cario", ParamKind::Int32, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(KampanyaliVermMobil), {{"cario", ParamKind::Int32, false, ""}, {"satici", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(DuyuruVer), {}, ParamKind::Table, "", false},
    {M(DuyuruVer2), {}, ParamKind::Table, "", false},
    {M(BakiyelerVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(BuyukGetir), {{"idsi", ParamKind::String, false, ""}}, ParamKind::Object, "TSonucBilgisi", true},
    {M(ResimVer5), {{"stokno", ParamKind::Int32, false, ""}, {"boy", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", true},
    {M(ResimVer6), {{"stokno", ParamKind::Int32, false, ""}, {"boy", ParamKind::Int64, true, ""}}, ParamKind::JsonArray, "", false},
    {M(StokAraBremo), {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", false},
    {M(Tunamir), {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", false},
    {M(StokAraKervo), {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", true},
    {M(TeslimVer), {}, ParamKind::Table, "", true},
    {M(KargoVer), {}, ParamKind::Table, "", true},
    {M(KargolarVer), {{"gn", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(SepetEkle), {{"bilgim", ParamKind::Object, false, "TSonucBilgisi"}, {"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}, {"barkod", ParamKind::String, false, ""}, {"stokadi", ParamKind::String, false, ""}, {"miktar", ParamKind::Double, false, ""}, {"kdv", ParamKind::Double, false, ""}, {"fiyat", ParamKind::Double, false, ""}, {"indirim", ParamKind::Double, false, ""}, {"verenid", ParamKind::Int32, false, ""}, {"k", ParamKind::Int32, false, ""}}, ParamKind::Int32, "", true},
    {M(SepetGuncelle), {{"bilgim", ParamKind::Object, false, "TSonucBilgisi"}, {"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}, {"barkod", ParamKind::String, false, ""}, {"stokadi", ParamKind::String, false, ""}, {"miktar", ParamKind::Double, false, ""}, {"kdv", ParamKind::Double, false, ""}, {"fiyat", ParamKind::Double, false, ""}, {"indirim", ParamKind::Double, false, ""}, {"verenid", ParamKind::Int32, false, ""}, {"_sepetsirano", ParamKind::Int32, false, ""}}, ParamKind::Int32, "", true},
    {M(SepetHepsiniSil), {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Int32, "", true},
    {M(CikisGonder), {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::None, "", false},
    {M(SepetSatirSil), {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"satirno", ParamKind::Int32, false, ""}, {"aciklamam", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {M(SiparisKaydet), {{"BB", ParamKind::Object, false, "TSonucBilgisi"}, {"_carino", ParamKind::Int32, false, ""}, {"_teslim", ParamKind::Int32, false, ""}, {"_kargo", ParamKind::Int32, false, ""}, {"_aciklama", ParamKind::String, false, ""}, {"_verenid", ParamKind::Int32, false, ""}, {"_kargoyeni", ParamKind::Int32, false, ""}}, ParamKind::Boolean, "", true},
    {M(Oncekiler), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", false},
    {M(SiparisAyrintisi), {{"carino", ParamKind::Int32, false, ""}, {"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(FaturaGetir), {{"carino", ParamKind::Int32, false, ""}, {"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(FaturaAltGetir), {{"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(Tahsilat), {{"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(BakiyeDuzenle), {{"k", ParamKind::Object, false, "TSonucBilgisi"}, {"stokno", ParamKind::Int32, false, ""}, {"sepetsirano", ParamKind::Int32, false, ""}, {"siparissirano", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Double, false, ""}, {"Bakiye", ParamKind::Double, false, ""}, {"barkod", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {M(BakiyeDegistir), {{"k", ParamKind::Object, false, "TSonucBilgisi"}, {"stokno", ParamKind::Int32, false, ""}, {"sepetsirano", ParamKind::Int32, false, ""}, {"siparissirano", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Double, false, ""}, {"Bakiye", ParamKind::Double, false, ""}, {"barkod", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {M(BakiyeFiyatDegistir), {{"k", ParamKind::Object, false, "TSonucBilgisi"}, {"stokno", ParamKind::Int32, false, ""}, {"sepetsirano", ParamKind::Int32, false, ""}, {"siparissirano", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Double, false, ""}, {"Bakiye", ParamKind::Double, false, ""}, {"barkod", ParamKind::String, false, ""}, {"fiyat", ParamKind::Double, false, ""}, {"ind", ParamKind::Double, false, ""}}, ParamKind::Int32, "", true},
    {M(SiparisAytintisiDip), {{"carino", ParamKind::Int32, false, ""}, {"siranosu", ParamKind::Int32, false, ""}}, ParamKind::Object, "TSiparisDipAyrinti", true},
    {M(CariAra), {{"bil", ParamKind::Object, false, "TSonucBilgisi"}, {"aranan", ParamKind::String, false, ""}}, ParamKind::Table, "", true},
    {M(SepetSayisi), {{"bil", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Int32, "", true},
    {M(TusSonuclariVer), {{"bil", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Object, "TTusSonuclari", true},
    {M(CariSepetVer), {{"bil", ParamKind::Object, false, "TSonucBilgisi"}, {"n", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(DosyaIndir), {{"size", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", false},
    {M(BelgeIndir), {{"sirano", ParamKind::Int32, false, ""}, {"size", ParamKind::Int64, true, ""}, {"adi", ParamKind::String, true, ""}}, ParamKind::Stream, "", true},
    {M(BelgeIndir2), {{"sirano", ParamKind::Int32, false, ""}, {"size", ParamKind::Int64, true, ""}, {"adi", ParamKind::String, true, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Stream, "", false},
    {M(KayanYaziGetir), {}, ParamKind::String, "", true},
    {M(BannerResimVer), {{"size", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", true},
    {M(RaporGetir), {{"raporno", ParamKind::Int32, false, ""}, {"bolum", ParamKind::Int32, false, ""}, {"idno", ParamKind::Int32, false, ""}, {"carino", ParamKind::Int32, false, ""}, {"saticiadi", ParamKind::String, false, ""}, {"tarih1", ParamKind::Double, false, ""}, {"tarih2", ParamKind::Double, false, ""}, {"size", ParamKind::Int64, true, ""}}, ParamKind::Stream, "", true},
    {M(KurlariAl), {{"usd", ParamKind::Double, true, ""}, {"eur", ParamKind::Double, true, ""}}, ParamKind::Int32, "", true},
    {M(BalonGetir), {{"bil", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Table, "", true},
    {M(TumSiparislerVer), {{"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true},
    {M(SepetSecimGuncelle), {{"sirano", ParamKind::Int32, false, ""}, {"secim", ParamKind::Int32, false, ""}}, ParamKind::None, "", true},
    {M(MobilStokara), {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"neresi", ParamKind::Int32, false, ""}, {"nekadar", ParamKind::Int32, false, ""}}, ParamKind::ObjectList, "TMobilStoklar", false},
    {M(MobilStokNoAra), {{"stokno", ParamKind::Int32, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}}, ParamKind::Object, "TMobilStok", false},
    {M(SepetMobilVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::ObjectList, "TMobilSepetler", false},
    {M(MailGonserCari), {{"idsi", ParamKind::String, false, ""}, {"baslik", ParamKind::String, false, ""}, {"firmaadi", ParamKind::String, false, ""}, {"adres1", ParamKind::String, false, ""}, {"adres2", ParamKind::String, false, ""}, {"ilce", ParamKind::String, false, ""}, {"sehir", ParamKind::String, false, ""}, {"telefon", ParamKind::String, false, ""}, {"fax", ParamKind::String, false, ""}, {"vd", ParamKind::String, false, ""}, {"vn", ParamKind::String, false, ""}, {"yetkili", ParamKind::String, false, ""}, {"kullaniciadi", ParamKind::String, false, ""}, {"sifre", ParamKind::String, false, ""}, {"mail", ParamKind::String, false, ""}, {"kargoambar", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {M(MailGonserCariNormal), {{"idsi", ParamKind::String, false, ""}, {"baslik", ParamKind::String, false, ""}, {"firmaadi", ParamKind::String, false, ""}, {"adres1", ParamKind::String, false, ""}, {"adres2", ParamKind::String, false, ""}, {"ilce", ParamKind::String, false, ""}, {"sehir", ParamKind::String, false, ""}, {"telefon", ParamKind::String, false, ""}, {"fax", ParamKind::String, false, ""}, {"vd", ParamKind::String, false, ""}, {"vn", ParamKind::String, false, ""}, {"yetkili", ParamKind::String, false, ""}, {"kullaniciadi", ParamKind::String, false, ""}, {"sifre", ParamKind::String, false, ""}, {"mail", ParamKind::String, false, ""}, {"kargoambar", ParamKind::String, false, ""}, {"konu", ParamKind::String, false, ""}}, ParamKind::Int32, "", true},
    {M(MobilCariBilgisiGetir), {{"sirano", ParamKind::Int32, false, ""}, {"_idsi", ParamKind::String, false, ""}}, ParamKind::Object, "TMobilCariBilgisi", true},
    {M(AcilisReklamAdet), {}, ParamKind::Int32, "", true},
    {M(AcilisREklamVer), {{"sira", ParamKind::Int32, false, ""}}, ParamKind::Object, "TAcilisEkran", true},
    {M(AcilisEkranlarVer), {}, ParamKind::ObjectList, "TAcilisEkranlar", true},
    {M(AcilisEkranlarVer2), {}, ParamKind::Object, "TAcilisEkranlariki", false},
    {M(MobilStokaraGeri), {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"neresi", ParamKind::Int32, false, ""}, {"nekadar", ParamKind::Int32, false, ""}, {"geri", ParamKind::Callback, false, ""}}, ParamKind::Int32, "", false},
    {M(MobilStokaraAdimli), {{"kod", ParamKind::String, false, ""}, {"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"neresi", ParamKind::Int32, false, ""}, {"nekadar", ParamKind::Int32, false, ""}, {"ilk", ParamKind::Int32, false, ""}, {"Adet", ParamKind::Int32, false, ""}, {"kalan", ParamKind::Boolean, true, ""}, {"toplam", ParamKind::Int32, true, ""}}, ParamKind::ObjectList, "TMobilStoklar", false},
    {M(DepartmanlariGetir), {}, ParamKind::Table, "", false},
    {M(KervodeAra), {{"s", ParamKind::String, false, ""}}, ParamKind::Table, "", true},
    {M(DosyaListesi), {}, ParamKind::Table, "", false},
    {M(DosyaListesi2), {}, ParamKind::Table, "", true},
    {M(AcilisEkranlariVerData), {}, ParamKind::Table, "", false},
    {M(BuyukResimVer), {{"stokno", ParamKind::Int32, false, ""}, {"boy", ParamKind::Int32, true, ""}}, ParamKind::String, "", false},
    {M(HttpResimVer), {{"stokno", ParamKind::Int32, false, ""}}, ParamKind::Stream, "", false},
    {M(KucukResimVer), {{"stokno", ParamKind::Int32, false, ""}}, ParamKind::String, "", false},
    {M(SifremiUnuttum), {{"idsi", ParamKind::String, false, ""}, {"mailvarmi", ParamKind::Int32, true, ""}}, ParamKind::Boolean, "", false},
    {M(BalonGetir2), {{"carino", ParamKind::Int32, false, ""}, {"sepet", ParamKind::Int32, true, ""}, {"yenistok", ParamKind::Int32, true, ""}, {"kampnayali", ParamKind::Int32, true, ""}, {"duyuru", ParamKind::Int32, true, ""}, {"Bakiye", ParamKind::Int32, true, ""}, {"dosya", ParamKind::Int32, true, ""}}, ParamKind::Int32, "", false},
    {M(MobilSiparisKaydet), {{"idnosu", ParamKind::Int32, false, ""}}, ParamKind::Int32, "", false},
    {M(RaporAlinanSiparisler), {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"tarih1", ParamKind::Double, false, ""}, {"tarih2", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {M(RaporEnCokSatilanStoklar), {{"bilgi", ParamKind::Object, false, "TSonucBilgisi"}, {"tarih1", ParamKind::Double, false, ""}, {"tarih2", ParamKind::Double, false, ""}}, ParamKind::Table, "", false},
    {M(YedekDunyasiVer), {}, ParamKind::Stream, "", false},
    {M(CariDurumVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::String, "", true},
    // Methods of our own.
    {M(HizliSiparisKontrol), {{"carino", ParamKind::Int32, false, ""}, {"satirlar", ParamKind::String, false, ""}}, ParamKind::Table, "", true, true},
    {M(HizliSiparisEkle), {{"carino", ParamKind::Int32, false, ""}, {"satirlar", ParamKind::String, false, ""}}, ParamKind::Int32, "", true, true},
    {M(TekrarSiparis), {{"carino", ParamKind::Int32, false, ""}, {"idnosu", ParamKind::Int32, false, ""}, {"satirlar", ParamKind::String, false, ""}}, ParamKind::Table, "", true, true},
    {M(MuadilleriVer), {{"carino", ParamKind::Int32, false, ""}, {"stokno", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true, true},
    {M(OeNoAra), {{"carino", ParamKind::Int32, false, ""}, {"numaralar", ParamKind::String, false, ""}}, ParamKind::Table, "", true, true},
    {M(KrediDurumuVer), {{"carino", ParamKind::Int32, false, ""}}, ParamKind::Table, "", true, true},
    };
    // The vector is never modified after this, so the addresses of its entries stay fixed, and the
    // index in findMethod depends on that.
    return catalogue;
}

#undef M

// Looks a method up by its exact, case-sensitive name; an unknown name gives nullptr.
const MethodDef *findMethod(std::string_view name)
{
    // Built once from the catalogue. Keys are views of the entries' names and values point at the
    // entries; both stay valid for the whole run because the catalogue is a static that never
    // changes.
    static const std::unordered_map<std::string_view, const MethodDef *> index = [] {
        std::unordered_map<std::string_view, const MethodDef *> m;
        // If a name appears twice, emplace keeps the first entry, and the later one can then be
        // reached only by number through methodDef.
        for (const auto &def : methodCatalogue())
            m.emplace(def.name, &def);
        return m;
    }();
    // A string_view key hashes and compares by content, so any caller's string with the same
    // characters finds the entry.
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// Picks an entry by position, number minus one: method number 1 is entry 0.
const MethodDef &methodDef(Method method)
{
    // at() throws std::out_of_range for a number past the last entry, and also for 0 or below,
    // which the size_t cast turns into a huge index; nothing is read outside the vector.
    return methodCatalogue().at(size_t(int(method) - 1));
}

} // namespace kervo

// clang-format on
