/*
 * A list type of opening screens that reports its own unit and class names and copies itself
 * through copyItemsFrom.
 */
#pragma once

#include "wire/acilisekran.h"
#include "wire/objectlist.h"

namespace kervo {

// The opening screens (adverts), in order.
class TAcilisEkranlar : public ObjectList<TAcilisEkran>
{
public:
    static constexpr const char *kUnit = "mobilstokunit";
    static constexpr const char *kClass = "TAcilisEkranlar";

    TAcilisEkranlar() = default;
    // Starts from an empty base and takes the other list's items through copyItemsFrom rather than
    // through the base's copy constructor.
    TAcilisEkranlar(const TAcilisEkranlar &other)
        : ObjectList<TAcilisEkran>()
    {
        copyItemsFrom(other);
    }
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override
    {
        return std::make_unique<TAcilisEkranlar>(*this);
    }
};

} // namespace kervo
