/*
 * A test double for SystemServices. Each call either appends to a public record list or returns a
 * value the test set beforehand, with no dialog, process or real wait. Constructing it installs it
 * globally and remembers the services it displaced; destroying it reinstalls those, so fakes must
 * be destroyed in reverse order of creation.
 */
#include "platform/system/fakesystemservices.h"

#include <QDir>

namespace kervo {

FakeSystemServices::FakeSystemServices()
{
    m_previous = SystemServices::install(this);
}

FakeSystemServices::~FakeSystemServices()
{
    SystemServices::install(m_previous);
}

MessageButton FakeSystemServices::showMessage(const QString &text, MessageKind kind,
                                              MessageButtons buttons, MessageButton defaultButton)
{
    // The message is recorded before onMessage runs, so the hook already finds it in messages.
    // Then the next scripted answer is used up, or defaultButton is returned once the script is
    // empty.
    Message m{text, kind, buttons, defaultButton};
    messages.append(m);
    if (onMessage)
        onMessage(m);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return defaultButton;
}

QString FakeSystemServices::saveFileName(QWidget *, const QString &, const QString &,
                                         const QString &)
{
    return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
}

bool FakeSystemServices::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return openUrlResult;
}

bool FakeSystemServices::startProgram(const QString &program, const QStringList &arguments)
{
    startedPrograms.append({program, arguments});
    return startProgramResult;
}

void FakeSystemServices::endProcess(int exitCode)
{
    endRequests.append(exitCode);
}

void FakeSystemServices::playSound(MessageKind kind)
{
    sounds.append(kind);
}

QDate FakeSystemServices::today()
{
    return fixedToday;
}

void FakeSystemServices::sleepMs(int milliseconds)
{
    // Sleeps are only summed, so a test can check the total wait without spending it.
    sleptMs += milliseconds;
}

QString FakeSystemServices::computerName()
{
    return computer;
}

QString FakeSystemServices::userName()
{
    return user;
}

QStringList FakeSystemServices::hostAddresses()
{
    return addresses;
}

QList<QByteArray> FakeSystemServices::adapterAddresses()
{
    return adapters;
}

QString FakeSystemServices::diskSerialFromDatabase(int drive)
{
    // Only drives 0 and 1 have scripted values; any other index answers empty text, meaning not
    // available.
    return (drive == 0 || drive == 1) ? diskDatabase[drive] : QString();
}

QString FakeSystemServices::diskSerialDirect(int drive)
{
    return (drive == 0 || drive == 1) ? diskDirect[drive] : QString();
}

QString FakeSystemServices::knownFolder(KnownFolder folder)
{
    // An entry in knownFolders wins, even an empty one. Otherwise the folder is a named subfolder
    // of the temporary root, created if missing so tests can write into it.
    if (const auto named = knownFolders.constFind(folder); named != knownFolders.cend())
        return *named;
    QString name;
    switch (folder) {
    case KnownFolder::RoamingAppData:
        name = QStringLiteral("roaming");
        break;
    case KnownFolder::LocalAppData:
        name = QStringLiteral("local");
        break;
    case KnownFolder::Desktop:
        name = QStringLiteral("desktop");
        break;
    case KnownFolder::Downloads:
        name = QStringLiteral("downloads");
        break;
    case KnownFolder::Temp:
        name = QStringLiteral("temp");
        break;
    }
    const QString path = root.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

QStringList FakeSystemServices::messageTexts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text;
    return out;
}

} // namespace kervo
