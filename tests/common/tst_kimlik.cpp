// Identity of the computer and the program's folders, read through faked system sources.
#include "common/kimlik.h"
#include "common/klasorler.h"
#include "common/tarayici.h"
#include "platform/system/fakesystemservices.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kervo;

using Adaptorler = QList<QByteArray>;

// Each int is narrowed to one char, so an address can be built with any length; for example,
// adres({1, 2, 3}) gives three bytes.
static QByteArray adres(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

static const QByteArray kSifir = adres({0, 0, 0, 0, 0, 0});
static const QByteArray kBirinci = adres({0x02, 0xfc, 0x0a, 0xbc, 0x00, 0x01});
static const QByteArray kIkinci = adres({0x92, 0x42, 0x93, 0xbb, 0x94, 0x28});
// The text form is upper-case hex pairs joined by dashes. For example, the bytes 0x02, 0xfc give
// "02-FC".
static const QString kBirinciMetin = QStringLiteral("02-FC-0A-BC-00-01");
static const QString kIkinciMetin = QStringLiteral("92-42-93-BB-94-28");

class TestKimlik : public QObject
{
    Q_OBJECT
private slots:
    void adlar_data();
    void adlar();
    void yerelIP_data();
    void yerelIP();
    void macAdresi_data();
    void macAdresi();
    void diskSeriAl_data();
    void diskSeriAl();
    void bilgisayarID_data();
    void bilgisayarID();
    void klasorler();
    void tarayici();
};

void TestKimlik::adlar_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("userName");
    QTest::newRow("short") << "BAYI-PC"
                           << "ahmet"
                           << "BAYI-PC"
                           << "ahmet";
    // The host name is cut at its first dot. Both names are then cut to 15 characters:
    // "muhasebe-bilgisayari-2" becomes "muhasebe-bilgis". The user name keeps its dot, giving
    // "muhasebe.depart".
    QTest::newRow("domain part dropped") << "bayi-pc.kervo.local"
                                         << "ali"
                                         << "bayi-pc"
                                         << "ali";
    QTest::newRow("cut to 15") << "muhasebe-bilgisayari-2"
                               << "muhasebe.departmani"
                               << "muhasebe-bilgis"
                               << "muhasebe.depart";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void TestKimlik::adlar()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, computer);
    QFETCH(QString, userName);
    FakeSystemServices fake;
    fake.computer = host;
    fake.user = user;
    QCOMPARE(BilgisayarAdiAl(), computer);
    QCOMPARE(KullaniciAdiAl(), userName);
}

void TestKimlik::yerelIP_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << QStringList{"192.168.1.20", "10.0.0.5"} << "192.168.1.20";
    QTest::newRow("IPv6 skipped") << QStringList{"fe80::1", "::1", "10.0.0.5"} << "10.0.0.5";
    QTest::newRow("loopback as listed") << QStringList{"127.0.1.1"} << "127.0.1.1";
    QTest::newRow("no address") << QStringList{} << "127.0.0.1";
    QTest::newRow("only IPv6") << QStringList{"::1"} << "127.0.0.1";
}

void TestKimlik::yerelIP()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, expected);
    FakeSystemServices fake;
    fake.addresses = addresses;
    QCOMPARE(YerelIPAl(), expected);
}

void TestKimlik::macAdresi_data()
{
    QTest::addColumn<Adaptorler>("adapters");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no adapter") << Adaptorler{} << "";
    // The first adapter with a non-zero address is used and later ones are not asked. A 3-byte
    // read counts as failed, keeps the zero and moves on. An empty read on the first adapter ends
    // the search with "". If all addresses are zero, the zero text is returned.
    QTest::newRow("first real, next not asked") << Adaptorler{kBirinci, kIkinci} << kBirinciMetin;
    QTest::newRow("zero first, then next") << Adaptorler{kSifir, kIkinci} << kIkinciMetin;
    QTest::newRow("all zero") << Adaptorler{kSifir, kSifir} << "00-00-00-00-00-00";
    QTest::newRow("failed adapter keeps zero, goes on")
        << Adaptorler{kSifir, adres({1, 2, 3}), kIkinci} << kIkinciMetin;
    QTest::newRow("failed first adapter stops") << Adaptorler{QByteArray(), kIkinci} << "";
}

void TestKimlik::macAdresi()
{
    QFETCH(Adaptorler, adapters);
    QFETCH(QString, expected);
    FakeSystemServices fake;
    fake.adapters = adapters;
    QCOMPARE(MacAdresiAl(), expected);
}

