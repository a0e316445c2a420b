#include "methodregistry.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace kervo::appserver {

// --- CallArgs: the endpoint has checked count and kinds already, so a mismatch here is a bug in
// a handler (asking the wrong ordinal or kind) and answers 500.

CallArgs::CallArgs(const MethodDef &method, const nlohmann::ordered_json &params)
    : m_method(method)
    , m_params(params)
{
}

const nlohmann::ordered_json &CallArgs::raw(int ordinal) const
{
    if (ordinal < 0 || size_t(ordinal) >= m_params.size())
        throw MethodError("EArgumentOutOfRangeException",
                          "Parametre sırası geçersiz: " + std::to_string(ordinal));
    return m_params[size_t(ordinal)];
}

qint32 CallArgs::int32(int ordinal) const
{
    const nlohmann::ordered_json &v = raw(ordinal);
    if (v.is_number_integer()) {
        const qint64 n = v.is_number_unsigned()
                             ? qint64(std::min<quint64>(v.get<quint64>(), quint64(INT64_MAX)))
                             : v.get<qint64>();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return qint32(n);
    }
    throw MethodError("EInvalidCast", "Parametre " + std::to_string(ordinal) + " tamsayı değil");
}

double CallArgs::number(int ordinal) const
{
    const nlohmann::ordered_json &v = raw(ordinal);
    if (!v.is_number())
        throw MethodError("EInvalidCast", "Parametre " + std::to_string(ordinal) + " sayı değil");
    return v.get<double>();
}

bool CallArgs::boolean(int ordinal) const
{
    const nlohmann::ordered_json &v = raw(ordinal);
    if (!v.is_boolean())
        throw MethodError("EInvalidCast",
                          "Parametre " + std::to_string(ordinal) + " true/false değil");
    return v.get<bool>();
}

QString CallArgs::string(int ordinal) const
{
    const nlohmann::ordered_json &v = raw(ordinal);
    if (v.is_null())
        return QString();
    if (!v.is_string())
        throw MethodError("EInvalidCast", "Parametre " + std::to_string(ordinal) + " metin değil");
    const std::string &s = v.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// --- TableWriter

namespace {

const char *columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Int32:
        return "int32";
    case ColumnType::Int64:
        return "int64";
    case ColumnType::Double:
        return "double";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::String:
        return "string";
    case ColumnType::DateTime:
        return "datetime";
    case ColumnType::Blob:
        return "blob";
    }
    return "string";
}

// Appends s as a JSON string. Bytes that are not valid UTF-8 would make the whole answer
// unreadable for the client, so such text is repaired (U+FFFD) first.
void appendJsonString(std::string &out, std::string_view s)
{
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
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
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
    out.append(s.data() + plainFrom, s.size() - plainFrom);
    out.push_back('"');
}

bool isDigits(std::string_view s, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

} // namespace

TableWriter::TableWriter()
{
    m_rowsText.reserve(4096);
}

void TableWriter::addColumn(std::string_view name, ColumnType type)
{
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
    if (m_rows > 0)
        m_rowsText.push_back(',');
    m_rowsText.push_back('[');
    m_cell = 0;
}

void TableWriter::separator()
{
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
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_rowsText.append(buf, size_t(r.ptr - buf));
}

void TableWriter::addDouble(double value)
{
    separator();
    if (!std::isfinite(value)) {
        m_rowsText.append("null");
        return;
    }
    char buf[40];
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
    addString(std::string_view(text.toStdString()));
}

void TableWriter::addDateTime(std::string_view iso)
{
    // Accepts "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" and SQLite's "YYYY-MM-DD HH:MM:SS[.fff]";
    // anything else is no date and goes out empty.
    const bool date = iso.size() >= 10 && isDigits(iso, 0, 4) && iso[4] == '-' &&
                      isDigits(iso, 5, 2) && iso[7] == '-' && isDigits(iso, 8, 2);
    const bool time = date && iso.size() >= 19 && (iso[10] == 'T' || iso[10] == ' ') &&
                      isDigits(iso, 11, 2) && iso[13] == ':' && isDigits(iso, 14, 2) &&
                      iso[16] == ':' && isDigits(iso, 17, 2);
    separator();
    if (!date) {
        m_rowsText.append("null");
        return;
    }
    m_rowsText.push_back('"');
    m_rowsText.append(iso.substr(0, 10));
    if (time) {
        m_rowsText.push_back('T');
        m_rowsText.append(iso.substr(11, 8));
    } else {
        m_rowsText.append("T00:00:00");
    }
    m_rowsText.push_back('"');
}

void TableWriter::addBlob(std::string_view bytes)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    separator();
    m_rowsText.push_back('"');
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8) | p[i + 2];
        const char out[4] = {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63],
                             alphabet[(v >> 6) & 63], alphabet[v & 63]};
        m_rowsText.append(out, 4);
    }
    if (n - i == 1) {
        const unsigned v = unsigned(p[i]) << 16;
        const char out[4] = {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], '=', '='};
        m_rowsText.append(out, 4);
    } else if (n - i == 2) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8);
        const char out[4] = {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63],
                             alphabet[(v >> 6) & 63], '='};
        m_rowsText.append(out, 4);
    }
    m_rowsText.push_back('"');
}

void TableWriter::endRow()
{
    if (m_cell != columnCount())
        throw std::logic_error("TableWriter: satırda " + std::to_string(m_cell) + " hücre var, " +
                               std::to_string(columnCount()) + " bekleniyordu");
    m_rowsText.push_back(']');
    ++m_rows;
    m_cell = 0;
}

std::string TableWriter::finish()
{
    std::string out;
    out.reserve(m_columns.size() + m_rowsText.size() + 32);
    out.append("{\"columns\":[");
    out.append(m_columns);
    out.append("],\"rows\":[");
    out.append(m_rowsText);
    out.append("]}");
    m_columns.clear();
    m_rowsText.clear();
    m_rowsText.shrink_to_fit();
    return out;
}

// --- MethodRegistry

void MethodRegistry::add(std::string_view method, MethodHandler handler)
{
    m_handlers[std::string(method)] = std::move(handler);
}

const MethodHandler *MethodRegistry::find(std::string_view method) const
{
    const auto it = m_handlers.find(std::string(method));
    return it == m_handlers.end() ? nullptr : &it->second;
}

} // namespace kervo::appserver
