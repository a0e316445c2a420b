// Disk serial numbers read from a prepared block-device tree and udev database.
#include "platform/system/diskidentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kervo;

// Qt Test runs init before every test slot, so each slot starts from a new temporary root holding
// the same block-device and udev folders.
class TestDiskIdentity : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void physicalDisksInNameOrder();
    void udevDatabase();
    void device_data();
    void device();
    void missingTrees();

private:
    // Writes content to a path relative to the temporary root, creating missing parent folders
    // first; a failed open fails the current test through QVERIFY.
    void write(const QString &relative, const QByteArray &content);
    // Makes a block entry with a device subfolder and a dev file holding the major:minor text and
    // a newline, e.g. "8:0\n" for sda.
    void disk(const QString &name, const QString &dev);
    // Held through a pointer so init can replace it; replacing it destroys the previous
    // QTemporaryDir, which removes the previous tree.
    std::unique_ptr<QTemporaryDir> m_root;
    // Absolute path of sys/block under the root, passed to the functions under test as the block
    // tree.
    QString m_block;
    // Absolute path of run/udev/data under the root, where each record is named b followed by the
    // disk's major:minor.
    QString m_udev;
};

void TestDiskIdentity::write(const QString &relative, const QByteArray &content)
{
    const QString path = m_root->path() + QLatin1Char('/') + relative;
    // Creating the parent folder lets callers write nested paths such as
    // sys/block/sda/device/serial without preparing folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestDiskIdentity::disk(const QString &name, const QString &dev)
{
    QDir().mkpath(m_block + QLatin1Char('/') + name + QStringLiteral("/device"));
    write(QStringLiteral("sys/block/") + name + QStringLiteral("/dev"), dev.toLatin1() + '\n');
}

void TestDiskIdentity::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_block = m_root->path() + QStringLiteral("/sys/block");
    m_udev = m_root->path() + QStringLiteral("/run/udev/data");
    QDir().mkpath(m_block);
    QDir().mkpath(m_udev);
    // sdb is created before sda so that the expected name order cannot come from creation order.
    disk(QStringLiteral("sdb"), QStringLiteral("8:16"));
    disk(QStringLiteral("sda"), QStringLiteral("8:0"));
    // Not physical disks: no device behind them, or kinds that are left out.
    QDir().mkpath(m_block + QStringLiteral("/loop0"));
    QDir().mkpath(m_block + QStringLiteral("/dm-0"));
    // zram0 and sr0 do have a device folder and a dev file, so they must be left out by their
    // kind, not by a missing entry.
    disk(QStringLiteral("zram0"), QStringLiteral("252:0"));
    disk(QStringLiteral("sr0"), QStringLiteral("11:0"));
}

void TestDiskIdentity::physicalDisksInNameOrder()
{
    // Of the six entries only sda and sdb are expected, sorted by name.
    QCOMPARE(physicalDisks(m_block), (QStringList{"sda", "sdb"}));
}

void TestDiskIdentity::udevDatabase()
{
    // Index 0 is sda (8:0) in name order, so its record is b8:0; both serial keys are present and
    // the short one is expected.
    write(QStringLiteral("run/udev/data/b8:0"), "S:disk/by-id/ata-WDC_WD10EZEX_WD-WCC6Y4KJ8RZ1\n"
                                                "E:ID_SERIAL=WDC_WD10EZEX-08WN4A0_WD-WCC6Y4KJ8RZ1\n"
                                                "E:ID_SERIAL_SHORT=WD-WCC6Y4KJ8RZ1\n");
    // Index 1 is sdb (8:16), whose record has only ID_SERIAL, so that value is expected.
    write(QStringLiteral("run/udev/data/b8:16"), "E:ID_SERIAL=Kingston_DataTraveler_3.0\n");
    QCOMPARE(diskSerialFromUdev(0, m_block, m_udev), QStringLiteral("WD-WCC6Y4KJ8RZ1"));
    QCOMPARE(diskSerialFromUdev(1, m_block, m_udev), QStringLiteral("Kingston_DataTraveler_3.0"));
    // Index 2 is past the two physical disks, so an empty string is expected.
    QCOMPARE(diskSerialFromUdev(2, m_block, m_udev), QString());
}

void TestDiskIdentity::device_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("device serial (NVMe, SCSI)")
        << "device/serial" << QByteArray("  S4EVNF0M902311K \n") << "S4EVNF0M902311K";
    QTest::newRow("own serial (virtio)")
        << "serial" << QByteArray("9566311145096729") << "9566311145096729";
    // The explicit length 16 keeps the embedded zero bytes, which a plain char pointer would cut
    // at the first zero.
    QByteArray vpd("\x00\x80\x00\x0c"
                   "  Z1D2A3B4C5",
                   16);
    QTest::newRow("unit serial page") << "device/vpd_pg80" << vpd << "Z1D2A3B4C5";
    QTest::newRow("wrong page") << "device/vpd_pg80"
                                << QByteArray("\x00\x83\x00\x04"
                                              "ABCD",
                                              8)
                                << "";
}

void TestDiskIdentity::device()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Content always goes under sda, index 0, so index 1 (sdb) has no serial file and must give an
    // empty string.
    write(QStringLiteral("sys/block/sda/") + file, content);
    QCOMPARE(diskSerialFromDevice(0, m_block), expected);
    QCOMPARE(diskSerialFromDevice(1, m_block), QString());
}

void TestDiskIdentity::missingTrees()
{
    // This path is never created, so every lookup under it finds nothing.
    const QString nowhere = m_root->path() + QStringLiteral("/nowhere");
    QVERIFY(physicalDisks(nowhere).isEmpty());
    QCOMPARE(diskSerialFromUdev(0, nowhere, nowhere), QString());
    // A present block tree with a missing udev folder is expected to give an empty string as well.
    QCOMPARE(diskSerialFromUdev(0, m_block, nowhere), QString());
    QCOMPARE(diskSerialFromDevice(0, nowhere), QString());
}

QTEST_GUILESS_MAIN(TestDiskIdentity)
#include "tst_diskidentity.moc"