void TestKimlik::diskSeriAl_data()
{
    QTest::addColumn<int>("drive");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    // Serials are trimmed and upper-cased, and fewer than four characters count as none. For
    // example, "AB " trims to "AB", which has 2 characters, so the result is "".
    QTest::newRow("two letters and a blank") << 0 << "AB "
                                             << "";
    QTest::newRow("three characters") << 1 << "x1y"
                                      << "";
    QTest::newRow("four after trimming") << 0 << "\t ab12 \n"
                                         << "AB12";
    QTest::newRow("long") << 1 << " wd-wcc4n7ks6y2l"
                          << "WD-WCC4N7KS6Y2L";
    QTest::newRow("no such drive") << 2 << "ABCDEF"
                                   << "";
}

void TestKimlik::diskSeriAl()
{
    QFETCH(int, drive);
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    FakeSystemServices fake;
    // Both drives get the same serial, so the drive number changes the result only for drive 2,
    // which has no entry and gives "".
    fake.diskDirect[0] = fake.diskDirect[1] = serial;
    QCOMPARE(DiskSeriAl(drive), expected);
}

void TestKimlik::bilgisayarID_data()
{
    QTest::addColumn<QString>("database0");
    QTest::addColumn<QString>("direct0");
    QTest::addColumn<QString>("direct1");
    QTest::addColumn<Adaptorler>("adapters");
    QTest::addColumn<QString>("expected");
    const Adaptorler mac{kSifir, kIkinci};
    // The rows fix the order: drive 0's database serial, then drive 0 read directly, then drive 1
    // read directly, then the adapter address. A blank or too-short serial falls through to the
    // next source. A serial of "QM00001" or "QM00002" after upper-casing is replaced by
    // kOrtakDiskKimligi, while the longer "QM000011" is kept.
    QTest::newRow("database first, nothing else used") << " s3z9nb0k "
                                                       << "D0-SERIAL"
                                                       << "D1-SERIAL" << mac << "S3Z9NB0K";
    QTest::newRow("blank database, direct drive 0") << "   "
                                                    << "d0-serial"
                                                    << "D1-SERIAL" << mac << "D0-SERIAL";
    QTest::newRow("short drive 0, drive 1") << ""
                                            << "AB "
                                            << "d1-serial" << mac << "D1-SERIAL";
    QTest::newRow("no disk, adapter") << ""
                                      << ""
                                      << "" << mac << kIkinciMetin;
    QTest::newRow("nothing at all") << ""
                                    << ""
                                    << "" << Adaptorler{} << "";
    QTest::newRow("shared serial 1 replaced") << "qm00001"
                                              << ""
                                              << "" << mac << kOrtakDiskKimligi;
    QTest::newRow("shared serial 2 replaced") << ""
                                              << ""
                                              << "QM00002" << mac << kOrtakDiskKimligi;
    QTest::newRow("similar serial kept") << "QM000011"
                                         << ""
                                         << "" << mac << "QM000011";
}

void TestKimlik::bilgisayarID()
{
    QFETCH(QString, database0);
    QFETCH(QString, direct0);
    QFETCH(QString, direct1);
    QFETCH(Adaptorler, adapters);
    QFETCH(QString, expected);
    FakeSystemServices fake;
    fake.diskDatabase[0] = database0;
    // No row expects this value, so drive 1's database serial is never the result in any case.
    fake.diskDatabase[1] = QStringLiteral("NEVER-USED");
    fake.diskDirect[0] = direct0;
    fake.diskDirect[1] = direct1;
    fake.adapters = adapters;
    QCOMPARE(BilgisayarIDAl(), expected);
}

void TestKimlik::klasorler()
{
    FakeSystemServices fake;
    const QString roaming = fake.knownFolder(KnownFolder::RoamingAppData);
    const QString program = ProgramKlasoru();
    // The program folder is the roaming AppData folder plus "/ikervo". The call creates it, and a
    // second call on the existing folder returns the same path.
    QCOMPARE(program, roaming + QStringLiteral("/ikervo"));
    QVERIFY(QFileInfo(program).isDir());
    QCOMPARE(ProgramKlasoru(), program); // an existing folder is fine
    // The local data folder is passed through unchanged, and without a trailing slash.
    QCOMPARE(YerelVeriKlasoru(), fake.knownFolder(KnownFolder::LocalAppData));
    QVERIFY(!YerelVeriKlasoru().endsWith(QLatin1Char('/')));
}

void TestKimlik::tarayici()
{
    // On Windows the path comes from the registry, through the system services.
    FakeSystemServices fake;
    const QString chrome = ChromeYolu();
    // The Chrome path is either empty or one of the candidate paths, and when it is found it must
    // be executable.
    QVERIFY(chrome.isEmpty() || chromeAdaylari().contains(chrome));
    if (!chrome.isEmpty())
        QVERIFY(QFileInfo(chrome).isExecutable());
    QCOMPARE(IESurumu(), 0); // built without an embedded browser engine
}

QTEST_GUILESS_MAIN(TestKimlik)
#include "tst_kimlik.moc"
