#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace kervo::appserver {

// The server's clock and the dates of calls, in the forms the database keeps them
// ("YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS", local time) and the forms the wire carries them (OLE
// Automation dates as doubles, see oleDateToIso).

// The server's clock: the local time now, or what a clock set with setServerClock answers (tests
// of expiries and waiting times, which then need not wait).
QDateTime serverNow();
// Replaces the clock (an empty function: the system's again). Set it before serving.
void setServerClock(std::function<QDateTime()> clock);

// A moment as the database keeps it: "YYYY-MM-DDTHH:MM:SS".
QString isoMoment(const QDateTime &moment);

// Now, to the second: "YYYY-MM-DDTHH:MM:SS".
QString nowIso();

// The day of an OLE date parameter, "YYYY-MM-DD" (statement and report rows are compared by
// their day). Throws MethodError (EConvertError) for a number that is no date.
QString dayOfOleDate(double oleDate);

// A stored date or moment as an OLE date; 0 for a text that is none.
double oleDateOrZero(const QString &iso);

} // namespace kervo::appserver
