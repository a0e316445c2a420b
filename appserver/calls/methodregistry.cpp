/*
 * Reads one call's parameters for a handler, and keeps the server's handlers and access-rule
 * overrides by method name. CallArgs finds a parameter name's position in the method's declared
 * list and reads the JSON array at that position. It throws MethodError with an exception class
 * name when the value is of another kind. MethodRegistry holds one handler per catalogue method
 * and refuses names outside the catalogue. It answers access from its overrides before the
 * catalogue of rules.
 */
#include "calls/methodregistry.h"

#include <limits>

namespace kervo::appserver {

// --- CallArgs: the endpoint has checked count and kinds already, so a mismatch here is a bug in
// a handler (asking the wrong name or kind) and answers 500.

CallArgs::CallArgs(const MethodDef &method, const nlohmann::ordered_json &params,
                   const CallContext &context)
    : m_method(method)
    , m_params(params)
    , m_context(context)
{
}

int CallArgs::ordinalOf(std::string_view name) const
{
    // The names seen so far are gathered on the way, so by the throw the message lists every
    // declared parameter, or "yok" when the method has none.
    std::string known;
    for (size_t i = 0; i < m_method.params.size(); ++i) {
        if (name == m_method.params[i].name)
            return int(i);
        known += (i ? ", " : "") + std::string(m_method.params[i].name);
    }
    throw std::logic_error(std::string(m_method.name) + " yönteminde \"" + std::string(name) +
                           "\" adlı parametre yok (parametreleri: " +
                           (known.empty() ? std::string("yok") : known) + ")");
}

const nlohmann::ordered_json &CallArgs::raw(std::string_view name) const
{
    return raw(ordinalOf(name));
}

const nlohmann::ordered_json &CallArgs::raw(int ordinal) const
{
    // The ordinal is checked against the JSON array actually sent, not against the declaration, so
    // a short array gives MethodError rather than a read past its end.
    if (ordinal < 0 || size_t(ordinal) >= m_params.size())
        throw MethodError("EArgumentOutOfRangeException",
                          "Parametre sırası geçersiz: " + std::to_string(ordinal));
    return m_params[size_t(ordinal)];
}

namespace {

[[noreturn]] void wrongKind(std::string_view name, const char *expected)
{
    throw MethodError("EInvalidCast", "Parametre " + std::string(name) + " " + expected + " değil");
}

} // namespace

qint32 CallArgs::int32(std::string_view name) const
{
    const nlohmann::ordered_json &v = raw(name);
    if (v.is_number_integer()) {
        // An unsigned value is capped at INT64_MAX before conversion so it cannot wrap to a
        // negative number; the range test then refuses it, e.g. 3000000000 fails the qint32 test
        // and answers EInvalidCast. A float such as 5.0 is not an integer here and is refused too.
        const qint64 n = v.is_number_unsigned()
                             ? qint64(std::min<quint64>(v.get<quint64>(), quint64(INT64_MAX)))
                             : v.get<qint64>();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return qint32(n);
    }
    wrongKind(name, "tamsayı");
}

double CallArgs::number(std::string_view name) const
{
    const nlohmann::ordered_json &v = raw(name);
    // Integers pass as well as floats; both are read as double.
    if (!v.is_number())
        wrongKind(name, "sayı");
    return v.get<double>();
}

bool CallArgs::boolean(std::string_view name) const
{
    const nlohmann::ordered_json &v = raw(name);
    if (!v.is_boolean())
        wrongKind(name, "true/false");
    return v.get<bool>();
}

QString CallArgs::string(std::string_view name) const
{
    const nlohmann::ordered_json &v = raw(name);
    // Null reads as an empty text; any other non-string is refused.
    if (v.is_null())
        return QString();
    if (!v.is_string())
        wrongKind(name, "metin");
    const std::string &s = v.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// --- MethodRegistry

void MethodRegistry::add(std::string_view method, MethodHandler handler)
{
    if (!findMethod(method))
        throw std::logic_error("Yöntem kataloğunda \"" + std::string(method) +
                               "\" adlı yöntem yok");
    // emplace leaves an existing entry alone, so a second add for the same method throws instead
    // of overwriting it.
    if (!m_handlers.emplace(std::string(method), std::move(handler)).second)
        throw std::logic_error(std::string(method) +
                               " yönteminin işleyicisi zaten var; yerine başkasını koymak için "
                               "replace kullanılır");
}

void MethodRegistry::replace(std::string_view method, MethodHandler handler)
{
    const auto it = m_handlers.find(std::string(method));
    if (it == m_handlers.end())
        throw std::logic_error(std::string(method) +
                               " yönteminin yerine konacak bir işleyicisi yok");
    it->second = std::move(handler);
}

const MethodHandler *MethodRegistry::find(std::string_view method) const
{
    const auto it = m_handlers.find(std::string(method));
    return it == m_handlers.end() ? nullptr : &it->second;
}

std::vector<std::string> MethodRegistry::handled() const
{
    std::vector<std::string> names;
    names.reserve(m_handlers.size());
    for (const auto &[name, handler] : m_handlers)
        names.push_back(name);
    return names;
}

const AccessRule *MethodRegistry::access(std::string_view method) const
{
    // Overrides from setAccess come first; the empty check skips building a std::string key in the
    // usual case, when there are none.
    if (!m_access.empty()) {
        const auto it = m_access.find(std::string(method));
        if (it != m_access.end())
            return &it->second;
    }
    return accessRule(method);
}

void MethodRegistry::setAccess(std::string_view method, AccessRule rule)
{
    if (!findMethod(method))
        throw std::logic_error("Yöntem kataloğunda \"" + std::string(method) +
                               "\" adlı yöntem yok");
    // insert_or_assign lets a later setAccess replace an earlier override for the same method.
    m_access.insert_or_assign(std::string(method), std::move(rule));
}

} // namespace kervo::appserver
