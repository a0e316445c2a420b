#pragma once

#include <string_view>
#include <vector>

namespace kervo {

// Kinds of parameters and results of remote methods.
enum class ParamKind {
    None, // no result
    Int32,
    Int64,
    Double,
    Boolean,
    String,
    Object,     // a transfer object (or null)
    ObjectList, // an owning list of transfer objects
    Callback,   // a call back into the client; this transport does not carry it
    Table,
    Stream,
    JsonArray,
};

const char *paramKindName(ParamKind kind);

struct ParamDef
{
    const char *name;
    ParamKind kind;
    bool out;              // an out-parameter: sent as null, answered in the result array
    const char *className; // class of an object parameter; empty for "any class"
};

struct MethodDef
{
    int number; // 1-based place in the catalogue
    const char *name;
    std::vector<ParamDef> params; // in wire (ordinal) order, out-parameters included
    ParamKind result;
    const char *resultClass; // class of an object or object-list result
    bool calledByClient;     // some screen of the client calls it

    int ordinalOfResult() const { return int(params.size()); }
    int inputCount() const;
    int outputCount() const; // out-parameters
};

// The remote methods of TServerMethods1, in catalogue order. Client and server share it, so the
// wire contract is written down once.
const std::vector<MethodDef> &methodCatalogue();
// The method of that name (case-sensitive), or nullptr.
const MethodDef *findMethod(std::string_view name);

inline constexpr const char *kServerClass = "TServerMethods1";

} // namespace kervo
