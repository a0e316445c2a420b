/*
 * Reads the typed parameters of one call and keeps the table of method handlers. Each CallArgs
 * accessor fetches a parameter by ordinal through raw and checks its JSON kind. A wrong ordinal or
 * kind throws MethodError, which carries an exception class name and a message. MethodRegistry
 * maps method names to handlers: add accepts only names that findMethod knows and refuses a second
 * handler for a name, replace swaps an existing handler, and find looks one up. Registration
 * mistakes throw std::logic_error rather than MethodError, so they surface as programming errors
 * and never as call answers.
 */
#include "methodregistry.h"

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
    // The negative test runs first, so a negative ordinal is refused here rather than being cast
    // to size_t and seen as a huge index.
    if (ordinal < 0 || size_t(ordinal) >= m_params.size())
        throw MethodError("EArgumentOutOfRangeException",
                          "Parametre sırası geçersiz: " + std::to_string(ordinal));
    return m_params[size_t(ordinal)];
}

qint32 CallArgs::int32(int ordinal) const
{
    const nlohmann::ordered_json &v = raw(ordinal);
    // A JSON float such as 3.0 is not is_number_integer, so it is refused even when its value is
    // whole.
    if (v.is_number_integer()) {
        // Unsigned values above INT64_MAX are clamped to INT64_MAX instead of wrapping to a
        // negative number, so they fail the range check below. For example, 18446744073709551615
        // becomes INT64_MAX and is refused.
        const qint64 n = v.is_number_unsigned()
                             ? qint64(std::min<quint64>(v.get<quint64>(), quint64(INT64_MAX)))
                             : v.get<qint64>();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return qint32(n);
    }
    // A non-integer and an integer outside the qint32 range both end here with the same
    // EInvalidCast.
    throw MethodError("EInvalidCast", "Parametre " + std::to_string(ordinal) + " tamsayı değil");
}

double CallArgs::number(int ordinal) const
{
    const nlohmann::ordered_json &v = raw(ordinal);
    if (!v.is_number())
        throw MethodError("EInvalidCast", "Parametre " + std::to_string(ordinal) + " sayı değil");
    // Integers pass is_number too and are converted to double, so number(ordinal) accepts 5 as
    // well as 5.5.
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
    // A JSON null becomes a null QString instead of an error, so handlers treat a missing text as
    // empty.
    if (v.is_null())
        return QString();
    if (!v.is_string())
        throw MethodError("EInvalidCast", "Parametre " + std::to_string(ordinal) + " metin değil");
    const std::string &s = v.get_ref<const std::string &>();
    // The explicit length keeps any embedded NUL bytes, and the bytes are decoded as UTF-8.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// --- MethodRegistry

void MethodRegistry::add(std::string_view method, MethodHandler handler)
{
    // Only names in the method catalogue can get a handler, so a misspelt name fails when handlers
    // are registered, not when the method is called.
    if (!findMethod(method))
        throw std::logic_error("Yöntem kataloğunda \"" + std::string(method) +
                               "\" adlı yöntem yok");
    // emplace never overwrites, so .second is false for a duplicate; replace is the only path that
    // changes an existing handler.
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
    // The handler is assigned in place, so a pointer returned earlier by find now refers to the
    // new handler.
    it->second = std::move(handler);
}

const MethodHandler *MethodRegistry::find(std::string_view method) const
{
    const auto it = m_handlers.find(std::string(method));
    // A null result means the method has no handler; the caller decides what that answers.
    return it == m_handlers.end() ? nullptr : &it->second;
}

} // namespace kervo::appserver
