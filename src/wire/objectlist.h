#pragma once

#include "wire/transferobject.h"

#include <vector>

namespace kervo {

// Owning list of transfer objects of one class; destroying the list destroys its items. On the
// wire its fields are {"FOwnsObjects": true, "FCount": n, "FItems": [object, ...]}.
template<class T> class ObjectList : public TransferObject
{
public:
    int Count() const { return int(m_items.size()); }
    T *Items(int index) const { return m_items.at(size_t(index)).get(); }
    void Add(std::unique_ptr<T> item) { m_items.push_back(std::move(item)); }
    void Clear() { m_items.clear(); }

    nlohmann::ordered_json fieldsToJson() const override
    {
        int nextId = 2;
        return fieldsToJson(nextId);
    }
    nlohmann::ordered_json fieldsToJson(int &nextId) const override
    {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const auto &item : m_items)
            items.push_back(wire::marshal(item.get(), nextId));
        return {{"FOwnsObjects", true}, {"FCount", Count()}, {"FItems", std::move(items)}};
    }
    void fieldsFromJson(const nlohmann::ordered_json &fields) override
    {
        m_items.clear();
        const auto it = fields.find("FItems");
        if (it == fields.end() || it->is_null())
            return;
        if (!it->is_array())
            throw WireError("FItems alanı için dizi bekleniyordu");
        for (const auto &v : *it) {
            auto item = wire::unmarshalAs<T>(v);
            if (!item)
                throw WireError("Listede boş nesne");
            m_items.push_back(std::move(item));
        }
    }

protected:
    void copyItemsFrom(const ObjectList &other)
    {
        m_items.clear();
        for (const auto &item : other.m_items)
            m_items.push_back(std::unique_ptr<T>(static_cast<T *>(item->clone().release())));
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace kervo
