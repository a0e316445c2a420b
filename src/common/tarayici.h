#pragma once

#include <QString>
#include <QStringList>

namespace kervo {

// Places where Chrome or Chromium is installed on this kind of system, in the order they are
// tried (system packages, then Snap and Flatpak exports).
QStringList chromeAdaylari();

// Full path of an installed Chrome or Chromium browser, or empty text.
QString ChromeYolu();

// Major version of the browser engine built into the program (its Chromium release), 0 when the
// program is built without one. The card payment page shows inside the program only from 110 on.
int IESurumu();

} // namespace kervo
