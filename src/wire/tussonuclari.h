/*
 * A transfer object of six qint32 counters, each with a getter and a setter and each starting at
 * 0, so a field absent from received JSON stays 0. kUnit and kClass form its wire type
 * "baglantiu.TTusSonuclari". createByTypeName matches that text to build an empty instance, and
 * unmarshalAs<TTusSonuclari> checks the received class against kClass.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Order stage counters of a salesperson.
class TTusSonuclari : public TransferObject
{
public:
    // Changing either text changes the wire type, which must still match createByTypeName.
    static constexpr const char *kUnit = "baglantiu";
    static constexpr const char *kClass = "TTusSonuclari";

    TTusSonuclari();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override;
    nlohmann::ordered_json fieldsToJson() const override;
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;
    // Copies every field of the source (it overwrites, it does not merge).
    void Kopyala(const TTusSonuclari &source);

    qint32 Alindi() const { return FAlindi; }
    void SetAlindi(qint32 value) { FAlindi = value; }
    qint32 Onaylandi() const { return FOnaylandi; }
    void SetOnaylandi(qint32 value) { FOnaylandi = value; }
    qint32 ParcaliHazirlandi() const { return FParcaliHazirlandi; }
    void SetParcaliHazirlandi(qint32 value) { FParcaliHazirlandi = value; }
    qint32 SevkEdildi() const { return FSevkEdildi; }
    void SetSevkEdildi(qint32 value) { FSevkEdildi = value; }
    qint32 Hazirlandi() const { return FHazirlandi; }
    void SetHazirlandi(qint32 value) { FHazirlandi = value; }
    qint32 Goruldu() const { return FGoruldu; }
    void SetGoruldu(qint32 value) { FGoruldu = value; }

private:
    qint32 FAlindi = 0;
    qint32 FOnaylandi = 0;
    qint32 FParcaliHazirlandi = 0;
    qint32 FSevkEdildi = 0;
    qint32 FHazirlandi = 0;
    qint32 FGoruldu = 0;
};

} // namespace kervo
