/*
 * Declares the stock record that travels as a transfer object. unitName and className give its
 * wire names, the field mapping lives in mobilstok.cpp, and clone lets owning lists such as
 * TMobilStoklar copy it. Each field has a plain getter and setter that store and return the value
 * unchecked; strings come back by const reference, so the reference is valid only while the record
 * lives and that field is not reassigned.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Stock item as the mobile methods carry it.
class TMobilStok : public TransferObject
{
public:
    // Same unit as TMobilStoklar and TMobilSepetler, which carry these records in lists.
    static constexpr const char *kUnit = "mobilstokunit";
    // ObjectList<TMobilStok> takes this as its item class; on reading, an item whose className()
    // differs from it makes the list throw WireError.
    static constexpr const char *kClass = "TMobilStok";

    TMobilStok();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    // Returns a full copy through the copy constructor; owning lists depend on it to deep-copy
    // their items.
    std::unique_ptr<TransferObject> clone() const override;
    nlohmann::ordered_json fieldsToJson() const override;
    // Reads each field by the key fieldsToJson writes.
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;
    // Copies every field of the source (it overwrites, it does not merge).
    void Kopyala(const TMobilStok &source);

    qint32 StokNo() const { return FStokNo; }
    void SetStokNo(qint32 value) { FStokNo = value; }
    qint32 ResimVar() const { return FResimVar; }
    void SetResimVar(qint32 value) { FResimVar = value; }
    const QString &Resim() const { return FResim; }
    void SetResim(const QString &value) { FResim = value; }
    qint32 Yeni() const { return FYeni; }
    void SetYeni(qint32 value) { FYeni = value; }
    const QString &Departman() const { return FDepartman; }
    void SetDepartman(const QString &value) { FDepartman = value; }
    double VerilenSiparis() const { return FVerilenSiparis; }
    void SetVerilenSiparis(double value) { FVerilenSiparis = value; }
    const QString &AltGrup() const { return FAltGrup; }
    void SetAltGrup(const QString &value) { FAltGrup = value; }
    qint32 Durum() const { return FDurum; }
    void SetDurum(qint32 value) { FDurum = value; }
    const QString &Renk() const { return FRenk; }
    void SetRenk(const QString &value) { FRenk = value; }
    const QString &Birim() const { return FBirim; }
    void SetBirim(const QString &value) { FBirim = value; }
    double KDV() const { return FKDV; }
    void SetKDV(double value) { FKDV = value; }
    double AlinanSiparis() const { return FAlinanSiparis; }
    void SetAlinanSiparis(double value) { FAlinanSiparis = value; }
    double Isk2() const { return FIsk2; }
    void SetIsk2(double value) { FIsk2 = value; }
    const QString &AnaGrup() const { return FAnaGrup; }
    void SetAnaGrup(const QString &value) { FAnaGrup = value; }
    const QString &Kod() const { return FKod; }
    void SetKod(const QString &value) { FKod = value; }
    double Isk3() const { return FIsk3; }
    void SetIsk3(double value) { FIsk3 = value; }
    double ListeFiyati() const { return FListeFiyati; }
    void SetListeFiyati(double value) { FListeFiyati = value; }
    const QString &Beden() const { return FBeden; }
    void SetBeden(const QString &value) { FBeden = value; }
    double NetFiyat() const { return FNetFiyat; }
    void SetNetFiyat(double value) { FNetFiyat = value; }
    double Isk1() const { return FIsk1; }
    void SetIsk1(double value) { FIsk1 = value; }
    double KDVliFiyat() const { return FKDVliFiyat; }
    void SetKDVliFiyat(double value) { FKDVliFiyat = value; }
    double Isk4() const { return FIsk4; }
    void SetIsk4(double value) { FIsk4 = value; }
    const QString &OzelKod() const { return FOzelKod; }
    void SetOzelKod(const QString &value) { FOzelKod = value; }
    // The accessor keeps the member's spelling, which is also the JSON key.
    qint32 Kampnayali() const { return FKampnayali; }
    void SetKampnayali(qint32 value) { FKampnayali = value; }
    const QString &Barkod() const { return FBarkod; }
    void SetBarkod(const QString &value) { FBarkod = value; }
    double IndirimOran() const { return FIndirimOran; }
    void SetIndirimOran(double value) { FIndirimOran = value; }
    double Kalan() const { return FKalan; }
    void SetKalan(double value) { FKalan = value; }
    const QString &UreticiKod() const { return FUreticiKod; }
    void SetUreticiKod(const QString &value) { FUreticiKod = value; }
    double KampanyaliFiyat() const { return FKampanyaliFiyat; }
    void SetKampanyaliFiyat(double value) { FKampanyaliFiyat = value; }
    const QString &OemNo() const { return FOemNo; }
    void SetOemNo(const QString &value) { FOemNo = value; }
    // An integer kept apart from the text Barkod; the two are read and written independently.
    qint32 BarkodNo() const { return FBarkodNo; }
    void SetBarkodNo(qint32 value) { FBarkodNo = value; }
    const QString &PKod() const { return FPKod; }
    void SetPKod(const QString &value) { FPKod = value; }
    const QString &DpKod() const { return FDpKod; }
    void SetDpKod(const QString &value) { FDpKod = value; }
    const QString &Adi() const { return FAdi; }
    void SetAdi(const QString &value) { FAdi = value; }
    double Fiyat() const { return FFiyat; }
    void SetFiyat(double value) { FFiyat = value; }

private:
    // Numbers start at zero and strings empty, except Birim and KDV below.
    qint32 FStokNo = 0;
    qint32 FResimVar = 0;
    QString FResim;
    qint32 FYeni = 0;
    QString FDepartman;
    double FVerilenSiparis = 0.0;
    QString FAltGrup;
    qint32 FDurum = 0;
    QString FRenk;
    // A fresh record carries "ADET" here, not an empty string.
    QString FBirim = QStringLiteral("ADET");
    // Starts at 18.0, not zero; fieldsFromJson and Kopyala may overwrite it.
    double FKDV = 18.0;
    double FAlinanSiparis = 0.0;
    double FIsk2 = 0.0;
    QString FAnaGrup;
    QString FKod;
    double FIsk3 = 0.0;
    double FListeFiyati = 0.0;
    QString FBeden;
    double FNetFiyat = 0.0;
    double FIsk1 = 0.0;
    double FKDVliFiyat = 0.0;
    double FIsk4 = 0.0;
    QString FOzelKod;
    qint32 FKampnayali = 0;
    QString FBarkod;
    double FIndirimOran = 0.0;
    double FKalan = 0.0;
    QString FUreticiKod;
    double FKampanyaliFiyat = 0.0;
    QString FOemNo;
    qint32 FBarkodNo = 0;
    QString FPKod;
    QString FDpKod;
    QString FAdi;
    double FFiyat = 0.0;
};

} // namespace kervo
