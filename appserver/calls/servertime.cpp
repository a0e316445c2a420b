#include "calls/servertime.h"

#include "calls/methodregistry.h"
#include "calls/serverutil.h"

#include <QDateTime>

#include <cmath>
#include <mutex>

namespace kervo::appserver {

namespace {

std::mutex g_clockMutex;
std::function<QDateTime()> g_clock;

} // namespace

QDateTime serverNow()
{
    {
        std::lock_guard lock(g_clockMutex);
        if (g_clock)
            return g_clock();
    }
    // The local time takes a while to work out and the server keeps moments to the second: once a
    // second per thread is enough.
    thread_local qint64 second = -1;
    thread_local QDateTime moment;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        moment = QDateTime::fromSecsSinceEpoch(now);
    }
    return moment;
}

void setServerClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

QString isoMoment(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString nowIso()
{
    return isoMoment(serverNow());
}

QString dayOfOleDate(double oleDate)
{
    const QString iso = oleDateToIso(oleDate);
    if (iso.isEmpty())
        throw MethodError("EConvertError", "Geçersiz tarih");
    return iso.left(10);
}

double oleDateOrZero(const QString &iso)
{
    return isoToOleDate(iso).value_or(0.0);
}

} // namespace kervo::appserver
