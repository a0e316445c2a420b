// Opening a connection with retries, against a closed and an open port.
#include "common/baglantiac.h"
#include "common/mesajgoster.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"

#include <QTcpServer>
#include <QTest>

using namespace kervo;

class TestBaglantiAc : public QObject
{
    Q_OBJECT
private slots:
    void kapaliPort_data();
    void kapaliPort();
    void acikPort();
};

// A port on this machine that nothing listens on.
static quint16 kapaliPortBul()
{
    // Listening on port 0 makes the system pick a free local port; closing the server right away
    // leaves a port number that nothing listens on. If listen fails, 0 is returned, and the test
    // checks for that before using it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

void TestBaglantiAc::kapaliPort_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("messages");
    // The rows show that flag 1 shows exactly one message, while 0 and any other value such as 2
    // show none.
    QTest::newRow("with message") << 1 << 1;
    QTest::newRow("without message") << 0 << 0;
    QTest::newRow("any other flag is silent") << 2 << 0;
}

void TestBaglantiAc::kapaliPort()
{
    QFETCH(int, flag);
    QFETCH(int, messages);
    const quint16 port = kapaliPortBul();
    QVERIFY(port != 0);
    // The fake is created before BaglantiAc runs, so the waits and messages from the retries are
    // recorded in it and the test does not really sleep.
    FakeSystemServices fake;
    Connection c;
    c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c.setParam(QStringLiteral("Port"), QString::number(port));

    QVERIFY(!BaglantiAc(c, flag));
    QVERIFY(!c.isOpen());
    // With 11 failed attempts and 500 ms after each, the recorded total is 11 × 500 = 5500 ms.
    QCOMPARE(fake.sleptMs, 11 * 500); // a wait after each of the 11 failures
    QCOMPARE(fake.messages.size(), messages);
    // The message details are checked only for the flag-1 row, where a single error box with Ok
    // and one error sound are expected.
    if (messages) {
        const auto &m = fake.messages.first();
        QCOMPARE(m.text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(m.kind, MessageKind::Error);
        QCOMPARE(m.buttons, MessageButtons(MessageButton::Ok));
        QCOMPARE(m.defaultButton, MessageButton::Ok);
        QCOMPARE(fake.sounds, QList<MessageKind>{MessageKind::Error});
    }
}

void TestBaglantiAc::acikPort()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    FakeSystemServices fake;
    Connection c;
    c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c.setParam(QStringLiteral("Port"), QString::number(server.serverPort()));

    // On a listening port the first attempt succeeds, so nothing is slept and no message is shown.
    QVERIFY(BaglantiAc(c, 1));
    QVERIFY(c.isOpen());
    QCOMPARE(fake.sleptMs, 0);
    QVERIFY(fake.messages.isEmpty());
    // An open connection is closed and opened again.
    QVERIFY(BaglantiAc(c, 1));
    QVERIFY(c.isOpen());
}

QTEST_GUILESS_MAIN(TestBaglantiAc)
#include "tst_baglantiac.moc"
