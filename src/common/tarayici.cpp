/*
 * Finds an installed Chrome or Chromium by trying fixed candidate paths, opens addresses and files
 * through the system services with a warning when that fails, and reports the major version of the
 * built-in browser engine. The platform parts are chosen at compile time: Windows builds read the
 * registry helper and environment folders, and builds without the web engine report 0.
 */
#include "common/tarayici.h"

#include "common/mesajgoster.h"
#include "platform/system/systemservices.h"

#if defined(Q_OS_WIN)
#include "platform/system/win32services.h"
#include "platform/system/windowsformats.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#if defined(KERVO_HAVE_WEBENGINE)
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#endif

namespace kervo {

QStringList chromeAdaylari()
{
#if defined(Q_OS_WIN)
    // An unset environment variable gives empty text, which is passed on unchanged; the local data
    // folder is converted to native separators.
    return windowsChromeCandidates(win32::appPaths(QStringLiteral("chrome.exe")),
                                   qEnvironmentVariable("ProgramFiles(x86)"),
                                   qEnvironmentVariable("ProgramFiles"),
                                   QDir::toNativeSeparators(SystemServices::instance().knownFolder(
                                       KnownFolder::LocalAppData)));
#else
    return {
        QStringLiteral("/usr/bin/google-chrome"),
        QStringLiteral("/usr/bin/google-chrome-stable"),
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/usr/bin/chromium"),
        QStringLiteral("/usr/bin/chromium-browser"),
        QStringLiteral("/snap/bin/chromium"),
        QStringLiteral("/var/lib/flatpak/exports/bin/com.google.Chrome"),
        QStringLiteral("/var/lib/flatpak/exports/bin/org.chromium.Chromium"),
    };
#endif
}

QString ChromeYolu()
{
    // The first candidate that exists and is executable wins, so list order is preference order; a
    // file that is present but not executable is skipped.
    for (const QString &path : chromeAdaylari()) {
        const QFileInfo info(path);
        if (info.exists() && info.isExecutable())
            return path;
    }
    return QString();
}

bool DisaridaAc(const QUrl &adres)
{
    if (SystemServices::instance().openUrl(adres))
        return true;
    // Files and web addresses get different wording, and a file is shown with native separators,
    // e.g. C:\Raporlar\a.pdf instead of C:/Raporlar/a.pdf.
    const QString metin =
        adres.isLocalFile()
            ? QStringLiteral("Bu dosyayı açacak bir program bulunamadı.\r\nDosya: ") +
                  QDir::toNativeSeparators(adres.toLocalFile())
            : QStringLiteral("Bu sayfayı açacak bir internet tarayıcısı bulunamadı.\r\nAdres: ") +
                  adres.toString();
    MesajGoster(metin, MessageKind::Warning, MessageButton::Ok, MessageButton::Ok);
    return false;
}

int IESurumu()
{
#if defined(KERVO_HAVE_WEBENGINE)
    // Keeps the text before the first dot of the engine's version and reads it as an integer; text
    // that is not a number gives 0.
    return QString::fromLatin1(qWebEngineChromiumVersion()).section(QLatin1Char('.'), 0, 0).toInt();
#else
    return 0;
#endif
}

} // namespace kervo
