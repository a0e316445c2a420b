/*
 * Typed owning list of TMobilSepet items, named TMobilSepetler in unit mobilstokunit on the wire;
 * copies are deep because each item is cloned.
 */
#pragma once

#include "wire/mobilsepet.h"
#include "wire/objectlist.h"

namespace kervo {

// Basket lines as the mobile methods carry them.
class TMobilSepetler : public ObjectList<TMobilSepet>
{
public:
    static constexpr const char *kUnit = "mobilstokunit";
    static constexpr const char *kClass = "TMobilSepetler";

    TMobilSepetler() = default;
    // The base list holds unique_ptr items and cannot be copied member-wise, so this starts empty
    // and clones every item of other.
    TMobilSepetler(const TMobilSepetler &other)
        : ObjectList<TMobilSepet>()
    {
        copyItemsFrom(other);
    }
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override
    {
        return std::make_unique<TMobilSepetler>(*this);
    }
};

} // namespace kervo
