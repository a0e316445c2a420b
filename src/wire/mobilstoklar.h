/*
 * Typed owning list of TMobilStok records, named TMobilStoklar in unit mobilstokunit on the wire;
 * copies clone every item.
 */
#pragma once

#include "wire/mobilstok.h"
#include "wire/objectlist.h"

namespace kervo {

// Stock items of a mobile search.
class TMobilStoklar : public ObjectList<TMobilStok>
{
public:
    static constexpr const char *kUnit = "mobilstokunit";
    static constexpr const char *kClass = "TMobilStoklar";

    TMobilStoklar() = default;
    // The base list of unique_ptr items cannot be copied member-wise, so the copy starts empty and
    // clones each item of other.
    TMobilStoklar(const TMobilStoklar &other)
        : ObjectList<TMobilStok>()
    {
        copyItemsFrom(other);
    }
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override
    {
        return std::make_unique<TMobilStoklar>(*this);
    }
};

} // namespace kervo
