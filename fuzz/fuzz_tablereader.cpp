// The client's result-table decoder: a call's answer with a table in it. The sink checks what
// the reader promises: columns once, then exactly one cell per column in every row.
#include "wire/tablereader.h"
#include "wire/transferobject.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct CheckingSink
{
    size_t columnCount = 0;
    size_t cells = 0;
    bool haveColumns = false;
    bool inRow = false;
    void columns(const std::vector<kervo::wire::TableColumn> &c)
    {
        if (haveColumns)
            std::abort();
        haveColumns = true;
        columnCount = c.size();
    }
    void reserveRows(size_t) {}
    void beginRow()
    {
        if (!haveColumns || inRow)
            std::abort();
        inRow = true;
        cells = 0;
    }
    void cell()
    {
        if (!inRow || ++cells > columnCount)
            std::abort();
    }
    void null() { cell(); }
    void integer(qint64) { cell(); }
    void real(double) { cell(); }
    void boolean(bool) { cell(); }
    void text(std::string_view) { cell(); }
    void dateTime(qint64) { cell(); }
    void bytes(std::string_view) { cell(); }
    void endRow()
    {
        if (!inRow || cells != columnCount)
            std::abort();
        inRow = false;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::string answer(reinterpret_cast<const char *>(data + 1), size - 1);
    CheckingSink sink;
    std::vector<std::string> others;
    try {
        kervo::wire::readAnswerWithTable(answer, data[0] % 4, sink, &others);
    } catch (const kervo::WireError &) {
    }
    return 0;
}
