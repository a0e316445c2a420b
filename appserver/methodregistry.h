#pragma once

#include "wire/methodcatalogue.h"
#include "wire/transferobject.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kervo::appserver {

class Database;

// Thrown by a method to answer an error (HTTP 500) with an exception class name and a message.
class MethodError : public std::runtime_error
{
public:
    MethodError(std::string className, const std::string &message)
        : std::runtime_error(message), m_className(std::move(className))
    {
    }
    const std::string &className() const { return m_className; }

private:
    std::string m_className;
};

// The parameters of one call, already checked against the catalogue (count and kinds).
// Ordinals count every declared parameter from 0, out-parameters included.
class CallArgs
{
public:
    CallArgs(const MethodDef &method, const nlohmann::ordered_json &params);
    const MethodDef &method() const { return m_method; }
    qint32 int32(int ordinal) const;
    double number(int ordinal) const;
    bool boolean(int ordinal) const;
    QString string(int ordinal) const;
    const nlohmann::ordered_json &raw(int ordinal) const;
    // The object at that ordinal, or no object for null. Throws MethodError when the JSON
    // names another class.
    template<class T>
    std::unique_ptr<T> object(int ordinal) const
    {
        try {
            return wire::unmarshalAs<T>(raw(ordinal));
        } catch (const WireError &e) {
            throw MethodError("EJSONException", e.what());
        }
    }

private:
    const MethodDef &m_method;
    const nlohmann::ordered_json &m_params;
};

// Column types of a result table (the names on the wire: "int32", "double", ...).
enum class ColumnType { Int32, Int64, Double, Boolean, String, DateTime, Blob };

// A result table written straight to its JSON text as rows come, without a cell object per
// value: {"columns": [{"name": .., "type": ..}, ...], "rows": [[cell, ...], ...]}.
class TableWriter
{
public:
    TableWriter();
    void addColumn(std::string_view name, ColumnType type);
    int columnCount() const { return int(m_types.size()); }
    ColumnType columnType(int column) const { return m_types[size_t(column)]; }
    void beginRow();
    void addNull();
    void addInt(qint64 value);
    void addDouble(double value);   // not finite: written as null
    void addBool(bool value);
    void addString(std::string_view utf8);
    void addString(const QString &text);
    void addString(const char *utf8) { addString(std::string_view(utf8)); }
    // "YYYY-MM-DDTHH:MM:SS" local time; a date alone has time 00:00:00.
    void addDateTime(std::string_view isoText);
    void addBlob(std::string_view bytes);   // written as base64
    void endRow();
    int rowCount() const { return m_rows; }
    // The complete JSON text; the writer is spent afterwards.
    std::string finish();

private:
    void separator();
    std::vector<ColumnType> m_types;
    std::string m_columns;
    std::string m_rowsText;
    int m_rows = 0;
    int m_cell = 0;
};

// What a method answers.
struct CallResult
{
    std::vector<nlohmann::ordered_json> outs;   // out-parameters, in declaration order
    nlohmann::ordered_json value;               // scalar, object (wire::marshal) or JSON array result
    std::optional<TableWriter> table;   // table result
    std::optional<std::string> stream;  // stream result
};

using MethodHandler = std::function<void(const CallArgs &args, CallResult &result, Database &db)>;

// The business methods this server answers. A catalogue method without a handler answers 501.
class MethodRegistry
{
public:
    void add(std::string_view method, MethodHandler handler);
    const MethodHandler *find(std::string_view method) const;

private:
    std::unordered_map<std::string, MethodHandler> m_handlers;
};

// Registers the methods of every business area (each area's source file adds its own).
void registerAllMethods(MethodRegistry &registry);

} // namespace kervo::appserver
