/*
 * Declares TMobilSepet, a flat record of qint32, double and QString members. The wire layer copies
 * it and turns it into JSON through the TransferObject overrides defined in the matching source
 * file. Each member has a getter and a setter that store the value as given, with no checks and no
 * derived updates. So totals, rates and quantities stay whatever the caller or the JSON set. The
 * object shares its unit string with TMobilCariBilgisi and reports its own C++ name as its class
 * string.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Basket line as the mobile methods carry it.
class TMobilSepet : public TransferObject
{
public:
    // Same unit string as TMobilCariBilgisi, returned by unitName().
    static constexpr const char *kUnit = "mobilstokunit";
    // Spelled exactly as the C++ class name and returned by className().
    static constexpr const char *kClass = "TMobilSepet";

    // Every numeric member has an in-class zero initialiser, so a fresh object holds only zeros
    // and empty strings.
    TMobilSepet();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    // The caller owns the returned copy through unique_ptr.
    std::unique_ptr<TransferObject> clone() const override;
    // Writes one key per member, named as the member, in declaration order.
    nlohmann::ordered_json fieldsToJson() const override;
    // Expects the keys that fieldsToJson writes; each is read with the reader for the member's
    // type.
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;
    // Copies every field of the source (it overwrites, it does not merge).
    void Kopyala(const TMobilSepet &source);

    // Getters for qint32 and double members return by value. QString getters return const
    // references tied to this object's lifetime. All setters overwrite without validation.
    qint32 KARGOID() const { return FKARGOID; }
    void SetKARGOID(qint32 value) { FKARGOID = value; }
    qint32 StokNo() const { return FStokNo; }
    void SetStokNo(qint32 value) { FStokNo = value; }
    // TARIH is stored and returned as a plain double, not a date type; nothing here converts it.
    double TARIH() const { return FTARIH; }
    void SetTARIH(double value) { FTARIH = value; }
    qint32 SIRANO() const { return FSIRANO; }
    void SetSIRANO(qint32 value) { FSIRANO = value; }
    const QString &CARIADI() const { return FCARIADI; }
    void SetCARIADI(const QString &value) { FCARIADI = value; }
    double VERILISTARIHI() const { return FVERILISTARIHI; }
    void SetVERILISTARIHI(double value) { FVERILISTARIHI = value; }
    qint32 Durum() const { return FDurum; }
    void SetDurum(qint32 value) { FDurum = value; }
    // MIKTAR is a double and can hold fractional amounts; nothing here rounds it.
    double MIKTAR() const { return FMIKTAR; }
    void SetMIKTAR(double value) { FMIKTAR = value; }
    qint32 VERENIDNO() const { return FVERENIDNO; }
    void SetVERENIDNO(qint32 value) { FVERENIDNO = value; }
    // NETTUTAR, KDVLITUTAR, KDV, VERGITUTARI and TUTAR are independent doubles; setting one never
    // recalculates another.
    double NETTUTAR() const { return FNETTUTAR; }
    void SetNETTUTAR(double value) { FNETTUTAR = value; }
    double KDVLITUTAR() const { return FKDVLITUTAR; }
    void SetKDVLITUTAR(double value) { FKDVLITUTAR = value; }
    double KDV() const { return FKDV; }
    void SetKDV(double value) { FKDV = value; }
    qint32 AKTAR() const { return FAKTAR; }
    void SetAKTAR(qint32 value) { FAKTAR = value; }
    const QString &SAAT() const { return FSAAT; }
    void SetSAAT(const QString &value) { FSAAT = value; }
    double VERGITUTARI() const { return FVERGITUTARI; }
    void SetVERGITUTARI(double value) { FVERGITUTARI = value; }
    const QString &PKod() const { return FPKod; }
    void SetPKod(const QString &value) { FPKod = value; }
    const QString &MODEL() const { return FMODEL; }
    void SetMODEL(const QString &value) { FMODEL = value; }
    double INDIRIMTUTAR() const { return FINDIRIMTUTAR; }
    void SetINDIRIMTUTAR(double value) { FINDIRIMTUTAR = value; }
    qint32 STOK_STOKNO() const { return FSTOK_STOKNO; }
    void SetSTOK_STOKNO(qint32 value) { FSTOK_STOKNO = value; }
    double BIRIMFIYAT() const { return FBIRIMFIYAT; }
    void SetBIRIMFIYAT(double value) { FBIRIMFIYAT = value; }
    qint32 SEC() const { return FSEC; }
    void SetSEC(qint32 value) { FSEC = value; }
    const QString &OEM2() const { return FOEM2; }
    void SetOEM2(const QString &value) { FOEM2 = value; }
    const QString &OEM3() const { return FOEM3; }
    void SetOEM3(const QString &value) { FOEM3 = value; }
    const QString &AnaGrup() const { return FAnaGrup; }
    void SetAnaGrup(const QString &value) { FAnaGrup = value; }
    const QString &MARKA() const { return FMARKA; }
    void SetMARKA(const QString &value) { FMARKA = value; }
    const QString &VEREN() const { return FVEREN; }
    void SetVEREN(const QString &value) { FVEREN = value; }
    const QString &STOKADI() const { return FSTOKADI; }
    void SetSTOKADI(const QString &value) { FSTOKADI = value; }
    const QString &OEM1() const { return FOEM1; }
    void SetOEM1(const QString &value) { FOEM1 = value; }
    qint32 CARINO() const { return FCARINO; }
    void SetCARINO(qint32 value) { FCARINO = value; }
    qint32 VERENSIRANO() const { return FVERENSIRANO; }
    void SetVERENSIRANO(qint32 value) { FVERENSIRANO = value; }
    // ACIKLAMA holds a qint32, not text, both here and on the wire.
    qint32 ACIKLAMA() const { return FACIKLAMA; }
    void SetACIKLAMA(qint32 value) { FACIKLAMA = value; }
    // INDIRIMORANI1, INDIRIMORANI2 and INDIRIMORANI3 are separate doubles with separate setters;
    // no code here combines them with INDIRIMTUTAR or any price.
    double INDIRIMORANI2() const { return FINDIRIMORANI2; }
    void SetINDIRIMORANI2(double value) { FINDIRIMORANI2 = value; }
    const QString &OEM4() const { return FOEM4; }
    void SetOEM4(const QString &value) { FOEM4 = value; }
    const QString &KUR() const { return FKUR; }
    void SetKUR(const QString &value) { FKUR = value; }
    double INDIRIMORANI3() const { return FINDIRIMORANI3; }
    void SetINDIRIMORANI3(double value) { FINDIRIMORANI3 = value; }
    qint32 SIPARISNO() const { return FSIPARISNO; }
    void SetSIPARISNO(qint32 value) { FSIPARISNO = value; }
    // IDNO is a double, while VERENIDNO, SIPARISNO and TESLIMID are qint32.
    double IDNO() const { return FIDNO; }
    void SetIDNO(double value) { FIDNO = value; }
    const QString &OzelKod() const { return FOzelKod; }
    void SetOzelKod(const QString &value) { FOzelKod = value; }
    const QString &DpKod() const { return FDpKod; }
    void SetDpKod(const QString &value) { FDpKod = value; }
    double KURTL() const { return FKURTL; }
    void SetKURTL(double value) { FKURTL = value; }
    double INDIRIMORANI1() const { return FINDIRIMORANI1; }
    void SetINDIRIMORANI1(double value) { FINDIRIMORANI1 = value; }
    const QString &DIGERADI() const { return FDIGERADI; }
    void SetDIGERADI(const QString &value) { FDIGERADI = value; }
    const QString &Barkod() const { return FBarkod; }
    void SetBarkod(const QString &value) { FBarkod = value; }
    double TUTAR() const { return FTUTAR; }
    void SetTUTAR(double value) { FTUTAR = value; }
    const QString &URETICIKODU() const { return FURETICIKODU; }
    void SetURETICIKODU(const QString &value) { FURETICIKODU = value; }
    double Kalan() const { return FKalan; }
    void SetKalan(double value) { FKalan = value; }
    const QString &FINISHKOD() const { return FFINISHKOD; }
    void SetFINISHKOD(const QString &value) { FFINISHKOD = value; }
    const QString &CARIKOD() const { return FCARIKOD; }
    void SetCARIKOD(const QString &value) { FCARIKOD = value; }
    double NETBIRIMFIYAT() const { return FNETBIRIMFIYAT; }
    void SetNETBIRIMFIYAT(double value) { FNETBIRIMFIYAT = value; }
    const QString &OemNo() const { return FOemNo; }
    void SetOemNo(const QString &value) { FOemNo = value; }
    qint32 TESLIMID() const { return FTESLIMID; }
    void SetTESLIMID(qint32 value) { FTESLIMID = value; }
    // ResimVar and Resim are set independently; neither setter updates the other.
    qint32 ResimVar() const { return FResimVar; }
    void SetResimVar(qint32 value) { FResimVar = value; }
    const QString &Resim() const { return FResim; }
    void SetResim(const QString &value) { FResim = value; }

private:
    // Kopyala, fieldsToJson and fieldsFromJson follow this declaration order, which also fixes the
    // JSON key order.
    qint32 FKARGOID = 0;
    qint32 FStokNo = 0;
    // Scalars need these initialisers; without them the defaulted constructor would leave doubles
    // and qint32 members uninitialised.
    double FTARIH = 0.0;
    qint32 FSIRANO = 0;
    QString FCARIADI;
    double FVERILISTARIHI = 0.0;
    qint32 FDurum = 0;
    double FMIKTAR = 0.0;
    qint32 FVERENIDNO = 0;
    double FNETTUTAR = 0.0;
    double FKDVLITUTAR = 0.0;
    double FKDV = 0.0;
    qint32 FAKTAR = 0;
    QString FSAAT;
    double FVERGITUTARI = 0.0;
    QString FPKod;
    QString FMODEL;
    double FINDIRIMTUTAR = 0.0;
    qint32 FSTOK_STOKNO = 0;
    double FBIRIMFIYAT = 0.0;
    qint32 FSEC = 0;
    QString FOEM2;
    QString FOEM3;
    QString FAnaGrup;
    QString FMARKA;
    QString FVEREN;
    QString FSTOKADI;
    QString FOEM1;
    qint32 FCARINO = 0;
    qint32 FVERENSIRANO = 0;
    // qint32, matching readInt32 in fieldsFromJson; changing this type needs the matching reader
    // and writer changes there.
    qint32 FACIKLAMA = 0;
    double FINDIRIMORANI2 = 0.0;
    QString FOEM4;
    QString FKUR;
    double FINDIRIMORANI3 = 0.0;
    qint32 FSIPARISNO = 0;
    // A double, written and read as a floating-point JSON number.
    double FIDNO = 0.0;
    QString FOzelKod;
    QString FDpKod;
    double FKURTL = 0.0;
    double FINDIRIMORANI1 = 0.0;
    QString FDIGERADI;
    QString FBarkod;
    double FTUTAR = 0.0;
    QString FURETICIKODU;
    double FKalan = 0.0;
    QString FFINISHKOD;
    QString FCARIKOD;
    double FNETBIRIMFIYAT = 0.0;
    QString FOemNo;
    qint32 FTESLIMID = 0;
    qint32 FResimVar = 0;
    // Last member, and the last JSON key in both directions.
    QString FResim;
};

} // namespace kervo
