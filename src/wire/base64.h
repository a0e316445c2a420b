#pragma once

#include <string>
#include <string_view>

namespace kervo::wire {

// Base64 with the standard alphabet, as blob cells of result tables travel.

// Appends the bytes' base64 text, padded with '='.
void appendBase64(std::string &out, std::string_view bytes);
// Appends the bytes of a base64 text (padding optional) to out; false when it is malformed.
bool decodeBase64(std::string_view text, std::string &out);

} // namespace kervo::wire
