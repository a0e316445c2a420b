#pragma once

#include <string_view>
#include <vector>

namespace kervo {

// Kinds of parameters and results of remote methods.
enum class ParamKind {
    None, // no result
    Int32,
    Int64,
    Double,
    Boolean,
    String,
    Object,     // a transfer object (or null)
    ObjectList, // an owning list of transfer objects
    Callback,   // a call back into the client; this transport does not carry it
    Table,
    Stream,
    JsonArray,
};

const char *paramKindName(ParamKind kind);

struct ParamDef
{
    const char *name;
    ParamKind kind;
    bool out;              // an out-parameter: sent as null, answered in the result array
    const char *className; // class of an object parameter; empty for "any class"
};

// The remote methods by name, numbered as the catalogue orders them (from 1). The client calls a
// method by its constant; the catalogue's line of a method is written with its constant, so
// the number and the name of a method cannot part.
// clang-format off
enum class Method : int {
    DSServerModuleCreate = 1,
    EchoString,
    ReverseString,
    StokAra,
    SepetVer,
    OncekiSiparisler,
    OncekiSiparisler2,
    CariEkstreVer,
    CariEkstreVer2,
    CariEkstreVer2Baslik,
    YenilerVer,
    KervoYenilerVer,
    YenilerVerMobile,
    KampanyaliVer,
    KervoKampanyaliVer,
    KampanyaliVermMobil,
    DuyuruVer,
    DuyuruVer2,
    BakiyelerVer,
    BuyukGetir,
    ResimVer5,
    ResimVer6,
    StokAraBremo,
    Tunamir,
    StokAraKervo,
    TeslimVer,
    KargoVer,
    KargolarVer,
    SepetEkle,
    SepetGuncelle,
    SepetHepsiniSil,
    CikisGonder,
    SepetSatirSil,
    SiparisKaydet,
    Oncekiler,
    SiparisAyrintisi,
    FaturaGetir,
    FaturaAltGetir,
    Tahsilat,
    BakiyeDuzenle,
    BakiyeDegistir,
    BakiyeFiyatDegistir,
    SiparisAytintisiDip,
    CariAra,
    SepetSayisi,
    TusSonuclariVer,
    CariSepetVer,
    DosyaIndir,
    BelgeIndir,
    BelgeIndir2,
    KayanYaziGetir,
    BannerResimVer,
    RaporGetir,
    KurlariAl,
    BalonGetir,
    TumSiparislerVer,
    SepetSecimGuncelle,
    MobilStokara,
    MobilStokNoAra,
    SepetMobilVer,
    MailGonserCari,
    MailGonserCariNormal,
    MobilCariBilgisiGetir,
    AcilisReklamAdet,
    AcilisREklamVer,
    AcilisEkranlarVer,
    AcilisEkranlarVer2,
    MobilStokaraGeri,
    MobilStokaraAdimli,
    DepartmanlariGetir,
    KervodeAra,
    DosyaListesi,
    DosyaListesi2,
    AcilisEkranlariVerData,
    BuyukResimVer,
    HttpResimVer,
    KucukResimVer,
    SifremiUnuttum,
    BalonGetir2,
    MobilSiparisKaydet,
    RaporAlinanSiparisler,
    RaporEnCokSatilanStoklar,
    YedekDunyasiVer,
    CariDurumVer,
    // Methods of our own, beyond the described catalogue (MethodDef::ours).
    HizliSiparisKontrol,
    HizliSiparisEkle,
    TekrarSiparis,
    MuadilleriVer,
    OeNoAra,
    KrediDurumuVer,
};
// clang-format on

struct MethodDef
{
    int number; // 1-based place in the catalogue: the value of the method's constant
    const char *name;
    std::vector<ParamDef> params; // in wire (ordinal) order, out-parameters included
    ParamKind result;
    const char *resultClass; // class of an object or object-list result
    bool calledByClient;     // some screen of the client calls it
    // A method of our own, added after the described ones (quick order, reorder, equivalents,
    // credit): docs/ARCHITECTURE.md lists them apart.
    bool ours = false;

    int ordinalOfResult() const { return int(params.size()); }
    int inputCount() const;
    int outputCount() const; // out-parameters
};

// The remote methods of TServerMethods1, in catalogue order. Client and server share it, so the
// wire contract is written down once.
const std::vector<MethodDef> &methodCatalogue();
// The method of that name (case-sensitive), or nullptr.
const MethodDef *findMethod(std::string_view name);
// The catalogue's line of the method.
const MethodDef &methodDef(Method method);

inline constexpr const char *kServerClass = "TServerMethods1";

} // namespace kervo
