/*
 * Implements copying, cloning and the JSON mapping of the session record. fieldsToJson writes its
 * 20 members under their own names, strings as UTF-8, qint32 values as integers and FVarmi as a
 * JSON boolean. fieldsFromJson reads them back by the same keys with the reader that fits each
 * type. The keys keep the members' mixed capitals, such as FBILGISAYARID and Fcarikod, so writer
 * and reader must spell them identically.
 */
#include "wire/sonucbilgisi.h"

#include <nlohmann/json.hpp>

namespace kervo {

TSonucBilgisi::TSonucBilgisi() = default;

std::unique_ptr<TransferObject> TSonucBilgisi::clone() const
{
    // Copy-constructs, so every field, the text ones included, appears in the clone.
    return std::make_unique<TSonucBilgisi>(*this);
}

// Assigns all 20 members in the order fieldsToJson writes them; a new member must be added here
// and in both mappings.
void TSonucBilgisi::Kopyala(const TSonucBilgisi &source)
{
    FBILGISAYARID = source.FBILGISAYARID;
    FSaticiMail = source.FSaticiMail;
    FSirano = source.FSirano;
    FCariAdi = source.FCariAdi;
    FSIFRE = source.FSIFRE;
    FSaticiNo = source.FSaticiNo;
    FCARINO = source.FCARINO;
    FAKTIF = source.FAKTIF;
    FKullanicimail = source.FKullanicimail;
    FADI = source.FADI;
    FSaticiTelefon = source.FSaticiTelefon;
    Fcarikod = source.Fcarikod;
    FVarmi = source.FVarmi;
    FSaticiAdi = source.FSaticiAdi;
    FBilgiSayarAdi = source.FBilgiSayarAdi;
    FDisip = source.FDisip;
    FIcip = source.FIcip;
    FBilgisayarKullanici = source.FBilgisayarKullanici;
    FMusteriTipi = source.FMusteriTipi;
    FVersion = source.FVersion;
}

nlohmann::ordered_json TSonucBilgisi::fieldsToJson() const
{
    // ordered_json keeps insertion order, so the keys go out in this order.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FBILGISAYARID"] = FBILGISAYARID.toStdString();
    j["FSaticiMail"] = FSaticiMail.toStdString();
    j["FSirano"] = FSirano;
    j["FCariAdi"] = FCariAdi.toStdString();
    j["FSIFRE"] = FSIFRE.toStdString();
    j["FSaticiNo"] = FSaticiNo;
    j["FCARINO"] = FCARINO;
    j["FAKTIF"] = FAKTIF;
    j["FKullanicimail"] = FKullanicimail.toStdString();
    j["FADI"] = FADI.toStdString();
    j["FSaticiTelefon"] = FSaticiTelefon.toStdString();
    // The key is "Fcarikod" with a lower-case c, matching the member; the reader below uses the
    // same spelling.
    j["Fcarikod"] = Fcarikod.toStdString();
    // The only bool member, written as JSON true/false rather than as a number.
    j["FVarmi"] = FVarmi;
    j["FSaticiAdi"] = FSaticiAdi.toStdString();
    j["FBilgiSayarAdi"] = FBilgiSayarAdi.toStdString();
    j["FDisip"] = FDisip.toStdString();
    j["FIcip"] = FIcip.toStdString();
    j["FBilgisayarKullanici"] = FBilgisayarKullanici.toStdString();
    // FMusteriTipi and FVersion start at 1, not zero, unless they are set or read in.
    j["FMusteriTipi"] = FMusteriTipi;
    j["FVersion"] = FVersion;
    return j;
}

void TSonucBilgisi::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    // Each key must equal the one written above; the helper is chosen by the member's type.
    wire::readString(fields, "FBILGISAYARID", FBILGISAYARID);
    wire::readString(fields, "FSaticiMail", FSaticiMail);
    wire::readInt32(fields, "FSirano", FSirano);
    wire::readString(fields, "FCariAdi", FCariAdi);
    wire::readString(fields, "FSIFRE", FSIFRE);
    wire::readInt32(fields, "FSaticiNo", FSaticiNo);
    wire::readInt32(fields, "FCARINO", FCARINO);
    wire::readInt32(fields, "FAKTIF", FAKTIF);
    wire::readString(fields, "FKullanicimail", FKullanicimail);
    wire::readString(fields, "FADI", FADI);
    wire::readString(fields, "FSaticiTelefon", FSaticiTelefon);
    wire::readString(fields, "Fcarikod", Fcarikod);
    // readBoolean, the only one in this method, because FVarmi is a bool and not a qint32 flag
    // like FAKTIF.
    wire::readBoolean(fields, "FVarmi", FVarmi);
    wire::readString(fields, "FSaticiAdi", FSaticiAdi);
    wire::readString(fields, "FBilgiSayarAdi", FBilgiSayarAdi);
    wire::readString(fields, "FDisip", FDisip);
    wire::readString(fields, "FIcip", FIcip);
    wire::readString(fields, "FBilgisayarKullanici", FBilgisayarKullanici);
    wire::readInt32(fields, "FMusteriTipi", FMusteriTipi);
    wire::readInt32(fields, "FVersion", FVersion);
}

} // namespace kervo
