#pragma once

#include <QByteArray>
#include <QString>

namespace kervo {

// Identity of this computer, read through SystemServices (so tests can fake every source).
// An empty text means "not available"; none of these functions throws.

// Names keep at most this many characters (the room the login data reserves for them).
inline constexpr int kKimlikAdUzunlugu = 15;

// Computer name: the host name up to its first dot, cut to 15 characters.
QString BilgisayarAdiAl();
// Login name of the user running the program, cut to 15 characters.
QString KullaniciAdiAl();
// First IPv4 address of a lookup of the own host name; "127.0.0.1" when the lookup gives none.
QString YerelIPAl();
// Network adapter address as six upper-case hexadecimal groups joined by "-" (see the .cpp for
// the order adapters are asked in), or empty text.
QString MacAdresiAl();
// Serial number of the first physical disk from the system's device database, upper case.
QString DiskSeriWMI();
// Serial number of physical disk 0 or 1 read from the device, trimmed and upper case; fewer than
// 4 characters count as none.
QString DiskSeriAl(int surucu);
// The identifier the server recognises this computer by: first disk serial (database, then
// device), second disk serial, adapter address; two known shared disk serials are replaced by
// kOrtakDiskKimligi.
QString BilgisayarIDAl();

// Six address bytes as "XX-XX-XX-XX-XX-XX"; empty text for anything but six bytes.
QString adaptorAdresiMetni(const QByteArray &bytes);

// Disk serial numbers that machines cloned from one virtual-machine image share (the default
// serials QEMU gives its first and second IDE disks); such machines are all registered under
// kOrtakDiskKimligi instead.
inline const QString kOrtakDiskSerileri[2] = {QStringLiteral("QM00001"), QStringLiteral("QM00002")};
inline const QString kOrtakDiskKimligi = QStringLiteral("KERVO-SANAL-PC");

} // namespace kervo
