#pragma once

#include "wire/methodcatalogue.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    int maxLines = 0; // texts of lines: 0 for no limit
};

// The most lines a quick-order list may send in one call.
inline constexpr int kQuickOrderLines = 1000;

// The bounds of a method's in-parameters: the method's own ones from one table (inputlimits.cpp,
// beside the catalogue of access rules), the defaults for the rest (a text at most 1,000
// characters, a number within +-1e9). Every method of the catalogue has its line there, empty
// when the defaults serve: a method added to the catalogue is weighed once (methodtables.h
// checks that none is left out).
using InputBoundTable = std::unordered_map<std::string_view, std::vector<InputBound>>;
const InputBoundTable &inputBoundTable();

// Empty when every value fits; else the refusal's message, naming the parameter and its bound.
std::string inputProblem(const MethodDef &method, const nlohmann::ordered_json &params);

// The bound that applies to a parameter of a method (the table's, else the default of its kind).
InputBound inputBound(const MethodDef &method, std::string_view param);

// Defaults.
inline constexpr int kDefaultMaxChars = 1000;
inline constexpr double kDefaultMaxMagnitude = 1e9;

} // namespace kervo::appserver
