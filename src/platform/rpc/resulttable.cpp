/*
 * Turns a JSON result table into a LocalTable. The wire reader parses the text and pushes columns
 * and cells into LocalTableSink, which forwards each call to the table's fill methods. fillGuarded
 * wraps every fill: the table's controls stay disabled while cells arrive, and a failed parse
 * leaves the table closed. The date and base64 helpers pass straight through to the wire library.
 */
#include "platform/rpc/resulttable.h"

#include "platform/table/localtable.h"
#include "wire/tablereader.h"

namespace kervo {

namespace {

// Maps a wire column type to the table's field type; a value outside the listed cases falls back
// to String.
FieldType fieldType(wire::ColumnType type)
{
    switch (type) {
    case wire::ColumnType::Int32:
        return FieldType::Int32;
    case wire::ColumnType::Int64:
        return FieldType::Int64;
    case wire::ColumnType::Double:
        return FieldType::Double;
    case wire::ColumnType::Boolean:
        return FieldType::Boolean;
    case wire::ColumnType::String:
        return FieldType::String;
    case wire::ColumnType::DateTime:
        return FieldType::DateTime;
    case wire::ColumnType::Blob:
        return FieldType::Blob;
    }
    return FieldType::String;
}

// The wire reader's sink: the table's fast fill, cell by cell.
class LocalTableSink
{
public:
    explicit LocalTableSink(LocalTable &table)
        : m_table(table)
    {
    }
    // Replaces the table's field list with one field per wire column, in wire order, with names
    // decoded from UTF-8.
    void columns(const std::vector<wire::TableColumn> &columns)
    {
        QList<LocalTable::Field> fields;
        fields.reserve(qsizetype(columns.size()));
        for (const wire::TableColumn &c : columns) {
            LocalTable::Field f;
            f.name = QString::fromUtf8(c.name.data(), qsizetype(c.name.size()));
            f.type = fieldType(c.type);
            fields.append(f);
        }
        m_table.defineFields(fields);
    }
    void reserveRows(size_t rows) { m_table.reserveRows(int(rows)); }
    void beginRow() { m_table.beginRow(); }
    void null() { m_table.appendNull(); }
    void integer(qint64 v) { m_table.appendInt(v); }
    void real(double v) { m_table.appendDouble(v); }
    void boolean(bool v) { m_table.appendBool(v); }
    void text(std::string_view v) { m_table.appendText(v); }
    void dateTime(qint64 naiveMsecs) { m_table.appendDateTime(naiveMsecs); }
    void bytes(std::string_view v) { m_table.appendText(v); }
    void endRow() { m_table.endRow(); }

private:
    LocalTable &m_table;
};

// Holds the table's views for the fill and closes the table when the fill fails.
template<class F> void fillGuarded(LocalTable &table, F &&fill)
{
    // Controls stay disabled for the whole fill. On any exception the table is closed before the
    // controls come back, so no half-filled table is shown, and the exception goes on to the
    // caller.
    table.disableControls();
    try {
        fill();
    } catch (...) {
        table.close();
        table.enableControls();
        throw;
    }
    table.enableControls();
}

} // namespace

bool parseWireDateTime(std::string_view text, qint64 *naiveMsecs)
{
    wire::WireDateTime value;
    if (!wire::parseDateTime(text, &value))
        return false;
    *naiveMsecs = wire::naiveMsecs(value);
    return true;
}

bool decodeBase64(std::string_view text, std::string &out)
{
    return wire::decodeBase64(text, out);
}

void decodeResultTable(std::string &json, LocalTable &table)
{
    LocalTableSink sink(table);
    fillGuarded(table, [&] { wire::readTable(json, sink); });
}

bool decodeAnswerWithTable(std::string &answer, int tableIndex, LocalTable &table,
                           std::vector<std::string> *others)
{
    LocalTableSink sink(table);
    bool haveTable = false;
    fillGuarded(table,
                [&] { haveTable = wire::readAnswerWithTable(answer, tableIndex, sink, others); });
    // A null table element still ran through the guarded fill, so the table is closed here as well
    // and the caller gets false.
    if (!haveTable)
        table.close();
    return haveTable;
}

} // namespace kervo
