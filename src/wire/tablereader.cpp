#include "wire/tablereader.h"

#include "wire/transferobject.h"

namespace kervo::wire {

namespace {

// The DOM parser dispatches to the best kernel of this processor at run time (the on-demand
// front end would be bound to the instruction set the program is compiled for). It keeps its
// buffers between calls; one per thread, as tables are decoded on the workers of background
// tasks.
simdjson::dom::parser &threadParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}

} // namespace

void tableError(const std::string &what)
{
    throw WireError("Sonuç tablosu okunamadı: " + what);
}

void tableError(simdjson::error_code error, const char *where)
{
    tableError(std::string(where) + ": " + simdjson::error_message(error));
}

simdjson::dom::element parseJson(std::string &json)
{
    if (json.capacity() < json.size() + simdjson::SIMDJSON_PADDING)
        json.reserve(json.size() + simdjson::SIMDJSON_PADDING);
    simdjson::dom::element root;
    if (auto e = threadParser().parse(json.data(), json.size(), false).get(root))
        tableError(e, "JSON");
    return root;
}

} // namespace kervo::wire
