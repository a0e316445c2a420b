/*
 * Implements copying, cloning and the JSON mapping of the order footer. All eight members are
 * QStrings: fieldsToJson writes each one as a UTF-8 string under the member's own name, in
 * declaration order, and fieldsFromJson reads each one back by that key with readString. A member
 * that is added must go into Kopyala and both mappings under the same key.
 */
#include "wire/siparisdipayrinti.h"

#include <nlohmann/json.hpp>

namespace kervo {

TSiparisDipAyrinti::TSiparisDipAyrinti() = default;

std::unique_ptr<TransferObject> TSiparisDipAyrinti::clone() const
{
    // Copy-constructs, so every string comes along; the result is handed back as a TransferObject
    // for callers that copy polymorphically.
    return std::make_unique<TSiparisDipAyrinti>(*this);
}

// Assigns the eight members in the same order as fieldsToJson, which makes the three member lists
// easy to compare.
void TSiparisDipAyrinti::Kopyala(const TSiparisDipAyrinti &source)
{
    FSizinMesaj = source.FSizinMesaj;
    FDurumu = source.FDurumu;
    FVeren = source.FVeren;
    FKargo = source.FKargo;
    FBizimMesaj = source.FBizimMesaj;
    FTeslimCinsi = source.FTeslimCinsi;
    FKargoCinsi = source.FKargoCinsi;
    FSaticiNotu = source.FSaticiNotu;
}

nlohmann::ordered_json TSiparisDipAyrinti::fieldsToJson() const
{
    // ordered_json keeps insertion order, so the keys go out on the wire in this order.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FSizinMesaj"] = FSizinMesaj.toStdString();
    j["FDurumu"] = FDurumu.toStdString();
    j["FVeren"] = FVeren.toStdString();
    j["FKargo"] = FKargo.toStdString();
    j["FBizimMesaj"] = FBizimMesaj.toStdString();
    j["FTeslimCinsi"] = FTeslimCinsi.toStdString();
    j["FKargoCinsi"] = FKargoCinsi.toStdString();
    j["FSaticiNotu"] = FSaticiNotu.toStdString();
    return j;
}

void TSiparisDipAyrinti::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    // Each key must match the one fieldsToJson writes, letter case included.
    wire::readString(fields, "FSizinMesaj", FSizinMesaj);
    wire::readString(fields, "FDurumu", FDurumu);
    wire::readString(fields, "FVeren", FVeren);
    wire::readString(fields, "FKargo", FKargo);
    wire::readString(fields, "FBizimMesaj", FBizimMesaj);
    wire::readString(fields, "FTeslimCinsi", FTeslimCinsi);
    wire::readString(fields, "FKargoCinsi", FKargoCinsi);
    wire::readString(fields, "FSaticiNotu", FSaticiNotu);
}

} // namespace kervo
