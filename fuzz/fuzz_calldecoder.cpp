// The server's request decoder: a call's body to the method's parameters. The first byte picks
// the method of the catalogue; the rest is the body. Whatever comes, an answer and no crash; a
// body taken must hold one parameter per declared one.
#include "calls/calldecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto &catalogue = kervo::methodCatalogue();
    const kervo::MethodDef &method = catalogue[data[0] % catalogue.size()];
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
    const kervo::appserver::DecodedCall call = kervo::appserver::decodeCall(method, body);
    if (call.status == 0 && call.params.size() != method.params.size())
        std::abort();
    if (call.status != 0 && (call.status != 400 || call.message.empty()))
        std::abort();
    return 0;
}
