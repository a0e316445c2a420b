#pragma once

#include <QString>
#include <QStringList>

namespace kervo {

// Serial numbers of the physical disks on Linux. The roots are parameters so that tests can
// point them at a prepared tree; the defaults are the live system's.

// Whole physical disks in name order (nvme0n1, sda, sdb, vda, ...): entries of the block folder
// that have a device behind them; loop, RAM, zram, device-mapper, RAID, optical, floppy and
// network block devices are left out.
QStringList physicalDisks(const QString &sysBlock = QStringLiteral("/sys/block"));

// Serial number of physical disk `drive` (0 first) from the udev device database
// (E:ID_SERIAL_SHORT, else E:ID_SERIAL); empty text when there is none.
QString diskSerialFromUdev(int drive, const QString &sysBlock = QStringLiteral("/sys/block"),
                           const QString &udevData = QStringLiteral("/run/udev/data"));

// Serial number of physical disk `drive` as the device reports it: its serial attribute (SCSI,
// NVMe controller, virtio) or its unit serial number page (VPD 0x80). Empty text when none.
QString diskSerialFromDevice(int drive, const QString &sysBlock = QStringLiteral("/sys/block"));

} // namespace kervo
