/*
 * Tests the hex codec for picture bytes: resimHexCoz turns text into bytes and resimHexYaz turns
 * bytes into text. Decoding accepts either letter case and gives an empty array for empty,
 * odd-length or non-hex input.
 */
#include "wire/resimhex.h"

#include <QTest>

using namespace kervo;

class TestResimHex : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty means no picture") << QString() << QByteArray();
        QTest::newRow("two bytes") << QStringLiteral("0A1B") << QByteArray("\x0a\x1b", 2);
        QTest::newRow("lower case") << QStringLiteral("ffd8") << QByteArray("\xff\xd8", 2);
        QTest::newRow("odd length") << QStringLiteral("0A1") << QByteArray();
        QTest::newRow("not a digit") << QStringLiteral("0G") << QByteArray();
    }
    void decode()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, bytes);
        QCOMPARE(resimHexCoz(hex), bytes);
    }
    void roundTrip()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        // All 256 byte values must survive a write then a read; the next check pins the writer to
        // upper case with no separators.
        QCOMPARE(resimHexCoz(resimHexYaz(all)), all);
        QCOMPARE(resimHexYaz(QByteArray("\x0a\x1b", 2)), QStringLiteral("0A1B"));
    }
};

QTEST_GUILESS_MAIN(TestResimHex)
#include "tst_resimhex.moc"
