#pragma once

#include <QString>

namespace kervo {

// Percent-encodes a complete URL for handing it to a browser: letters, digits, "-._~" and the
// URL's own separators (":/?&=" and ",;@!$'()*") stay; every other character, non-ASCII ones as
// their UTF-8 bytes, becomes %XX. "%", "+", "#" and blanks are encoded too, so that query values
// arrive unchanged.
QString URLKodla(const QString &url);

} // namespace kervo
