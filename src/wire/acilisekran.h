/*
 * Declares the opening-screen transfer object: the unit and class names it reports, clone, the
 * conversion of its fields to and from JSON, and a getter and setter for each of its four fields.
 */
#pragma once

#include "wire/transferobject.h"

namespace kervo {
// Opening screen (advert): title, search text and a picture as hexadecimal text.
class TAcilisEkran : public TransferObject
{
public:
    // Static, so the names can be read without an instance; unitName and className return them.
    static constexpr const char *kUnit = "mobilstokunit";
    static constexpr const char *kClass = "TAcilisEkran";

    TAcilisEkran();
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override;
    nlohmann::ordered_json fieldsToJson() const override;
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;

    qint32 SiraNo() const { return FSiraNo; }
    void SetSiraNo(qint32 value) { FSiraNo = value; }
    const QString &Resim() const { return FResim; }
    void SetResim(const QString &value) { FResim = value; }
    const QString &Baslik() const { return FBaslik; }
    void SetBaslik(const QString &value) { FBaslik = value; }
    const QString &Arama() const { return FArama; }
    void SetArama(const QString &value) { FArama = value; }

private:
    // A new screen has order number 0 and empty strings until a setter or fieldsFromJson fills
    // them.
    qint32 FSiraNo = 0;
    QString FResim;
    QString FBaslik;
    QString FArama;
};

} // namespace kervo
