#pragma once

#include "platform/table/localtable.h"

namespace kervo {

class LocalTable;

// Display format of money values: thousands grouped, two decimals, a leading zero below one.
inline const QString kParaBicimi = kMoneyFormat;

// Sets the money display format on every floating-point column of the table; integer, text and
// date columns are left alone.
void ParaBicimle(LocalTable &table);

} // namespace kervo
