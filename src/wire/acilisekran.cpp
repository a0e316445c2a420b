/*
 * Turns one opening screen into a JSON object of its four fields and back, and copies it whole for
 * clone.
 */
#include "wire/acilisekran.h"

#include <nlohmann/json.hpp>

namespace kervo {

TAcilisEkran::TAcilisEkran() = default;

std::unique_ptr<TransferObject> TAcilisEkran::clone() const
{
    return std::make_unique<TAcilisEkran>(*this);
}

nlohmann::ordered_json TAcilisEkran::fieldsToJson() const
{
    // An ordered_json object keeps insertion order, so the keys go out as FSiraNo, FResim,
    // FBaslik, FArama.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FSiraNo"] = FSiraNo;
    j["FResim"] = FResim.toStdString();
    j["FBaslik"] = FBaslik.toStdString();
    j["FArama"] = FArama.toStdString();
    return j;
}

void TAcilisEkran::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    wire::readInt32(fields, "FSiraNo", FSiraNo);
    wire::readString(fields, "FResim", FResim);
    wire::readString(fields, "FBaslik", FBaslik);
    wire::readString(fields, "FArama", FArama);
}

} // namespace kervo
