/*
 * Finds serial numbers of Linux physical disks from sysfs and the udev database. Both serial
 * readers pick disk `drive` by index into the name-ordered list from physicalDisks, so the same
 * index means the same disk in each. The udev reader turns the disk's device number into its udev
 * data file; the device reader tries the sysfs serial attributes, then the SCSI unit serial number
 * page.
 */
#include "platform/system/diskidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kervo {

namespace {

// Reads at most 4096 bytes; a file that cannot be opened gives an empty array, which callers treat
// as no value.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096);
}

QString diskName(int drive, const QString &sysBlock)
{
    const QStringList disks = physicalDisks(sysBlock);
    return (drive >= 0 && drive < disks.size()) ? disks.at(drive) : QString();
}

// Unit serial number page: byte 1 is the page code 0x80, bytes 2-3 the length, then the text.
QString serialFromVpd80(const QByteArray &page)
{
    if (page.size() < 4 || quint8(page.at(1)) != 0x80)
        return QString();
    // The length is big-endian in bytes 2-3. For a page 00 80 00 08 followed by eight text bytes,
    // length is 8 and mid(4, 8) takes the text; mid stops early if the page is shorter.
    const int length = (quint8(page.at(2)) << 8) | quint8(page.at(3));
    return QString::fromLatin1(page.mid(4, length)).trimmed();
}

} // namespace

QStringList physicalDisks(const QString &sysBlock)
{
    static const char *const skipped[] = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"};
    QStringList disks;
    const QStringList names =
        QDir(sysBlock).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        bool skip = false;
        // A prefix match drops every numbered device of a skipped family, so loop0 and loop1 both
        // go.
        for (const char *prefix : skipped)
            skip = skip || name.startsWith(QLatin1String(prefix));
        if (skip ||
            !QFileInfo::exists(sysBlock + QLatin1Char('/') + name + QStringLiteral("/device")))
            continue;
        disks << name;
    }
    return disks;
}

QString diskSerialFromUdev(int drive, const QString &sysBlock, const QString &udevData)
{
    const QString name = diskName(drive, sysBlock);
    if (name.isEmpty())
        return QString();
    // The dev attribute holds the major:minor device number, which names the disk's udev file as b
    // followed by that number.
    const QString dev = QString::fromLatin1(
        readSmallFile(sysBlock + QLatin1Char('/') + name + QStringLiteral("/dev")).trimmed());
    if (dev.isEmpty())
        return QString();
    QFile file(udevData + QStringLiteral("/b") + dev);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString shortSerial;
    QString serial;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The offsets 18 and 12 are the prefix lengths; when a key appears twice, the later line
        // wins.
        if (line.startsWith(QLatin1String("E:ID_SERIAL_SHORT=")))
            shortSerial = line.mid(18);
        else if (line.startsWith(QLatin1String("E:ID_SERIAL=")))
            serial = line.mid(12);
    }
    return (shortSerial.isEmpty() ? serial : shortSerial).trimmed();
}

QString diskSerialFromDevice(int drive, const QString &sysBlock)
{
    const QString name = diskName(drive, sysBlock);
    if (name.isEmpty())
        return QString();
    const QString base = sysBlock + QLatin1Char('/') + name;
    // device/serial is tried before serial; the first non-empty value wins, and only then is the
    // VPD page read.
    for (const QString &attribute : {QStringLiteral("/device/serial"), QStringLiteral("/serial")}) {
        const QString serial = QString::fromLatin1(readSmallFile(base + attribute)).trimmed();
        if (!serial.isEmpty())
            return serial;
    }
    return serialFromVpd80(readSmallFile(base + QStringLiteral("/device/vpd_pg80")));
}

} // namespace kervo
