// The folded form of an OE (original equipment) number, as stok_oe.OEARAMA keeps it and as a
// search compares it: capitals and digits only, so that "1K0 698 151 A", "1k0-698-151a" and
// "1K0698151A" are one number.

#pragma once

#include <string>
#include <string_view>

namespace kervo::appserver {

// UTF-8 in, A-Z and 0-9 out: letters in capitals without their marks (Turkish ı and İ are I, ş
// is S, ç C, ğ G, ö O, ü U, é E ...), digits kept, everything else (blanks, dots, dashes,
// slashes, letters of other alphabets) left out. Invalid UTF-8 is left out too.
std::string foldOeNumber(std::string_view text);

} // namespace kervo::appserver
