#pragma once

#include "wire/kurallar.h"

#include <QLocale>

namespace kervo {

// Rounds a money value to two decimals, half away from zero (0.125 -> 0.13, -0.125 -> -0.13):
// the money rounding the application server applies too (roundMoney). The number settings do
// not change the result; the parameter stays for the callers that pass them.
double IkiHaneYuvarla(double value, const QLocale &locale = QLocale());

} // namespace kervo
