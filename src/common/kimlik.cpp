/*
 * Reads this computer's names, IPv4 address, adapter address and disk serials through
 * SystemServices, catching exceptions so a failing source yields empty text or a fallback.
 * BilgisayarIDAl chains these sources into one identifier and maps the shared serials to
 * kOrtakDiskKimligi.
 */
#include "common/kimlik.h"

#include "common/metin.h"
#include "platform/system/systemservices.h"

#include <QHostAddress>

namespace kervo {

namespace {
const QString kBosAdres = QStringLiteral("00-00-00-00-00-00");
}

QString BilgisayarAdiAl()
{
    try {
        QString name = SystemServices::instance().computerName();
        // Keeps the part before the first dot, then at most kKimlikAdUzunlugu characters:
        // "HOST01.domain" becomes "HOST01".
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        return name.left(kKimlikAdUzunlugu);
    } catch (...) {
        return QString();
    }
}

QString KullaniciAdiAl()
{
    try {
        return SystemServices::instance().userName().left(kKimlikAdUzunlugu);
    } catch (...) {
        return QString();
    }
}

QString YerelIPAl()
{
    try {
        const QStringList addresses = SystemServices::instance().hostAddresses();
        for (const QString &text : addresses) {
            const QHostAddress address(text);
            // IPv6 entries are skipped; with no IPv4 entry or a throwing lookup, the loopback text
            // is returned.
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address.toString();
        }
    } catch (...) {
    }
    return QStringLiteral("127.0.0.1");
}

QString adaptorAdresiMetni(const QByteArray &bytes)
{
    if (bytes.size() != 6)
        return QString();
    QStringList groups;
    for (char b : bytes)
        groups << QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return groups.join(QLatin1Char('-'));
}

QString MacAdresiAl()
{
    QString address;
    try {
        const QList<QByteArray> adapters = SystemServices::instance().adapterAddresses();
        for (const QByteArray &bytes : adapters) {
            // An adapter that gives no address leaves the one obtained so far.
            const QString text = adaptorAdresiMetni(bytes);
            if (!text.isEmpty())
                address = text;
            // The loop goes on to the next adapter only while the held address equals kBosAdres.
            if (address != kBosAdres)
                break;
        }
    } catch (...) {
    }
    return address;
}

QString DiskSeriWMI()
{
    return SystemServices::instance().diskSerialFromDatabase(0).toUpper();
}

QString DiskSeriAl(int surucu)
{
    if (surucu != 0 && surucu != 1)
        return QString();
    try {
        const QString serial = kirp(SystemServices::instance().diskSerialDirect(surucu)).toUpper();
        // A trimmed serial such as "AB1", which has only 3 characters, counts as none.
        return serial.size() < 4 ? QString() : serial;
    } catch (...) {
        return QString();
    }
}

QString BilgisayarIDAl()
{
    QString result;
    try {
        result = kirp(DiskSeriWMI());
    } catch (...) {
        result.clear();
    }
    // Each source is tried only when the previous one gave empty text; DiskSeriWMI has no catch of
    // its own, so it is caught here.
    if (result.isEmpty())
        result = DiskSeriAl(0);
    if (result.isEmpty())
        result = DiskSeriAl(1);
    if (kirp(result).isEmpty()) {
        try {
            result = kirp(MacAdresiAl());
        } catch (...) {
        }
    }
    // The final result is compared with the shared serials, whichever source it came from.
    for (const QString &shared : kOrtakDiskSerileri) {
        if (result == shared)
            return kOrtakDiskKimligi;
    }
    return result;
}

} // namespace kervo
