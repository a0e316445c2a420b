/*
 * Derives the program's folders from the system's known folders: the roaming one gains the program
 * subfolder and is created, and the local one only loses its trailing separators.
 */
#include "common/klasorler.h"

#include "platform/system/systemservices.h"

#include <QDir>

namespace kervo {

QString ProgramKlasoru()
{
    const QString roaming = SystemServices::instance().knownFolder(KnownFolder::RoamingAppData);
    const QString path =
        roaming.isEmpty() ? kProgramKlasorAdi : roaming + QLatin1Char('/') + kProgramKlasorAdi;
    QDir().mkpath(path);
    return path;
}

QString YerelVeriKlasoru()
{
    QString path = SystemServices::instance().knownFolder(KnownFolder::LocalAppData);
    // The size check keeps a bare "/" intact.
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

} // namespace kervo
