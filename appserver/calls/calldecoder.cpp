/*
 * Checks a call body against the method's declared parameters and turns it into the parameter
 * array or a refusal. decodeCall runs the checks in a fixed order: nesting depth, JSON syntax, the
 * "_parameters" array, its length, each value's kind, and last the bounds of inputlimits. The
 * first failing check ends the call with status 400, an exception class name and a bilingual
 * message, and the parameters reset to null. Depth is checked before parsing so that no over-deep
 * value is ever built.
 */
#include "calls/calldecoder.h"

#include "calls/inputlimits.h"
#include "wire/transferobject.h"

#include <QtGlobal>

#include <limits>
#include <memory>

namespace kervo::appserver {

namespace {

constexpr int kMaxJsonDepth = 64;

// nlohmann's parser copes with any depth, but destroying and walking absurdly deep values
// recurses; a request never needs more than a few levels.
bool depthWithin(const std::string &body, int limit)
{
    // Only brackets outside strings count; a backslash skips the next character so an escaped
    // quote does not end the string. Unbalanced closers only lower the count and are left to the
    // parser. With limit 64, a 65th nested opener fails at once.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

bool isInt32(const nlohmann::ordered_json &v)
{
    // Unsigned values need only the upper check. A number written with a fraction or exponent,
    // such as 1.0, is stored as a float and refused.
    if (v.is_number_unsigned())
        return v.get<quint64>() <= quint64(std::numeric_limits<qint32>::max());
    if (v.is_number_integer()) {
        const qint64 n = v.get<qint64>();
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    }
    return false;
}

// Checks one in-parameter against its declared kind; empty answer when it fits.
std::string kindProblem(const ParamDef &p, const nlohmann::ordered_json &v)
{
    switch (p.kind) {
    case ParamKind::Int32:
        return isInt32(v) ? std::string() : "32 bitlik tamsayı bekleniyordu";
    case ParamKind::Int64:
        // Int64 takes any integer value; Double takes integers as well as floats.
        return v.is_number_integer() ? std::string() : "tamsayı bekleniyordu";
    case ParamKind::Double:
        return v.is_number() ? std::string() : "sayı bekleniyordu";
    case ParamKind::Boolean:
        return v.is_boolean() ? std::string() : "true/false bekleniyordu";
    case ParamKind::String:
        return v.is_string() ? std::string() : "metin bekleniyordu";
    case ParamKind::Object:
    case ParamKind::ObjectList: {
        // A null object parameter is accepted; any other value must unmarshal, and a throwing
        // unmarshal's message becomes the problem.
        if (v.is_null())
            return {};
        try {
            const std::unique_ptr<TransferObject> o = wire::unmarshal(v);
            // The class is compared only when the parameter declares a non-empty class name.
            if (p.className && *p.className && std::string(o->className()) != p.className)
                return std::string(p.className) + " nesnesi bekleniyordu, gelen " + o->typeName();
            return {};
        } catch (const std::exception &e) {
            return e.what();
        }
    }
    case ParamKind::JsonArray:
        return v.is_array() ? std::string() : "dizi bekleniyordu";
    case ParamKind::Callback:
    case ParamKind::Table:
    case ParamKind::Stream:
    case ParamKind::None:
        return "bu tür parametre taşınmıyor";
    }
    return "bilinmeyen tür";
}

} // namespace

DecodedCall decodeCall(const MethodDef &method, const std::string &body)
{
    DecodedCall out;
    // Returns a copy of out, so every refusal leaves params null and never a partly read array.
    auto refuse = [&out](const char *className, std::string message) {
        out.status = 400;
        out.className = className;
        out.message = std::move(message);
        out.params = nlohmann::ordered_json();
        return out;
    };
    if (!depthWithin(body, kMaxJsonDepth))
        return refuse("EJSONException", "İstek gövdesi çok derin / body nested too deeply");
    // Parsing with exceptions off yields a discarded value for bad JSON, which keeps decodeCall
    // from throwing.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return refuse("EJSONException",
                      "İstek gövdesi geçerli bir JSON nesnesi değil / body is not a JSON object");
    const auto paramsIt = parsed.find("_parameters");
    if (paramsIt == parsed.end() || !paramsIt->is_array())
        return refuse("EJSONException",
                      "\"_parameters\" dizisi yok / missing \"_parameters\" array");
    out.params = std::move(*paramsIt);
    const nlohmann::ordered_json &params = out.params;
    // The count includes out-parameters, which the client must send as null.
    if (params.size() != method.params.size())
        return refuse("EDSParameterCount",
                      std::string(method.name) + " " + std::to_string(method.params.size()) +
                          " parametre bekliyor, " + std::to_string(params.size()) +
                          " geldi / wrong number of parameters");
    for (size_t i = 0; i < method.params.size(); ++i) {
        const ParamDef &p = method.params[i];
        const nlohmann::ordered_json &v = params[i];
        std::string problem;
        if (p.out)
            problem = v.is_null() ? std::string() : "çıkış parametresi null olmalı";
        else
            problem = kindProblem(p, v);
        if (!problem.empty())
            return refuse("EDSParameterKind", "Parametre " + std::to_string(i) + " (" + p.name +
                                                  ", " + paramKindName(p.kind) + "): " + problem);
    }
    // Bounds run after the kind checks, so inputProblem only sees values of the declared kind.
    if (std::string problem = inputProblem(method, params); !problem.empty())
        return refuse("EKervoGirdi", std::move(problem));
    return out;
}

} // namespace kervo::appserver
