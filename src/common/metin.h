#pragma once

#include <QString>

namespace kervo {

// Removes leading and trailing blanks and control characters (every character up to U+0020),
// the trimming every screen applies to typed texts.
QString kirp(const QString &text);

// Turns every letter to upper case with the Turkish letter pairs (i -> İ, ı -> I), one character
// for one character so that a cursor position stays valid.
QString turkceBuyukHarf(const QString &text);
QChar turkceBuyukHarf(QChar c);

} // namespace kervo
