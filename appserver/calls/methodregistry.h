#pragma once

#include "calls/accessrule.h"
#include "wire/kurallar.h"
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

// Who calls, as the endpoint made it out once for the request, before any handler runs.
struct Caller
{
    qint32 userNo = 0; // kullanicilar.SIRANO; 0 when nobody signed in
    QString userName;
    qint32 kind = 0;        // MUSTERITIPI: 0, 3, 4 dealer; 1, 2 salesperson
    qint32 customer = 0;    // a dealer's own customer (0 for a salesperson)
    qint32 salesperson = 0; // a salesperson's SATICINO (0 for a dealer)
    QString computerId;     // the computer the session was opened for (its sign-in's idsi)
    bool signedIn() const { return userNo != 0; }
    bool isSalesperson() const { return saticiHesabi(kind); }
};

// The name and password of a sign-in, as the call's "Authorization: Basic" header carries them.
struct Credentials
{
    QString name;
    QString password;
};

// What the endpoint knows of a request besides its parameters.
struct CallContext
{
    Caller caller;
    std::optional<Credentials> credentials;
    std::string address; // the client's source address, as the connection shows it
};

// The parameters of one call, already checked against the catalogue (count and kinds), and who
// makes it. Handlers read the parameters by the catalogue's names, written as the catalogue
// writes them (args.int32("carino")); a name the method does not have is a mistake in the handler
// and throws std::logic_error naming the method and its parameters.
class CallArgs
{
public:
    CallArgs(const MethodDef &method, const nlohmann::ordered_json &params,
             const CallContext &context = CallContext());
    const MethodDef &method() const { return m_method; }
    const Caller &caller() const { return m_context.caller; }
    const std::optional<Credentials> &credentials() const { return m_context.credentials; }
    const std::string &address() const { return m_context.address; }
    qint32 int32(std::string_view name) const;
    double number(std::string_view name) const;
    bool boolean(std::string_view name) const;
    QString string(std::string_view name) const; // an empty text for null
    const nlohmann::ordered_json &raw(std::string_view name) const;
    // By ordinal (every declared parameter from 0, out-parameters included), for code that
    // goes through all of them.
    const nlohmann::ordered_json &raw(int ordinal) const;
    // The object of that parameter, or no object for null. Throws MethodError when the JSON
    // names another class.
    template<class T> std::unique_ptr<T> object(std::string_view name) const
    {
        const nlohmann::ordered_json &value = raw(name);
        try {
            return wire::unmarshalAs<T>(value);
        } catch (const WireError &e) {
            throw MethodError("EJSONException", e.what());
        }
    }

    // Not by position: a bare number says nothing about which parameter a handler means.
    qint32 int32(int) const = delete;
    double number(int) const = delete;
    bool boolean(int) const = delete;
    QString string(int) const = delete;
    template<class T> std::unique_ptr<T> object(int) const = delete;

private:
    int ordinalOf(std::string_view name) const;
    const MethodDef &m_method;
    const nlohmann::ordered_json &m_params;
    CallContext m_context;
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
    std::optional<std::string> streamFile;    // stream result: the file at this path, in pieces
    std::string sessionToken;                 // a sign-in's new token (header X-Kervo-Session)
    QString auditNote; // what the record of a salesperson's change adds ("fiyat değişikliği")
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
    // The methods that have a handler, in no particular order.
    std::vector<std::string> handled() const;

    // Who may call the method: its rule in the catalogue of rules (accessrule.h), unless a test
    // whose handler stands in for the server's set another with setAccess. nullptr for a name
    // outside the catalogue.
    const AccessRule *access(std::string_view method) const;
    void setAccess(std::string_view method, AccessRule rule);

private:
    std::unordered_map<std::string, MethodHandler> m_handlers;
    std::unordered_map<std::string, AccessRule> m_access;
};

} // namespace kervo::appserver
