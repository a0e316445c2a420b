/*
 * Builds one JSON result text as it goes. Columns are appended to one string and rows to another,
 * and finish() joins them as {"columns":[...],"rows":[[...],...]}. Callers run addColumn for every
 * column, then for each row beginRow, exactly one add call per column, and endRow. The row text
 * can instead be moved out through sharedRows() or taken from another writer with setSharedRows().
 * After either, no row may be added, and finish() uses the shared text in place of the rows
 * written here.
 */
#include "wire/tablewriter.h"

#include "wire/base64.h"
#include "wire/wiredatetime.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kervo::wire {

namespace {

// Appends s as a JSON string. Bytes that are not valid UTF-8 would make the whole answer
// unreadable for the client, so such text is repaired (U+FFFD) first.
void appendJsonString(std::string &out, std::string_view s)
{
    // Declared outside the if because s may be pointed at it, and s must stay valid until the loop
    // below ends.
    std::string repaired;
    if (!simdjson::validate_utf8(s.data(), s.size())) {
        repaired = QString::fromUtf8(s.data(), qsizetype(s.size())).toStdString();
        s = repaired;
    }
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t plainFrom = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Bytes of 0x80 and above pass unchanged: after the check above they form valid UTF-8,
        // which JSON carries as it is. Runs of such plain bytes are copied with one append each
        // rather than byte by byte.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the plain run that ends just before this byte, then steps past the byte so the
        // next run starts after its escape.
        out.append(s.data() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    // The plain run after the last escape, or all of s when nothing needed escaping.
    out.append(s.data() + plainFrom, s.size() - plainFrom);
    out.push_back('"');
}

} // namespace

TableWriter::TableWriter()
{
    m_rowsText.reserve(4096);
}

void TableWriter::addColumn(std::string_view name, ColumnType type)
{
    // m_types grows together with m_columns, so an empty m_types means this is the first column
    // and needs no comma.
    if (!m_types.empty())
        m_columns.push_back(',');
    m_columns.append("{\"name\":");
    appendJsonString(m_columns, name);
    m_columns.append(",\"type\":\"");
    m_columns.append(columnTypeName(type));
    m_columns.append("\"}");
    m_types.push_back(type);
}

void TableWriter::beginRow()
{
    // After sharedRows() the row text has been moved out and finish() reads only the shared text,
    // so a new row would be lost. setSharedRows() sets the same state.
    if (m_sharedRows)
        throw std::logic_error("TableWriter: paylaşılan satırlardan sonra satır eklenemez");
    if (m_rows > 0)
        m_rowsText.push_back(',');
    m_rowsText.push_back('[');
    m_cell = 0;
}

void TableWriter::separator()
{
    // m_cell counts the cells already in the current row. With three columns, the fourth add call
    // in a row throws here.
    if (m_cell >= columnCount())
        throw std::logic_error("TableWriter: satırda sütundan fazla hücre");
    if (m_cell > 0)
        m_rowsText.push_back(',');
    ++m_cell;
}

void TableWriter::addNull()
{
    separator();
    m_rowsText.append("null");
}

void TableWriter::addInt(qint64 value)
{
    separator();
    // 24 bytes hold the longest qint64 text, "-9223372036854775808" (20 characters), so to_chars
    // cannot run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_rowsText.append(buf, size_t(r.ptr - buf));
}

void TableWriter::addDouble(double value)
{
    separator();
    // JSON has no NaN or infinity, so such values are written as null.
    if (!std::isfinite(value)) {
        m_rowsText.append("null");
        return;
    }
    char buf[40];
    // to_chars without a format gives the shortest text that reads back as the same double, so 2.0
    // is written "2" and 0.1 as "0.1". The column type, not the text, tells a reader the value is
    // a double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_rowsText.append(buf, size_t(r.ptr - buf));
}

void TableWriter::addBool(bool value)
{
    separator();
    m_rowsText.append(value ? "true" : "false");
}

void TableWriter::addString(std::string_view utf8)
{
    separator();
    appendJsonString(m_rowsText, utf8);
}

void TableWriter::addString(const QString &text)
{
    // toStdString gives UTF-8, and the temporary string lives until this call returns, so the view
    // stays valid.
    addString(std::string_view(text.toStdString()));
}

void TableWriter::addDateTime(std::string_view iso)
{
    separator();
    WireDateTime value;
    // Text that parseDateTime refuses becomes null rather than an error. Accepted text is
    // rewritten in a single form: "YYYY-MM-DD HH:MM:SS.fff" goes out as "YYYY-MM-DDTHH:MM:SS", and
    // a date alone goes out with T00:00:00.
    if (!parseDateTime(iso, &value)) {
        m_rowsText.append("null");
        return;
    }
    m_rowsText.push_back('"');
    appendDateTime(m_rowsText, value);
    m_rowsText.push_back('"');
}

void TableWriter::addBlob(std::string_view bytes)
{
    separator();
    m_rowsText.push_back('"');
    appendBase64(m_rowsText, bytes);
    m_rowsText.push_back('"');
}

void TableWriter::endRow()
{
    // A short row throws here, just as an extra cell throws in separator(), so every completed row
    // has exactly columnCount() cells.
    if (m_cell != columnCount())
        throw std::logic_error("TableWriter: satırda " + std::to_string(m_cell) + " hücre var, " +
                               std::to_string(columnCount()) + " bekleniyordu");
    m_rowsText.push_back(']');
    ++m_rows;
    m_cell = 0;
}

std::shared_ptr<const std::string> TableWriter::sharedRows()
{
    // Later calls return the same pointer without moving anything again.
    if (!m_sharedRows) {
        // Moved, not copied: a copy of a large answer costs more than its spare capacity.
        m_sharedRows = std::make_shared<const std::string>(std::move(m_rowsText));
        // Assigning an empty string leaves the moved-from member in a known empty state.
        m_rowsText = std::string();
    }
    return m_sharedRows;
}

void TableWriter::setSharedRows(std::shared_ptr<const std::string> rowsText, int rows)
{
    // Refused when rows were already written or a shared text is already set. The row count comes
    // from the caller, because the text is not counted here.
    if (m_rows > 0 || m_sharedRows)
        throw std::logic_error("TableWriter: satırları olan tabloya paylaşılan satır konamaz");
    m_sharedRows = std::move(rowsText);
    m_rows = rows;
}

std::string TableWriter::finish()
{
    // This reference is only read by the appends below. The members it may name are cleared or
    // reset only after that, so it never outlives its string.
    const std::string &rows = m_sharedRows ? *m_sharedRows : m_rowsText;
    std::string out;
    // The extra 32 bytes cover the fixed punctuation appended below, which is 24 characters.
    out.reserve(m_columns.size() + rows.size() + 32);
    out.append("{\"columns\":[");
    out.append(m_columns);
    out.append("],\"rows\":[");
    out.append(rows);
    out.append("]}");
    m_columns.clear();
    m_rowsText.clear();
    m_rowsText.shrink_to_fit();
    // Drops only this writer's reference. Any other holder of the same text, such as a writer
    // given it through setSharedRows, keeps it.
    m_sharedRows.reset();
    return out;
}

} // namespace kervo::wire
