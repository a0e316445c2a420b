/*
 * Time helpers: the local clock as an ISO timestamp to the second, the ISO day of an OLE date, and
 * an OLE date read from ISO text.
 */
#include "servertime.h"

#include "methodregistry.h"
#include "serverutil.h"

#include <QDateTime>

#include <cmath>

namespace kervo::appserver {

QString nowIso()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString dayOfOleDate(double oleDate)
{
    // NaN or infinity is rejected with a MethodError before any conversion.
    if (!std::isfinite(oleDate))
        throw MethodError("EConvertError", "Geçersiz tarih");
    return oleDateToIso(oleDate).left(10);
}

double oleDateOrZero(const QString &iso)
{
    // Text that does not parse yields 0.
    return isoToOleDate(iso).value_or(0.0);
}

} // namespace kervo::appserver
