/*
 * Writes and reads the list form shared by every ObjectList and deep-copies items by cloning them.
 */
#include "wire/objectlist.h"

#include <nlohmann/json.hpp>

namespace kervo {

nlohmann::ordered_json ObjectListBase::fieldsToJson() const
{
    // Nested objects are numbered from 2; the counter is passed by reference to wire::marshal for
    // each item in turn, so a single counter runs across the whole list.
    int nextId = 2;
    return fieldsToJson(nextId);
}

nlohmann::ordered_json ObjectListBase::fieldsToJson(int &nextId) const
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto &item : m_items)
        items.push_back(wire::marshal(item.get(), nextId));
    // FOwnsObjects is written as true for every list, and FCount equals the number of items in
    // FItems.
    return {{"FOwnsObjects", true}, {"FCount", Count()}, {"FItems", std::move(items)}};
}

void ObjectListBase::fieldsFromJson(const nlohmann::ordered_json &fields)
{
    // Reading replaces the contents; if an item throws, the list keeps the items read before it.
    m_items.clear();
    const auto it = fields.find("FItems");
    // An absent or null FItems leaves an empty list rather than raising an error.
    if (it == fields.end() || it->is_null())
        return;
    if (!it->is_array())
        throw WireError("FItems alanı için dizi bekleniyordu");
    for (const auto &v : *it) {
        std::unique_ptr<TransferObject> item = wire::unmarshal(v);
        if (!item)
            throw WireError("Listede boş nesne");
        // For example, a TMobilSepet inside a TMobilStoklar fails here, because itemClass()
        // returns TMobilStok::kClass.
        if (std::string(item->className()) != itemClass())
            throw WireError("Beklenen nesne " + std::string(itemClass()) + ", gelen " +
                            item->typeName());
        m_items.push_back(std::move(item));
    }
}

void ObjectListBase::copyItemsFrom(const ObjectListBase &other)
{
    // Clears first, so copying into a non-empty list replaces its items instead of appending to
    // them.
    m_items.clear();
    for (const auto &item : other.m_items)
        m_items.push_back(item->clone());
}

} // namespace kervo
