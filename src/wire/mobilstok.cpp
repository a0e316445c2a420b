/*
 * Implements copying, cloning and the JSON field mapping of the stock record. fieldsToJson writes
 * each of its 35 members under the member's own name, turning QStrings into UTF-8 std::strings.
 * fieldsFromJson reads the same keys back through the wire::read helpers, choosing the helper by
 * the member's declared type. A member added to the class must be added to Kopyala, fieldsToJson
 * and fieldsFromJson under one identical key, or it silently drops out of copies or of the wire.
 */
#include "wire/mobilstok.h"

#include <nlohmann/json.hpp>

namespace kervo {

// Defined out of line; every member takes its in-class default, so a fresh record has Birim "ADET"
// and KDV 18.0 while the other numbers are zero.
TMobilStok::TMobilStok() = default;

std::unique_ptr<TransferObject> TMobilStok::clone() const
{
    // Copy-constructs, so the clone carries every field; ObjectListBase::copyItemsFrom calls this
    // for each item when a TMobilStoklar is copied.
    return std::make_unique<TMobilStok>(*this);
}

// Assigns the 35 members in the same order as fieldsToJson writes them, which makes a missing
// member easy to spot when comparing the three lists.
void TMobilStok::Kopyala(const TMobilStok &source)
{
    FStokNo = source.FStokNo;
    FResimVar = source.FResimVar;
    FResim = source.FResim;
    FYeni = source.FYeni;
    FDepartman = source.FDepartman;
    FVerilenSiparis = source.FVerilenSiparis;
    FAltGrup = source.FAltGrup;
    FDurum = source.FDurum;
    FRenk = source.FRenk;
    FBirim = source.FBirim;
    FKDV = source.FKDV;
    FAlinanSiparis = source.FAlinanSiparis;
    FIsk2 = source.FIsk2;
    FAnaGrup = source.FAnaGrup;
    FKod = source.FKod;
    FIsk3 = source.FIsk3;
    FListeFiyati = source.FListeFiyati;
    FBeden = source.FBeden;
    FNetFiyat = source.FNetFiyat;
    FIsk1 = source.FIsk1;
    FKDVliFiyat = source.FKDVliFiyat;
    FIsk4 = source.FIsk4;
    FOzelKod = source.FOzelKod;
    FKampnayali = source.FKampnayali;
    FBarkod = source.FBarkod;
    FIndirimOran = source.FIndirimOran;
    FKalan = source.FKalan;
    FUreticiKod = source.FUreticiKod;
    FKampanyaliFiyat = source.FKampanyaliFiyat;
    FOemNo = source.FOemNo;
    FBarkodNo = source.FBarkodNo;
    FPKod = source.FPKod;
    FDpKod = source.FDpKod;
    FAdi = source.FAdi;
    FFiyat = source.FFiyat;
}

nlohmann::ordered_json TMobilStok::fieldsToJson() const
{
    // ordered_json keeps insertion order, so the keys appear on the wire in exactly the order of
    // the assignments below.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FStokNo"] = FStokNo;
    j["FResimVar"] = FResimVar;
    // toStdString gives UTF-8, so names with non-ASCII letters reach the JSON intact.
    j["FResim"] = FResim.toStdString();
    j["FYeni"] = FYeni;
    j["FDepartman"] = FDepartman.toStdString();
    j["FVerilenSiparis"] = FVerilenSiparis;
    j["FAltGrup"] = FAltGrup.toStdString();
    j["FDurum"] = FDurum;
    j["FRenk"] = FRenk.toStdString();
    j["FBirim"] = FBirim.toStdString();
    j["FKDV"] = FKDV;
    j["FAlinanSiparis"] = FAlinanSiparis;
    j["FIsk2"] = FIsk2;
    j["FAnaGrup"] = FAnaGrup.toStdString();
    j["FKod"] = FKod.toStdString();
    j["FIsk3"] = FIsk3;
    j["FListeFiyati"] = FListeFiyati;
    j["FBeden"] = FBeden.toStdString();
    j["FNetFiyat"] = FNetFiyat;
    j["FIsk1"] = FIsk1;
    j["FKDVliFiyat"] = FKDVliFiyat;
    j["FIsk4"] = FIsk4;
    j["FOzelKod"] = FOzelKod.toStdString();
    // The key keeps the member's spelling "FKampnayali"; fieldsFromJson reads that same spelling,
    // and renaming one side alone breaks the round trip.
    j["FKampnayali"] = FKampnayali;
    j["FBarkod"] = FBarkod.toStdString();
    j["FIndirimOran"] = FIndirimOran;
    j["FKalan"] = FKalan;
    j["FUreticiKod"] = FUreticiKod.toStdString();
    j["FKampanyaliFiyat"] = FKampanyaliFiyat;
    j["FOemNo"] = FOemNo.toStdString();
    // FBarkodNo is a number, written as a JSON integer, while FBarkod above is a separate text
    // field.
    j["FBarkodNo"] = FBarkodNo;
    j["FPKod"] = FPKod.toStdString();
    j["FDpKod"] = FDpKod.toStdString();
    j["FAdi"] = FAdi.toStdString();
    j["FFiyat"] = FFiyat;
    return j;
}

void TMobilStok::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    // Each reader gets the key written by fieldsToJson and the member to fill: readInt32 for
    // qint32, readDouble for double, readString for QString.
    wire::readInt32(fields, "FStokNo", FStokNo);
    wire::readInt32(fields, "FResimVar", FResimVar);
    wire::readString(fields, "FResim", FResim);
    wire::readInt32(fields, "FYeni", FYeni);
    wire::readString(fields, "FDepartman", FDepartman);
    wire::readDouble(fields, "FVerilenSiparis", FVerilenSiparis);
    wire::readString(fields, "FAltGrup", FAltGrup);
    wire::readInt32(fields, "FDurum", FDurum);
    wire::readString(fields, "FRenk", FRenk);
    wire::readString(fields, "FBirim", FBirim);
    wire::readDouble(fields, "FKDV", FKDV);
    wire::readDouble(fields, "FAlinanSiparis", FAlinanSiparis);
    wire::readDouble(fields, "FIsk2", FIsk2);
    wire::readString(fields, "FAnaGrup", FAnaGrup);
    wire::readString(fields, "FKod", FKod);
    wire::readDouble(fields, "FIsk3", FIsk3);
    wire::readDouble(fields, "FListeFiyati", FListeFiyati);
    wire::readString(fields, "FBeden", FBeden);
    wire::readDouble(fields, "FNetFiyat", FNetFiyat);
    wire::readDouble(fields, "FIsk1", FIsk1);
    wire::readDouble(fields, "FKDVliFiyat", FKDVliFiyat);
    wire::readDouble(fields, "FIsk4", FIsk4);
    wire::readString(fields, "FOzelKod", FOzelKod);
    wire::readInt32(fields, "FKampnayali", FKampnayali);
    wire::readString(fields, "FBarkod", FBarkod);
    wire::readDouble(fields, "FIndirimOran", FIndirimOran);
    wire::readDouble(fields, "FKalan", FKalan);
    wire::readString(fields, "FUreticiKod", FUreticiKod);
    wire::readDouble(fields, "FKampanyaliFiyat", FKampanyaliFiyat);
    wire::readString(fields, "FOemNo", FOemNo);
    // Read as int32 to match the qint32 member; FBarkod is read separately as text.
    wire::readInt32(fields, "FBarkodNo", FBarkodNo);
    wire::readString(fields, "FPKod", FPKod);
    wire::readString(fields, "FDpKod", FDpKod);
    wire::readString(fields, "FAdi", FAdi);
    wire::readDouble(fields, "FFiyat", FFiyat);
}

} // namespace kervo
