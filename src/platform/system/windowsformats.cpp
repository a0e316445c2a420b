#include "platform/system/windowsformats.h"

#include <QtEndian>

namespace kervo {

namespace {

// STORAGE_DEVICE_DESCRIPTOR: Version, Size (DWORD each), DeviceType, DeviceTypeModifier,
// RemovableMedia, CommandQueueing (a byte each), then the offsets of the vendor, product,
// revision and serial texts (DWORD each).
constexpr int kSerialNumberOffsetAt = 24;
constexpr int kDescriptorHeader = 36;

// IDENTIFY DEVICE: serial number in words 10 to 19.
constexpr int kAtaSerialAt = 20;
constexpr int kAtaSerialLength = 20;

} // namespace

QString serialFromStorageDescriptor(const QByteArray &descriptor)
{
    if (descriptor.size() < kDescriptorHeader)
        return QString();
    const quint32 size = qFromLittleEndian<quint32>(descriptor.constData() + 4);
    const quint32 offset =
        qFromLittleEndian<quint32>(descriptor.constData() + kSerialNumberOffsetAt);
    // The descriptor says how much of it is valid; what lies beyond is not its own.
    const quint32 valid = qMin<quint32>(size, quint32(descriptor.size()));
    if (offset == 0 || offset == 0xFFFFFFFFu || offset < quint32(kDescriptorHeader) ||
        offset >= valid)
        return QString();
    const char *text = descriptor.constData() + offset;
    const qsizetype room = qsizetype(valid - offset);
    const qsizetype length = qstrnlen(text, size_t(room));
    return QString::fromLatin1(text, length).trimmed();
}

QString serialFromAtaIdentify(const QByteArray &identify)
{
    if (identify.size() < kAtaSerialAt + kAtaSerialLength)
        return QString();
    QByteArray serial(kAtaSerialLength, '\0');
    for (int i = 0; i < kAtaSerialLength; i += 2) {
        serial[i] = identify.at(kAtaSerialAt + i + 1);
        serial[i + 1] = identify.at(kAtaSerialAt + i);
    }
    const qsizetype end = serial.indexOf('\0');
    if (end >= 0)
        serial.truncate(end);
    return QString::fromLatin1(serial).trimmed();
}

QString windowsArgument(const QString &argument)
{
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('\n')) &&
        !argument.contains(QLatin1Char('\v')) && !argument.contains(QLatin1Char('"')))
        return argument;
    QString out = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Backslashes before a quote are doubled, and the quote itself escaped.
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            out += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled so that it still closes.
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

QString windowsCommandLine(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << windowsArgument(argument);
    return quoted.join(QLatin1Char(' '));
}

QStringList windowsChromeCandidates(const QStringList &appPaths, const QString &programFilesX86,
                                    const QString &programFiles, const QString &localAppData)
{
    QStringList out;
    auto add = [&out](const QString &path) {
        if (!path.isEmpty() && !out.contains(path, Qt::CaseInsensitive))
            out << path;
    };
    for (const QString &path : appPaths) {
        // The registry's value may be written in quotes.
        QString p = path.trimmed();
        if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
            p = p.mid(1, p.size() - 2);
        add(p);
    }
    const QString x86 =
        programFilesX86.isEmpty() ? QStringLiteral("C:\\Program Files (x86)") : programFilesX86;
    const QString native =
        programFiles.isEmpty() ? QStringLiteral("C:\\Program Files") : programFiles;
    add(x86 + QStringLiteral("\\Google\\Chrome\\Application\\chrome.exe"));
    add(x86 + QStringLiteral("\\Google\\Application\\chrome.exe"));
    add(native + QStringLiteral("\\Google\\Chrome\\Application\\chrome.exe"));
    add(native + QStringLiteral("\\Google\\Chrome\\chrome.exe"));
    if (!localAppData.isEmpty())
        add(localAppData + QStringLiteral("\\Google\\Chrome\\Application\\chrome.exe"));
    return out;
}

} // namespace kervo
