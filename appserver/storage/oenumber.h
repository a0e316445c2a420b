#pragma once

#include <string>
#include <string_view>

namespace kervo::appserver {

// An OE (original equipment) number as it is compared and stored in stok_oe.OEARAMA: capitals
// and digits only. The number is UTF-8; Latin letters turn upper case, the Turkish ones lose
// their marks (İ and ı are I, Ç C, Ğ G, Ö O, Ş S, Ü U), and everything else (blanks, dots,
// dashes, slashes, other letters) is left out: "1K0 615 301-AA" and "1k0615301aa" are one number.
std::string foldOeNumber(std::string_view utf8);

} // namespace kervo::appserver
