#pragma once

#include <QLocale>

namespace kervo {

// Rounds a money value to two decimals, half away from zero (0.125 -> 0.13, -0.125 -> -0.13),
// by formatting it with "#,###,##.00" under the given number settings and reading it back. Used
// by every price and total computation; the locale defaults to the user's settings.
double IkiHaneYuvarla(double value, const QLocale &locale = QLocale());

} // namespace kervo
