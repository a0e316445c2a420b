/*
 * Forwards to the shared money rounding and ignores the locale argument.
 */
#include "common/yuvarla.h"

namespace kervo {

double IkiHaneYuvarla(double value, const QLocale &)
{
    return roundMoney(value);
}

} // namespace kervo
