#pragma once

#include "wire/methodcatalogue.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kervo::appserver {

// What a parameter's value may be. Texts are counted in characters (and words: runs of
// non-blanks); numbers must lie within [min, max].
struct InputBound
{
    const char *param;
    double min = 0;
    double max = 0;
    int maxChars = 0; // texts: 0 for the default
    int maxWords = 0; // texts: 0 for no limit
};

// The bounds of a method's in-parameters: the method's own ones from one table (inputlimits.cpp,
// beside the catalogue of access rules), the defaults for the rest (a text at most 1,000
// characters, a number within +-1e9). A method added to the catalogue needs a line there only
// when a parameter may go beyond the defaults or must stay within less.
// Empty when every value fits; else the refusal's message, naming the parameter and its bound.
std::string inputProblem(const MethodDef &method, const nlohmann::ordered_json &params);

// The bound that applies to a parameter of a method (the table's, else the default of its kind).
InputBound inputBound(const MethodDef &method, std::string_view param);

// Defaults.
inline constexpr int kDefaultMaxChars = 1000;
inline constexpr double kDefaultMaxMagnitude = 1e9;

} // namespace kervo::appserver
