#pragma once

#include "wire/kurallar.h"

#include <QString>

namespace kervo {

// Removes leading and trailing blanks and control characters (every character up to U+0020),
// the trimming every screen applies to typed texts.
QString kirp(const QString &text);

// The upper case of typed texts is buyukHarf of the shared rules.

} // namespace kervo
