#pragma once

#include <QString>

namespace kervo {

// The name a document is saved under, reduced alike by the server (the name it sends) and the
// client (the name it writes): the last part of a path with either separator, characters Windows
// refuses in a file name ("<>:"|?*" and control characters) as "_", no blank or dot at the end
// nor blank at the start, a device name Windows reserves (CON, PRN, AUX, NUL, COM1-9, LPT1-9)
// prefixed with "_", at most 200 characters; "belge" when nothing is left.
QString duzDosyaAdi(const QString &adi);

} // namespace kervo
