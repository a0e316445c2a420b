// The object decoder: JSON to a transfer object of the class it names, and back. An object
// read must write out as JSON that reads again to the same JSON.
#include "wire/transferobject.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    try {
        const std::unique_ptr<kervo::TransferObject> o = kervo::wire::unmarshal(json);
        if (!o)
            return 0;
        const nlohmann::ordered_json out = kervo::wire::marshal(o.get());
        const std::unique_ptr<kervo::TransferObject> again = kervo::wire::unmarshal(out);
        if (!again || kervo::wire::marshal(again.get()) != out)
            std::abort();
    } catch (const kervo::WireError &) {
    }
    return 0;
}
