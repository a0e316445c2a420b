#pragma once

#include "wire/base64.h"
#include "wire/columntype.h"
#include "wire/wiredatetime.h"

#include <simdjson.h>

#include <string>
#include <string_view>
#include <vector>

namespace kervo::wire {

// Reading result tables {"columns": [{"name", "type"}, ...], "rows": [[cell, ...], ...]}: the
// reader checks the shape and hands what it finds to a sink, a class with these members (called
// in this order; a template parameter, so that each call compiles to the sink's own code):
//
//     void columns(const std::vector<TableColumn> &columns);  // once, before any row
//     void reserveRows(size_t rows);
//     void beginRow();
//     void null();                        // an empty cell of any column
//     void integer(qint64 value);         // int32 and int64 columns
//     void real(double value);            // double
//     void boolean(bool value);           // boolean
//     void text(std::string_view utf8);   // string
//     void dateTime(qint64 naiveMsecs);   // datetime, see naiveMsecs()
//     void bytes(std::string_view raw);   // blob, decoded
//     void endRow();
//
// Every row gets exactly one cell call per column, in column order. Anything else raises
// WireError ("Sonuç tablosu okunamadı: ..."); the sink may have been given part of the table then.

struct TableColumn
{
    std::string_view name; // valid while the sink's columns() runs
    ColumnType type;
};

// Raises WireError about a malformed table.
[[noreturn]] void tableError(const std::string &what);
[[noreturn]] void tableError(simdjson::error_code error, const char *where);

// Parses JSON text with this thread's parser; the element lives until the thread parses again.
// The string's capacity may grow: the parser needs some spare bytes after the text.
simdjson::dom::element parseJson(std::string &json);

// Reads the table that element is.
template<class Sink> void readTable(simdjson::dom::element element, Sink &sink);

// Parses json and reads the table it is.
template<class Sink> void readTable(std::string &json, Sink &sink)
{
    readTable(parseJson(json), sink);
}

// Reads a call answer {"result": [v0, ..., vn]} whose element tableIndex is a result table (or
// null). The other elements come back as their JSON texts in others (the table's own place holds
// "null"). Answers false when the table was null.
template<class Sink>
bool readAnswerWithTable(std::string &answer, int tableIndex, Sink &sink,
                         std::vector<std::string> *others);

// --- template definitions

namespace detail {

template<class Sink>
void readRows(simdjson::dom::array rows, const std::vector<ColumnType> &types, Sink &sink)
{
    namespace dom = simdjson::dom;
    const size_t columnCount = types.size();
    sink.reserveRows(rows.size());
    std::string blob;
    for (dom::element rowElement : rows) {
        dom::array row;
        if (auto e = rowElement.get_array().get(row))
            tableError(e, "satır");
        sink.beginRow();
        size_t column = 0;
        for (dom::element cell : row) {
            if (column >= columnCount)
                tableError("satırda sütundan fazla hücre");
            if (cell.is_null()) {
                sink.null();
                ++column;
                continue;
            }
            switch (types[column]) {
            case ColumnType::Int32:
            case ColumnType::Int64: {
                int64_t v;
                if (auto e = cell.get_int64().get(v))
                    tableError(e, "tamsayı hücre");
                sink.integer(v);
                break;
            }
            case ColumnType::Double: {
                double v;
                if (auto e = cell.get_double().get(v))
                    tableError(e, "sayı hücre");
                sink.real(v);
                break;
            }
            case ColumnType::Boolean: {
                bool v;
                if (auto e = cell.get_bool().get(v))
                    tableError(e, "true/false hücre");
                sink.boolean(v);
                break;
            }
            case ColumnType::String: {
                std::string_view v;
                if (auto e = cell.get_string().get(v))
                    tableError(e, "metin hücre");
                sink.text(v);
                break;
            }
            case ColumnType::DateTime: {
                std::string_view v;
                if (auto e = cell.get_string().get(v))
                    tableError(e, "tarih hücre");
                WireDateTime moment;
                if (!parseDateTime(v, &moment))
                    tableError("tarih biçimi hatalı: \"" + std::string(v.substr(0, 40)) + "\"");
                sink.dateTime(naiveMsecs(moment));
                break;
            }
            case ColumnType::Blob: {
                std::string_view v;
                if (auto e = cell.get_string().get(v))
                    tableError(e, "blob hücre");
                blob.clear();
                if (!decodeBase64(v, blob))
                    tableError("base64 hatalı");
                sink.bytes(blob);
                break;
            }
            }
            ++column;
        }
        if (column != columnCount)
            tableError("satırda " + std::to_string(column) + " hücre var, " +
                       std::to_string(columnCount) + " bekleniyordu");
        sink.endRow();
    }
}

} // namespace detail

template<class Sink> void readTable(simdjson::dom::element element, Sink &sink)
{
    namespace dom = simdjson::dom;
    dom::object object;
    if (auto e = element.get_object().get(object))
        tableError(e, "tablo nesnesi");
    dom::array columnArray;
    if (auto e = object.at_key("columns").get_array().get(columnArray))
        tableError(e, "\"columns\"");
    dom::array rows;
    if (auto e = object.at_key("rows").get_array().get(rows))
        tableError(e, "\"rows\"");

    std::vector<TableColumn> columns;
    columns.reserve(columnArray.size());
    for (dom::element columnElement : columnArray) {
        dom::object column;
        if (auto e = columnElement.get_object().get(column))
            tableError(e, "sütun tanımı");
        std::string_view name;
        std::string_view typeName;
        if (auto e = column.at_key("name").get_string().get(name))
            tableError(e, "sütun adı");
        if (auto e = column.at_key("type").get_string().get(typeName))
            tableError(e, "sütun türü");
        TableColumn c{name, ColumnType::String};
        if (!columnTypeFromName(typeName, &c.type))
            tableError("bilinmeyen sütun türü \"" + std::string(typeName) + "\"");
        columns.push_back(c);
    }
    std::vector<ColumnType> types;
    types.reserve(columns.size());
    for (const TableColumn &c : columns)
        types.push_back(c.type);
    sink.columns(columns);
    detail::readRows(rows, types, sink);
}

template<class Sink>
bool readAnswerWithTable(std::string &answer, int tableIndex, Sink &sink,
                         std::vector<std::string> *others)
{
    namespace dom = simdjson::dom;
    dom::array result;
    if (auto e = parseJson(answer).at_key("result").get_array().get(result))
        tableError(e, "\"result\"");
    if (tableIndex < 0 || size_t(tableIndex) >= result.size())
        tableError("sonuç dizisi kısa");
    bool haveTable = false;
    int index = 0;
    for (dom::element element : result) {
        if (index == tableIndex) {
            if (!element.is_null()) {
                readTable(element, sink);
                haveTable = true;
            }
            if (others)
                others->push_back("null");
        } else if (others) {
            others->push_back(simdjson::minify(element));
        }
        ++index;
    }
    return haveTable;
}

} // namespace kervo::wire
