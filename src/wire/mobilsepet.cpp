/*
 * Implements copying and JSON mapping for TMobilSepet, whose members mix qint32, double and
 * QString. clone duplicates the whole object through the copy constructor, while Kopyala
 * overwrites this class's members from another instance. fieldsToJson builds an ordered JSON
 * object keyed by the member names, and fieldsFromJson reads it back key by key. Each list walks
 * the members in the header's declaration order, and each key is read with the reader that matches
 * the member's type. So numbers come back through readInt32 or readDouble and strings through
 * readString. A new member must be added to all of them.
 */
#include "wire/mobilsepet.h"

#include <nlohmann/json.hpp>

namespace kervo {

// Defaulted: numeric members start at 0 or 0.0 from their initialisers, and strings start empty.
TMobilSepet::TMobilSepet() = default;

// Polymorphic copy: the concrete type survives even when the caller holds only a TransferObject
// pointer, and the caller owns the result.
std::unique_ptr<TransferObject> TMobilSepet::clone() const
{
    return std::make_unique<TMobilSepet>(*this);
}

// Assigns only this class's members and leaves any base-class state untouched. Afterwards every
// field equals the source's, so earlier values are lost rather than merged.
void TMobilSepet::Kopyala(const TMobilSepet &source)
{
    FKARGOID = source.FKARGOID;
    FStokNo = source.FStokNo;
    FTARIH = source.FTARIH;
    FSIRANO = source.FSIRANO;
    FCARIADI = source.FCARIADI;
    FVERILISTARIHI = source.FVERILISTARIHI;
    FDurum = source.FDurum;
    FMIKTAR = source.FMIKTAR;
    FVERENIDNO = source.FVERENIDNO;
    FNETTUTAR = source.FNETTUTAR;
    FKDVLITUTAR = source.FKDVLITUTAR;
    FKDV = source.FKDV;
    FAKTAR = source.FAKTAR;
    FSAAT = source.FSAAT;
    FVERGITUTARI = source.FVERGITUTARI;
    FPKod = source.FPKod;
    FMODEL = source.FMODEL;
    FINDIRIMTUTAR = source.FINDIRIMTUTAR;
    FSTOK_STOKNO = source.FSTOK_STOKNO;
    FBIRIMFIYAT = source.FBIRIMFIYAT;
    FSEC = source.FSEC;
    FOEM2 = source.FOEM2;
    FOEM3 = source.FOEM3;
    FAnaGrup = source.FAnaGrup;
    FMARKA = source.FMARKA;
    FVEREN = source.FVEREN;
    FSTOKADI = source.FSTOKADI;
    FOEM1 = source.FOEM1;
    FCARINO = source.FCARINO;
    FVERENSIRANO = source.FVERENSIRANO;
    FACIKLAMA = source.FACIKLAMA;
    FINDIRIMORANI2 = source.FINDIRIMORANI2;
    FOEM4 = source.FOEM4;
    FKUR = source.FKUR;
    FINDIRIMORANI3 = source.FINDIRIMORANI3;
    FSIPARISNO = source.FSIPARISNO;
    FIDNO = source.FIDNO;
    FOzelKod = source.FOzelKod;
    FDpKod = source.FDpKod;
    FKURTL = source.FKURTL;
    FINDIRIMORANI1 = source.FINDIRIMORANI1;
    FDIGERADI = source.FDIGERADI;
    FBarkod = source.FBarkod;
    FTUTAR = source.FTUTAR;
    FURETICIKODU = source.FURETICIKODU;
    FKalan = source.FKalan;
    FFINISHKOD = source.FFINISHKOD;
    FCARIKOD = source.FCARIKOD;
    FNETBIRIMFIYAT = source.FNETBIRIMFIYAT;
    FOemNo = source.FOemNo;
    FTESLIMID = source.FTESLIMID;
    FResimVar = source.FResimVar;
    FResim = source.FResim;
}

// ordered_json keeps insertion order, so keys follow the member declaration order instead of being
// sorted. A default instance yields, for example, "FKARGOID": 0, "FTARIH": 0.0 and "FCARIADI": "".
nlohmann::ordered_json TMobilSepet::fieldsToJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FKARGOID"] = FKARGOID;
    j["FStokNo"] = FStokNo;
    // FTARIH and FVERILISTARIHI are doubles and go out as JSON numbers, while FSAAT is a QString
    // and goes out as UTF-8 text.
    j["FTARIH"] = FTARIH;
    j["FSIRANO"] = FSIRANO;
    j["FCARIADI"] = FCARIADI.toStdString();
    j["FVERILISTARIHI"] = FVERILISTARIHI;
    j["FDurum"] = FDurum;
    j["FMIKTAR"] = FMIKTAR;
    j["FVERENIDNO"] = FVERENIDNO;
    j["FNETTUTAR"] = FNETTUTAR;
    j["FKDVLITUTAR"] = FKDVLITUTAR;
    j["FKDV"] = FKDV;
    j["FAKTAR"] = FAKTAR;
    j["FSAAT"] = FSAAT.toStdString();
    j["FVERGITUTARI"] = FVERGITUTARI;
    j["FPKod"] = FPKod.toStdString();
    j["FMODEL"] = FMODEL.toStdString();
    j["FINDIRIMTUTAR"] = FINDIRIMTUTAR;
    j["FSTOK_STOKNO"] = FSTOK_STOKNO;
    j["FBIRIMFIYAT"] = FBIRIMFIYAT;
    j["FSEC"] = FSEC;
    j["FOEM2"] = FOEM2.toStdString();
    j["FOEM3"] = FOEM3.toStdString();
    j["FAnaGrup"] = FAnaGrup.toStdString();
    j["FMARKA"] = FMARKA.toStdString();
    j["FVEREN"] = FVEREN.toStdString();
    j["FSTOKADI"] = FSTOKADI.toStdString();
    j["FOEM1"] = FOEM1.toStdString();
    j["FCARINO"] = FCARINO;
    j["FVERENSIRANO"] = FVERENSIRANO;
    // FACIKLAMA is declared qint32, so it is written as a JSON number, not a string.
    j["FACIKLAMA"] = FACIKLAMA;
    j["FINDIRIMORANI2"] = FINDIRIMORANI2;
    j["FOEM4"] = FOEM4.toStdString();
    j["FKUR"] = FKUR.toStdString();
    j["FINDIRIMORANI3"] = FINDIRIMORANI3;
    j["FSIPARISNO"] = FSIPARISNO;
    // FIDNO is a double, unlike the qint32 members VERENIDNO, SIPARISNO and TESLIMID, so it is
    // written as a floating-point number.
    j["FIDNO"] = FIDNO;
    j["FOzelKod"] = FOzelKod.toStdString();
    j["FDpKod"] = FDpKod.toStdString();
    j["FKURTL"] = FKURTL;
    j["FINDIRIMORANI1"] = FINDIRIMORANI1;
    j["FDIGERADI"] = FDIGERADI.toStdString();
    j["FBarkod"] = FBarkod.toStdString();
    j["FTUTAR"] = FTUTAR;
    j["FURETICIKODU"] = FURETICIKODU.toStdString();
    j["FKalan"] = FKalan;
    j["FFINISHKOD"] = FFINISHKOD.toStdString();
    j["FCARIKOD"] = FCARIKOD.toStdString();
    j["FNETBIRIMFIYAT"] = FNETBIRIMFIYAT;
    j["FOemNo"] = FOemNo.toStdString();
    j["FTESLIMID"] = FTESLIMID;
    // FResimVar (qint32) and FResim (QString) are separate keys; neither value is derived from the
    // other.
    j["FResimVar"] = FResimVar;
    j["FResim"] = FResim.toStdString();
    return j;
}

