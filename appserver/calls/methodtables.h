#pragma once

#include "calls/accessrule.h"
#include "calls/inputlimits.h"
#include "wire/methodcatalogue.h"

#include <string>
#include <vector>

namespace kervo::appserver {

// The tables that say, by a method's name, what the server knows of it besides the catalogue.
struct MethodTables
{
    const std::vector<MethodDef> &catalogue;
    const AccessRuleTable &access;
    const InputBoundTable &bounds;
    std::vector<std::string> handled; // the methods a handler answers
};

// What does not fit between the tables, one line each, naming the method (and parameter): a
// catalogue line out of its place, a catalogue method without an access rule or without its line
// of input bounds, a rule, a bound or a handler for a name outside the catalogue, and a rule or a
// bound for a parameter the method does not take (or of another kind), and a described method
// after one of our own (MethodDef::ours: they follow the described ones). Empty when all fit.
std::vector<std::string> methodTableProblems(const MethodTables &tables);

} // namespace kervo::appserver
