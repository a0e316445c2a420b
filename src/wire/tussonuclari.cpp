/*
 * Copies and serializes the six qint32 counters of TTusSonuclari. fieldsToJson writes them under
 * their member names in declaration order. fieldsFromJson reads the same names through readInt32,
 * so a missing key keeps the current value and a non-integer or out-of-range value throws
 * WireError.
 */
#include "wire/tussonuclari.h"

#include <nlohmann/json.hpp>

namespace kervo {

TTusSonuclari::TTusSonuclari() = default;

std::unique_ptr<TransferObject> TTusSonuclari::clone() const
{
    // The copy constructor carries every counter into the new object.
    return std::make_unique<TTusSonuclari>(*this);
}

void TTusSonuclari::Kopyala(const TTusSonuclari &source)
{
    FAlindi = source.FAlindi;
    FOnaylandi = source.FOnaylandi;
    FParcaliHazirlandi = source.FParcaliHazirlandi;
    FSevkEdildi = source.FSevkEdildi;
    FHazirlandi = source.FHazirlandi;
    FGoruldu = source.FGoruldu;
}

nlohmann::ordered_json TTusSonuclari::fieldsToJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FAlindi"] = FAlindi;
    j["FOnaylandi"] = FOnaylandi;
    j["FParcaliHazirlandi"] = FParcaliHazirlandi;
    j["FSevkEdildi"] = FSevkEdildi;
    j["FHazirlandi"] = FHazirlandi;
    j["FGoruldu"] = FGoruldu;
    return j;
}

void TTusSonuclari::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    wire::readInt32(fields, "FAlindi", FAlindi);
    wire::readInt32(fields, "FOnaylandi", FOnaylandi);
    wire::readInt32(fields, "FParcaliHazirlandi", FParcaliHazirlandi);
    wire::readInt32(fields, "FSevkEdildi", FSevkEdildi);
    wire::readInt32(fields, "FHazirlandi", FHazirlandi);
    wire::readInt32(fields, "FGoruldu", FGoruldu);
}

} // namespace kervo
