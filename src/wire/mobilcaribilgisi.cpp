/*
 * Implements copying and JSON mapping for TMobilCariBilgisi. clone duplicates the whole object
 * through the copy constructor, and Kopyala overwrites this class's members from another instance.
 * fieldsToJson builds a JSON object whose keys are the member names, F prefix included.
 * fieldsFromJson reads those same keys back, each with the reader that matches the member's type.
 * All four walk the members in the header's declaration order, so a new member needs a line in
 * each of them to be copied and carried.
 */
#include "wire/mobilcaribilgisi.h"

#include <nlohmann/json.hpp>

namespace kervo {

// Defaulted: strings start empty, and the numeric members take the zero initialisers from their
// declarations.
TMobilCariBilgisi::TMobilCariBilgisi() = default;

// Copy-constructs a full duplicate and hands it back through the TransferObject base, so a caller
// holding only a base pointer still gets the concrete type and owns the result.
std::unique_ptr<TransferObject> TMobilCariBilgisi::clone() const
{
    return std::make_unique<TMobilCariBilgisi>(*this);
}

// Assigns only this class's own members, so any TransferObject base state of this object stays as
// it was; the copy made by clone also copies the base.
void TMobilCariBilgisi::Kopyala(const TMobilCariBilgisi &source)
{
    FBILGISAYARID = source.FBILGISAYARID;
    FSEHIR = source.FSEHIR;
    FFAX1 = source.FFAX1;
    FSATICIMAIL = source.FSATICIMAIL;
    FSATICIADI = source.FSATICIADI;
    FCARIADI = source.FCARIADI;
    FEMAIL = source.FEMAIL;
    FVERGIDAIRESI = source.FVERGIDAIRESI;
    FYETKILI = source.FYETKILI;
    FAltGrup = source.FAltGrup;
    FTEL2 = source.FTEL2;
    FSIFRE = source.FSIFRE;
    FGSM = source.FGSM;
    FTEL1 = source.FTEL1;
    FADRES2 = source.FADRES2;
    FTLBORC = source.FTLBORC;
    FTLALACAK = source.FTLALACAK;
    FADRES1 = source.FADRES1;
    FULKE = source.FULKE;
    FAnaGrup = source.FAnaGrup;
    FCARINO = source.FCARINO;
    FTLBAKIYE = source.FTLBAKIYE;
    FVERGINO = source.FVERGINO;
    FMAIL = source.FMAIL;
    FOzelKod = source.FOzelKod;
    FKULLANICIADI = source.FKULLANICIADI;
    FSATICITELEFON = source.FSATICITELEFON;
    FCARIKOD = source.FCARIKOD;
    FFAX2 = source.FFAX2;
    FILCE = source.FILCE;
}

// ordered_json keeps insertion order, so keys come out in the sequence written below rather than
// sorted. Strings go out as UTF-8 text via toStdString. A default object yields, for example,
// "FCARIADI": "" and "FTLBORC": 0.0.
nlohmann::ordered_json TMobilCariBilgisi::fieldsToJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FBILGISAYARID"] = FBILGISAYARID.toStdString();
    j["FSEHIR"] = FSEHIR.toStdString();
    j["FFAX1"] = FFAX1.toStdString();
    j["FSATICIMAIL"] = FSATICIMAIL.toStdString();
    j["FSATICIADI"] = FSATICIADI.toStdString();
    j["FCARIADI"] = FCARIADI.toStdString();
    j["FEMAIL"] = FEMAIL.toStdString();
    j["FVERGIDAIRESI"] = FVERGIDAIRESI.toStdString();
    j["FYETKILI"] = FYETKILI.toStdString();
    j["FAltGrup"] = FAltGrup.toStdString();
    j["FTEL2"] = FTEL2.toStdString();
    j["FSIFRE"] = FSIFRE.toStdString();
    j["FGSM"] = FGSM.toStdString();
    j["FTEL1"] = FTEL1.toStdString();
    j["FADRES2"] = FADRES2.toStdString();
    // FTLBORC, FTLALACAK and FTLBAKIYE are doubles and FCARINO is qint32, so all four are written
    // as JSON numbers, not text.
    j["FTLBORC"] = FTLBORC;
    j["FTLALACAK"] = FTLALACAK;
    j["FADRES1"] = FADRES1.toStdString();
    j["FULKE"] = FULKE.toStdString();
    j["FAnaGrup"] = FAnaGrup.toStdString();
    j["FCARINO"] = FCARINO;
    j["FTLBAKIYE"] = FTLBAKIYE;
    j["FVERGINO"] = FVERGINO.toStdString();
    j["FMAIL"] = FMAIL.toStdString();
    j["FOzelKod"] = FOzelKod.toStdString();
    j["FKULLANICIADI"] = FKULLANICIADI.toStdString();
    j["FSATICITELEFON"] = FSATICITELEFON.toStdString();
    j["FCARIKOD"] = FCARIKOD.toStdString();
    j["FFAX2"] = FFAX2.toStdString();
    j["FILCE"] = FILCE.toStdString();
    return j;
}

void TMobilCariBilgisi::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    // Each key goes to the wire reader that matches the member's C++ type; the readers decide what
    // happens when a key is missing or has the wrong JSON type.
    wire::readString(fields, "FBILGISAYARID", FBILGISAYARID);
    wire::readString(fields, "FSEHIR", FSEHIR);
    wire::readString(fields, "FFAX1", FFAX1);
    wire::readString(fields, "FSATICIMAIL", FSATICIMAIL);
    wire::readString(fields, "FSATICIADI", FSATICIADI);
    wire::readString(fields, "FCARIADI", FCARIADI);
    wire::readString(fields, "FEMAIL", FEMAIL);
    wire::readString(fields, "FVERGIDAIRESI", FVERGIDAIRESI);
    wire::readString(fields, "FYETKILI", FYETKILI);
    wire::readString(fields, "FAltGrup", FAltGrup);
    wire::readString(fields, "FTEL2", FTEL2);
    wire::readString(fields, "FSIFRE", FSIFRE);
    wire::readString(fields, "FGSM", FGSM);
    wire::readString(fields, "FTEL1", FTEL1);
    wire::readString(fields, "FADRES2", FADRES2);
    // The numeric readers here line up with the numeric members, so the values fieldsToJson wrote
    // as numbers come back through readDouble or readInt32.
    wire::readDouble(fields, "FTLBORC", FTLBORC);
    wire::readDouble(fields, "FTLALACAK", FTLALACAK);
    wire::readString(fields, "FADRES1", FADRES1);
    wire::readString(fields, "FULKE", FULKE);
    wire::readString(fields, "FAnaGrup", FAnaGrup);
    wire::readInt32(fields, "FCARINO", FCARINO);
    wire::readDouble(fields, "FTLBAKIYE", FTLBAKIYE);
    wire::readString(fields, "FVERGINO", FVERGINO);
    wire::readString(fields, "FMAIL", FMAIL);
    wire::readString(fields, "FOzelKod", FOzelKod);
    wire::readString(fields, "FKULLANICIADI", FKULLANICIADI);
    wire::readString(fields, "FSATICITELEFON", FSATICITELEFON);
    wire::readString(fields, "FCARIKOD", FCARIKOD);
    wire::readString(fields, "FFAX2", FFAX2);
    wire::readString(fields, "FILCE", FILCE);
}

} // namespace kervo
