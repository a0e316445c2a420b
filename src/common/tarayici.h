#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace kervo {

// Places where Chrome or Chromium is installed on this kind of system, in the order they are
// tried: on Windows the registry's "App Paths" entry, then the Program Files folders and the
// user's own installation; elsewhere system packages, then Snap and Flatpak exports.
QStringList chromeAdaylari();

// Full path of an installed Chrome or Chromium browser, or empty text.
QString ChromeYolu();

// Opens a file (a report, a document) or a web page with the program the system has for it. When
// there is none, or it cannot be started, the user is told so in a warning naming the file or
// the address; answers whether it opened.
bool DisaridaAc(const QUrl &adres);

// Major version of the browser engine built into the program (its Chromium release), 0 when the
// program is built without one. The card payment page shows inside the program only from 110 on.
int IESurumu();

} // namespace kervo
