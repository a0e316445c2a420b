/*
 * Declares TMobilCariBilgisi, a TransferObject subclass that keeps account details as plain
 * members, each with a getter and setter pair. The overrides report the unit and class strings,
 * make polymorphic copies and map the members to and from JSON; their bodies are in the matching
 * source file. Most members are QStrings: FTLBORC, FTLALACAK and FTLBAKIYE are doubles, and
 * FCARINO is a 32-bit integer. No setter checks or transforms its value, so any string or number
 * is stored as given.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Customer card: address, contact and balance of a customer account.
class TMobilCariBilgisi : public TransferObject
{
public:
    // Unit string returned by unitName(); TMobilSepet returns the same one.
    static constexpr const char *kUnit = "mobilstokunit";
    // Returned by className() and spelled exactly as the C++ class name.
    static constexpr const char *kClass = "TMobilCariBilgisi";

    // A fresh object holds empty strings, 0.0 in each double and 0 in FCARINO.
    TMobilCariBilgisi();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    // Returns a new heap copy, owned by the caller through unique_ptr.
    std::unique_ptr<TransferObject> clone() const override;
    // The keys are the private member names, F prefix and all, in declaration order.
    nlohmann::ordered_json fieldsToJson() const override;
    // Reads the same keys that fieldsToJson writes.
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;
    // Copies every field of the source (it overwrites, it does not merge).
    void Kopyala(const TMobilCariBilgisi &source);

    // Getters return const references to the stored strings, valid only while this object lives;
    // setters copy the value in without checks.
    const QString &BILGISAYARID() const { return FBILGISAYARID; }
    void SetBILGISAYARID(const QString &value) { FBILGISAYARID = value; }
    const QString &SEHIR() const { return FSEHIR; }
    void SetSEHIR(const QString &value) { FSEHIR = value; }
    const QString &FAX1() const { return FFAX1; }
    void SetFAX1(const QString &value) { FFAX1 = value; }
    const QString &SATICIMAIL() const { return FSATICIMAIL; }
    void SetSATICIMAIL(const QString &value) { FSATICIMAIL = value; }
    const QString &SATICIADI() const { return FSATICIADI; }
    void SetSATICIADI(const QString &value) { FSATICIADI = value; }
    const QString &CARIADI() const { return FCARIADI; }
    void SetCARIADI(const QString &value) { FCARIADI = value; }
    const QString &EMAIL() const { return FEMAIL; }
    void SetEMAIL(const QString &value) { FEMAIL = value; }
    const QString &VERGIDAIRESI() const { return FVERGIDAIRESI; }
    void SetVERGIDAIRESI(const QString &value) { FVERGIDAIRESI = value; }
    const QString &YETKILI() const { return FYETKILI; }
    void SetYETKILI(const QString &value) { FYETKILI = value; }
    const QString &AltGrup() const { return FAltGrup; }
    void SetAltGrup(const QString &value) { FAltGrup = value; }
    const QString &TEL2() const { return FTEL2; }
    void SetTEL2(const QString &value) { FTEL2 = value; }
    const QString &SIFRE() const { return FSIFRE; }
    void SetSIFRE(const QString &value) { FSIFRE = value; }
    const QString &GSM() const { return FGSM; }
    void SetGSM(const QString &value) { FGSM = value; }
    const QString &TEL1() const { return FTEL1; }
    void SetTEL1(const QString &value) { FTEL1 = value; }
    const QString &ADRES2() const { return FADRES2; }
    void SetADRES2(const QString &value) { FADRES2 = value; }
    // Numeric accessors pass by value. TLBORC, TLALACAK and TLBAKIYE are independent members, and
    // no setter recomputes one from the others.
    double TLBORC() const { return FTLBORC; }
    void SetTLBORC(double value) { FTLBORC = value; }
    double TLALACAK() const { return FTLALACAK; }
    void SetTLALACAK(double value) { FTLALACAK = value; }
    const QString &ADRES1() const { return FADRES1; }
    void SetADRES1(const QString &value) { FADRES1 = value; }
    const QString &ULKE() const { return FULKE; }
    void SetULKE(const QString &value) { FULKE = value; }
    const QString &AnaGrup() const { return FAnaGrup; }
    void SetAnaGrup(const QString &value) { FAnaGrup = value; }
    // qint32, so it cannot hold a value outside the 32-bit signed range.
    qint32 CARINO() const { return FCARINO; }
    void SetCARINO(qint32 value) { FCARINO = value; }
    double TLBAKIYE() const { return FTLBAKIYE; }
    void SetTLBAKIYE(double value) { FTLBAKIYE = value; }
    const QString &VERGINO() const { return FVERGINO; }
    void SetVERGINO(const QString &value) { FVERGINO = value; }
    const QString &MAIL() const { return FMAIL; }
    void SetMAIL(const QString &value) { FMAIL = value; }
    const QString &OzelKod() const { return FOzelKod; }
    void SetOzelKod(const QString &value) { FOzelKod = value; }
    const QString &KULLANICIADI() const { return FKULLANICIADI; }
    void SetKULLANICIADI(const QString &value) { FKULLANICIADI = value; }
    const QString &SATICITELEFON() const { return FSATICITELEFON; }
    void SetSATICITELEFON(const QString &value) { FSATICITELEFON = value; }
    const QString &CARIKOD() const { return FCARIKOD; }
    void SetCARIKOD(const QString &value) { FCARIKOD = value; }
    const QString &FAX2() const { return FFAX2; }
    void SetFAX2(const QString &value) { FFAX2 = value; }
    const QString &ILCE() const { return FILCE; }
    void SetILCE(const QString &value) { FILCE = value; }

private:
    // Kopyala, fieldsToJson and fieldsFromJson all follow this declaration order, and keeping them
    // in step keeps the JSON key order stable.
    QString FBILGISAYARID;
    QString FSEHIR;
    QString FFAX1;
    QString FSATICIMAIL;
    QString FSATICIADI;
    QString FCARIADI;
    QString FEMAIL;
    QString FVERGIDAIRESI;
    QString FYETKILI;
    QString FAltGrup;
    QString FTEL2;
    QString FSIFRE;
    QString FGSM;
    QString FTEL1;
    QString FADRES2;
    // Scalars need these explicit initialisers; without them the defaulted constructor would leave
    // doubles and qint32 indeterminate.
    double FTLBORC = 0.0;
    double FTLALACAK = 0.0;
    QString FADRES1;
    QString FULKE;
    QString FAnaGrup;
    qint32 FCARINO = 0;
    double FTLBAKIYE = 0.0;
    QString FVERGINO;
    QString FMAIL;
    QString FOzelKod;
    QString FKULLANICIADI;
    QString FSATICITELEFON;
    QString FCARIKOD;
    QString FFAX2;
    // Last member, and the last key written by fieldsToJson and read by fieldsFromJson.
    QString FILCE;
};

} // namespace kervo
