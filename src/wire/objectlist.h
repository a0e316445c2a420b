#pragma once

#include "wire/transferobject.h"

#include <vector>

namespace kervo {

// Owning list of transfer objects of one class; destroying the list destroys its items. On the
// wire its fields are {"FOwnsObjects": true, "FCount": n, "FItems": [object, ...]}, written and
// read once for every list (objectlist.cpp); ObjectList<T> gives typed access to the items.
class ObjectListBase : public TransferObject
{
public:
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

    nlohmann::ordered_json fieldsToJson() const override;
    nlohmann::ordered_json fieldsToJson(int &nextId) const override;
    // Throws WireError for an item that is null or of another class than the list's.
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;

protected:
    // The class of every item.
    virtual const char *itemClass() const = 0;
    void copyItemsFrom(const ObjectListBase &other);

    std::vector<std::unique_ptr<TransferObject>> m_items; // each of class itemClass()
};

template<class T> class ObjectList : public ObjectListBase
{
public:
    T *Items(int index) const { return static_cast<T *>(m_items.at(size_t(index)).get()); }
    void Add(std::unique_ptr<T> item) { m_items.push_back(std::move(item)); }

protected:
    const char *itemClass() const override { return T::kClass; }
};

} // namespace kervo
