#pragma once

#include "wire/methodcatalogue.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kervo::appserver {

// A call's body as the method's parameters, or why it is refused.
struct DecodedCall
{
    int status = 0;        // 0 when the body fits; else 400
    std::string className; // of the refusal: EJSONException, EDSParameterCount,
                           // EDSParameterKind, EKervoGirdi
    std::string message;
    nlohmann::ordered_json params; // the "_parameters" array when it fits
};

// Reads {"_parameters": [...]} for the method: a JSON object of limited depth, as many
// parameters as the method declares, each of its kind (out-parameters null, objects of their
// class), and within its bounds (inputlimits.h). Never throws for any body.
DecodedCall decodeCall(const MethodDef &method, const std::string &body);

} // namespace kervo::appserver
