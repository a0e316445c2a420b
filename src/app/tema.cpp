/*
 * Picks a theme from the calendar date and reads that theme's style sheet from the resources,
 * passing the text through artworkStyleSheet before returning it.
 */
#include "app/tema.h"

#include "platform/widgets/artwork.h"

#include <QFile>

namespace kervo {

Tema temaSec(const QDate &bugun)
{
    const int month = bugun.month();
    const int day = bugun.day();
    // Example: 31 December and 3 January give Kis; 25 December and 6 January give Standart.
    if ((month == 12 && day >= 26) || (month == 1 && day <= 5))
        return Tema::Kis;
    return Tema::Standart;
}

QString temaKaynagi(Tema tema)
{
    return tema == Tema::Kis ? QStringLiteral(":/themes/winter.qss")
                             : QStringLiteral(":/themes/standard.qss");
}

QString temaStilleri(Tema tema)
{
    QFile file(temaKaynagi(tema));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return artworkStyleSheet(QString::fromUtf8(file.readAll()));
}

} // namespace kervo
