/*
 * Declares the footer of an order as a transfer object made only of text fields: messages, status,
 * giver, carrier, delivery and a seller note. unitName and className give its wire names, the
 * mapping lives in siparisdipayrinti.cpp, and clone returns a full copy. The getters return const
 * references and the setters store values unchecked.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Footer of an order: messages, status, carrier and delivery.
class TSiparisDipAyrinti : public TransferObject
{
public:
    // The same unit as TSonucBilgisi, and a different one from the mobil stock classes.
    static constexpr const char *kUnit = "baglantiu";
    // The class name written on the wire; a list with this class as its item class rejects items
    // of any other class.
    static constexpr const char *kClass = "TSiparisDipAyrinti";

    // Defined out of line; every member starts as an empty QString.
    TSiparisDipAyrinti();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override;
    nlohmann::ordered_json fieldsToJson() const override;
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;
    // Copies every field of the source (it overwrites, it does not merge).
    void Kopyala(const TSiparisDipAyrinti &source);

    const QString &SizinMesaj() const { return FSizinMesaj; }
    void SetSizinMesaj(const QString &value) { FSizinMesaj = value; }
    const QString &Durumu() const { return FDurumu; }
    void SetDurumu(const QString &value) { FDurumu = value; }
    const QString &Veren() const { return FVeren; }
    void SetVeren(const QString &value) { FVeren = value; }
    const QString &Kargo() const { return FKargo; }
    void SetKargo(const QString &value) { FKargo = value; }
    const QString &BizimMesaj() const { return FBizimMesaj; }
    void SetBizimMesaj(const QString &value) { FBizimMesaj = value; }
    const QString &TeslimCinsi() const { return FTeslimCinsi; }
    void SetTeslimCinsi(const QString &value) { FTeslimCinsi = value; }
    const QString &KargoCinsi() const { return FKargoCinsi; }
    void SetKargoCinsi(const QString &value) { FKargoCinsi = value; }
    const QString &SaticiNotu() const { return FSaticiNotu; }
    void SetSaticiNotu(const QString &value) { FSaticiNotu = value; }

private:
    // No member has an in-class default, so every string starts empty.
    QString FSizinMesaj;
    QString FDurumu;
    QString FVeren;
    QString FKargo;
    QString FBizimMesaj;
    QString FTeslimCinsi;
    QString FKargoCinsi;
    QString FSaticiNotu;
};

} // namespace kervo
