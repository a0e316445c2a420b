#pragma once

#include "wire/methodcatalogue.h"
#include "wire/tablewriter.h"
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
        : std::runtime_error(message)
        , m_className(std::move(className))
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
    template<class T> std::unique_ptr<T> object(int ordinal) const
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

// Result tables are written with the wire format's writer.
using wire::ColumnType;
using wire::TableWriter;

// What a method answers.
struct CallResult
{
    std::vector<nlohmann::ordered_json> outs; // out-parameters, in declaration order
    nlohmann::ordered_json value;             // scalar, object (wire::marshal) or JSON array result
    std::optional<TableWriter> table;         // table result
    std::optional<std::string> stream;        // stream result
};

using MethodHandler = std::function<void(const CallArgs &args, CallResult &result, Database &db)>;

// The business methods this server answers. A catalogue method without a handler answers 501.
class MethodRegistry
{
public:
    // The handler of a method of the catalogue (methodcatalogue.h). Throws std::logic_error for a
    // name the catalogue does not have and for a method that has a handler already.
    void add(std::string_view method, MethodHandler handler);
    // Puts handler in the place of the method's present one (a test watching or changing what a
    // method does). Throws std::logic_error when the method has no handler.
    void replace(std::string_view method, MethodHandler handler);
    const MethodHandler *find(std::string_view method) const;

private:
    std::unordered_map<std::string, MethodHandler> m_handlers;
};

// Registers the methods of every business area (each area's source file adds its own).
void registerAllMethods(MethodRegistry &registry);

} // namespace kervo::appserver
