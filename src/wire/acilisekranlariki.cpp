/*
 * Copies, clones and converts the screens holder: its one field, FEkranlar, becomes a JSON array
 * whose items come from wire::marshal, and is rebuilt from such an array through
 * wire::unmarshalAs.
 */
#include "wire/acilisekranlariki.h"

#include <nlohmann/json.hpp>

namespace kervo {

TAcilisEkranlariki::TAcilisEkranlariki(const TAcilisEkranlariki &other)
    : TransferObject()
{
    // Each screen is copied into a new object, so the two holders share none.
    for (const auto &e : other.FEkranlar)
        FEkranlar.push_back(std::make_unique<TAcilisEkran>(*e));
}

std::unique_ptr<TransferObject> TAcilisEkranlariki::clone() const
{
    return std::make_unique<TAcilisEkranlariki>(*this);
}

nlohmann::ordered_json TAcilisEkranlariki::fieldsToJson() const
{
    // Without a caller's counter, marshalling starts a fresh one at 2.
    int nextId = 2;
    return fieldsToJson(nextId);
}

nlohmann::ordered_json TAcilisEkranlariki::fieldsToJson(int &nextId) const
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto &e : FEkranlar)
        items.push_back(wire::marshal(e.get(), nextId));
    return {{"FEkranlar", std::move(items)}};
}

void TAcilisEkranlariki::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    const auto it = fields.find("FEkranlar");
    if (it == fields.end())
        return;
    // A present key replaces the list: null leaves it empty, and a throw below leaves only the
    // screens read so far.
    FEkranlar.clear();
    if (it->is_null())
        return;
    if (!it->is_array())
        throw WireError("FEkranlar alanı için dizi bekleniyordu");
    for (const auto &v : *it) {
        auto e = wire::unmarshalAs<TAcilisEkran>(v);
        if (!e)
            throw WireError("FEkranlar dizisinde boş nesne");
        FEkranlar.push_back(std::move(e));
    }
}

} // namespace kervo
