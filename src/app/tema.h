#pragma once

#include <QDate>
#include <QString>

namespace kervo {

// Visual theme of the program: winter around the turn of the year, otherwise the standard blue.
enum class Tema { Standart, Kis };

// Winter from 26 December to 5 January, both included; only month and day count.
Tema temaSec(const QDate &bugun);

// Resource path of a theme's style sheet (":/themes/standard.qss", ":/themes/winter.qss").
QString temaKaynagi(Tema tema);

// The style sheet of a theme; empty text when it cannot be read.
QString temaStilleri(Tema tema);

} // namespace kervo
