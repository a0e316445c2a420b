// The data formats of the Windows services: disk serial numbers in the answers of the storage
// stack and of the drive, command lines for started programs, and where Chrome is looked for.
#include "platform/system/windowsformats.h"

#include <QTest>
#include <QtEndian>

using namespace kervo;

namespace {

// A STORAGE_DEVICE_DESCRIPTOR of `size` bytes (as the descriptor states it) with the serial text
// at `offset`, followed by `tail`.
QByteArray descriptor(quint32 offset, const QByteArray &text, quint32 statedSize = 0)
{
    QByteArray d(36, '\0');
    qToLittleEndian<quint32>(1, d.data());
    d.append(QByteArray("VENDOR\0", 7));
    if (offset > quint32(d.size()))
        d.append(QByteArray(int(offset) - d.size(), '\0'));
    if (offset >= 36)
        d.append(text);
    qToLittleEndian<quint32>(statedSize ? statedSize : quint32(d.size()), d.data() + 4);
    qToLittleEndian<quint32>(36, d.data() + 12);
    qToLittleEndian<quint32>(offset, d.data() + 24);
    return d;
}

// An IDENTIFY DEVICE answer with the serial field (20 bytes, blank-padded) as the drive sends
// it: each pair of characters swapped.
QByteArray identify(const QByteArray &serial)
{
    QByteArray field = serial.leftJustified(20, ' ', true);
    for (int i = 0; i < 20; i += 2)
        std::swap(field[i], field[i + 1]);
    QByteArray answer(512, '\0');
    answer.replace(20, 20, field);
    return answer;
}

} // namespace

class TestWindowsFormats : public QObject
{
    Q_OBJECT
private slots:
    void storageDescriptor_data();
    void storageDescriptor();
    void ataIdentify_data();
    void ataIdentify();
    void commandLine_data();
    void commandLine();
    void chromeCandidates();
};

void TestWindowsFormats::storageDescriptor_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QString>("serial");

    QTest::newRow("serial after the vendor")
        << descriptor(43, QByteArray("  S3Z9NB0K123456  \0", 19)) << "S3Z9NB0K123456";
    QTest::newRow("no serial (offset 0)") << descriptor(0, QByteArray()) << QString();
    QTest::newRow("offset inside the header") << descriptor(8, QByteArray()) << QString();
    QTest::newRow("offset past the bytes received")
        << descriptor(43, QByteArray("ABCD\0", 5)).left(43) << QString();
    QTest::newRow("offset past the stated size")
        << descriptor(60, QByteArray("WD-123456\0", 10), 50) << QString();
    // A text without its NUL ends where the descriptor ends, not beyond.
    QTest::newRow("unterminated text") << descriptor(43, QByteArray("WD-WX41")) << "WD-WX41";
    QTest::newRow("short answer") << QByteArray(20, '\x01') << QString();
    QTest::newRow("offset -1") << descriptor(0xFFFFFFFFu, QByteArray()) << QString();
}

void TestWindowsFormats::storageDescriptor()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(QString, serial);
    QCOMPARE(serialFromStorageDescriptor(descriptor), serial);
}

void TestWindowsFormats::ataIdentify_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("serial");

    QTest::newRow("swapped pairs") << identify("WD-WCC4N1234567") << "WD-WCC4N1234567";
    QTest::newRow("odd length") << identify("Z1D2X3Y") << "Z1D2X3Y";
    QTest::newRow("full field") << identify("ABCDEFGHIJKLMNOPQRST") << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("blank field") << identify("") << QString();
    QTest::newRow("short answer") << QByteArray(30, 'x') << QString();
}

void TestWindowsFormats::ataIdentify()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, serial);
    QCOMPARE(serialFromAtaIdentify(answer), serial);
}

void TestWindowsFormats::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");

    QTest::newRow("plain") << QStringList{"/silent"} << "/silent";
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("empty argument") << QStringList{"", "a"} << "\"\" a";
    QTest::newRow("blank in a path")
        << QStringList{"/D=C:\\Program Files\\IKervo"} << "\"/D=C:\\Program Files\\IKervo\"";
    QTest::newRow("quote") << QStringList{"say \"hi\""} << "\"say \\\"hi\\\"\"";
    // Backslashes are literal unless a quote follows them.
    QTest::newRow("backslashes inside") << QStringList{"C:\\a b\\c"} << "\"C:\\a b\\c\"";
    QTest::newRow("trailing backslash") << QStringList{"C:\\a b\\"} << "\"C:\\a b\\\\\"";
    QTest::newRow("backslashes before a quote") << QStringList{"a\\\"b c"} << "\"a\\\\\\\"b c\"";
    QTest::newRow("no quoting needed keeps backslashes") << QStringList{"C:\\dir\\"} << "C:\\dir\\";
    QTest::newRow("Turkish text") << QStringList{"Sipariş Özeti"} << "\"Sipariş Özeti\"";
}

void TestWindowsFormats::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    QCOMPARE(windowsCommandLine(arguments), line);
}

void TestWindowsFormats::chromeCandidates()
{
    const QString x86 = QStringLiteral("D:\\Program Files (x86)");
    const QString native = QStringLiteral("D:\\Program Files");
    const QString local = QStringLiteral("C:\\Users\\Ayşe\\AppData\\Local");
    const QString registered = QStringLiteral("E:\\Tools\\Chrome\\chrome.exe");

    // The registry's entries first (quotes removed, a repeated one once), then the folders.
    const QStringList found = windowsChromeCandidates(
        {QLatin1Char('"') + registered + QLatin1Char('"'), registered.toUpper(), QString()}, x86,
        native, local);
    const QStringList expected{
        registered,
        x86 + QStringLiteral("\\Google\\Chrome\\Application\\chrome.exe"),
        x86 + QStringLiteral("\\Google\\Application\\chrome.exe"),
        native + QStringLiteral("\\Google\\Chrome\\Application\\chrome.exe"),
        native + QStringLiteral("\\Google\\Chrome\\chrome.exe"),
        local + QStringLiteral("\\Google\\Chrome\\Application\\chrome.exe"),
    };
    QCOMPARE(found, expected);

    // Without the environment's folders the usual ones stand in; without a local folder there
    // is no user installation to look at.
    const QStringList bare = windowsChromeCandidates({}, QString(), QString(), QString());
    QCOMPARE(bare.first(),
             QStringLiteral("C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"));
    QCOMPARE(bare.size(), 4);
}

QTEST_GUILESS_MAIN(TestWindowsFormats)
#include "tst_windowsformats.moc"
