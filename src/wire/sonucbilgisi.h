/*
 * Declares the session record as a transfer object: account, seller and customer details, machine
 * and address texts, and a few integer codes. unitName and className give its wire names, the
 * mapping lives in sonucbilgisi.cpp, and Kopyala overwrites every field from another record. The
 * accessors store and return values unchecked.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Session record: the logged-in account and the customer in use.
class TSonucBilgisi : public TransferObject
{
public:
    // The same unit as TSiparisDipAyrinti.
    static constexpr const char *kUnit = "baglantiu";
    static constexpr const char *kClass = "TSonucBilgisi";

    // Defined out of line; members take their in-class defaults, MusteriTipi and Version being 1.
    TSonucBilgisi();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override;
    nlohmann::ordered_json fieldsToJson() const override;
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;
    // Copies every field of the source (it overwrites, it does not merge).
    void Kopyala(const TSonucBilgisi &source);

    const QString &BILGISAYARID() const { return FBILGISAYARID; }
    void SetBILGISAYARID(const QString &value) { FBILGISAYARID = value; }
    const QString &SaticiMail() const { return FSaticiMail; }
    void SetSaticiMail(const QString &value) { FSaticiMail = value; }
    qint32 Sirano() const { return FSirano; }
    void SetSirano(qint32 value) { FSirano = value; }
    const QString &CariAdi() const { return FCariAdi; }
    void SetCariAdi(const QString &value) { FCariAdi = value; }
    const QString &SIFRE() const { return FSIFRE; }
    void SetSIFRE(const QString &value) { FSIFRE = value; }
    qint32 SaticiNo() const { return FSaticiNo; }
    void SetSaticiNo(qint32 value) { FSaticiNo = value; }
    qint32 CARINO() const { return FCARINO; }
    void SetCARINO(qint32 value) { FCARINO = value; }
    qint32 AKTIF() const { return FAKTIF; }
    void SetAKTIF(qint32 value) { FAKTIF = value; }
    const QString &Kullanicimail() const { return FKullanicimail; }
    void SetKullanicimail(const QString &value) { FKullanicimail = value; }
    const QString &ADI() const { return FADI; }
    void SetADI(const QString &value) { FADI = value; }
    const QString &SaticiTelefon() const { return FSaticiTelefon; }
    void SetSaticiTelefon(const QString &value) { FSaticiTelefon = value; }
    // The accessor keeps the member's lower-case spelling, which is also the JSON key "Fcarikod".
    const QString &carikod() const { return Fcarikod; }
    void Setcarikod(const QString &value) { Fcarikod = value; }
    // A real bool, unlike AKTIF, which is a qint32.
    bool Varmi() const { return FVarmi; }
    void SetVarmi(bool value) { FVarmi = value; }
    const QString &SaticiAdi() const { return FSaticiAdi; }
    void SetSaticiAdi(const QString &value) { FSaticiAdi = value; }
    const QString &BilgiSayarAdi() const { return FBilgiSayarAdi; }
    void SetBilgiSayarAdi(const QString &value) { FBilgiSayarAdi = value; }
    const QString &Disip() const { return FDisip; }
    void SetDisip(const QString &value) { FDisip = value; }
    const QString &Icip() const { return FIcip; }
    void SetIcip(const QString &value) { FIcip = value; }
    const QString &BilgisayarKullanici() const { return FBilgisayarKullanici; }
    void SetBilgisayarKullanici(const QString &value) { FBilgisayarKullanici = value; }
    qint32 MusteriTipi() const { return FMusteriTipi; }
    void SetMusteriTipi(qint32 value) { FMusteriTipi = value; }
    qint32 Version() const { return FVersion; }
    void SetVersion(qint32 value) { FVersion = value; }

private:
    QString FBILGISAYARID;
    QString FSaticiMail;
    qint32 FSirano = 0;
    QString FCariAdi;
    QString FSIFRE;
    qint32 FSaticiNo = 0;
    qint32 FCARINO = 0;
    qint32 FAKTIF = 0;
    QString FKullanicimail;
    QString FADI;
    QString FSaticiTelefon;
    QString Fcarikod;
    // Starts false; it is the only member read with readBoolean.
    bool FVarmi = false;
    QString FSaticiAdi;
    QString FBilgiSayarAdi;
    QString FDisip;
    QString FIcip;
    QString FBilgisayarKullanici;
    // Starts at 1, not zero, as does FVersion below.
    qint32 FMusteriTipi = 1;
    qint32 FVersion = 1;
};

} // namespace kervo