void TMobilSepet::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    // Each member is filled by the reader for its declared type; the wire readers decide how a
    // missing or wrongly typed key is handled.
    wire::readInt32(fields, "FKARGOID", FKARGOID);
    wire::readInt32(fields, "FStokNo", FStokNo);
    wire::readDouble(fields, "FTARIH", FTARIH);
    wire::readInt32(fields, "FSIRANO", FSIRANO);
    wire::readString(fields, "FCARIADI", FCARIADI);
    wire::readDouble(fields, "FVERILISTARIHI", FVERILISTARIHI);
    wire::readInt32(fields, "FDurum", FDurum);
    wire::readDouble(fields, "FMIKTAR", FMIKTAR);
    wire::readInt32(fields, "FVERENIDNO", FVERENIDNO);
    wire::readDouble(fields, "FNETTUTAR", FNETTUTAR);
    wire::readDouble(fields, "FKDVLITUTAR", FKDVLITUTAR);
    wire::readDouble(fields, "FKDV", FKDV);
    wire::readInt32(fields, "FAKTAR", FAKTAR);
    wire::readString(fields, "FSAAT", FSAAT);
    wire::readDouble(fields, "FVERGITUTARI", FVERGITUTARI);
    wire::readString(fields, "FPKod", FPKod);
    wire::readString(fields, "FMODEL", FMODEL);
    wire::readDouble(fields, "FINDIRIMTUTAR", FINDIRIMTUTAR);
    wire::readInt32(fields, "FSTOK_STOKNO", FSTOK_STOKNO);
    wire::readDouble(fields, "FBIRIMFIYAT", FBIRIMFIYAT);
    wire::readInt32(fields, "FSEC", FSEC);
    wire::readString(fields, "FOEM2", FOEM2);
    wire::readString(fields, "FOEM3", FOEM3);
    wire::readString(fields, "FAnaGrup", FAnaGrup);
    wire::readString(fields, "FMARKA", FMARKA);
    wire::readString(fields, "FVEREN", FVEREN);
    wire::readString(fields, "FSTOKADI", FSTOKADI);
    wire::readString(fields, "FOEM1", FOEM1);
    wire::readInt32(fields, "FCARINO", FCARINO);
    wire::readInt32(fields, "FVERENSIRANO", FVERENSIRANO);
    // Read with readInt32 to match the qint32 member and the number fieldsToJson wrote.
    wire::readInt32(fields, "FACIKLAMA", FACIKLAMA);
    wire::readDouble(fields, "FINDIRIMORANI2", FINDIRIMORANI2);
    wire::readString(fields, "FOEM4", FOEM4);
    wire::readString(fields, "FKUR", FKUR);
    wire::readDouble(fields, "FINDIRIMORANI3", FINDIRIMORANI3);
    wire::readInt32(fields, "FSIPARISNO", FSIPARISNO);
    // Read with readDouble, matching the double that fieldsToJson wrote, so a value such as 12.5
    // is not read back through an integer reader here.
    wire::readDouble(fields, "FIDNO", FIDNO);
    wire::readString(fields, "FOzelKod", FOzelKod);
    wire::readString(fields, "FDpKod", FDpKod);
    wire::readDouble(fields, "FKURTL", FKURTL);
    wire::readDouble(fields, "FINDIRIMORANI1", FINDIRIMORANI1);
    wire::readString(fields, "FDIGERADI", FDIGERADI);
    wire::readString(fields, "FBarkod", FBarkod);
    wire::readDouble(fields, "FTUTAR", FTUTAR);
    wire::readString(fields, "FURETICIKODU", FURETICIKODU);
    wire::readDouble(fields, "FKalan", FKalan);
    wire::readString(fields, "FFINISHKOD", FFINISHKOD);
    wire::readString(fields, "FCARIKOD", FCARIKOD);
    wire::readDouble(fields, "FNETBIRIMFIYAT", FNETBIRIMFIYAT);
    wire::readString(fields, "FOemNo", FOemNo);
    wire::readInt32(fields, "FTESLIMID", FTESLIMID);
    wire::readInt32(fields, "FResimVar", FResimVar);
    // Last key, matching the last one written by fieldsToJson.
    wire::readString(fields, "FResim", FResim);
}

} // namespace kervo
