// Mails go through one stored queue: a flood of requests is cut off by the per-computer and
// per-account limits (nothing more stored, the server answering on), a failed send is tried again
// after a growing wait, and what was stored before a restart is sent after it, oldest first.
#include "calls/servertime.h"
#include "mail/mailqueue.h"
#include "platform/rpc/connection.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"

#include <QTemporaryDir>
#include <QTest>

#include <mutex>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// Sends one new-user request mail from the given computer id. The server answers 1 when it stores
// the mail and throws a remote error when a limit refuses it.
qint64 request(TServerMethods1Client &client, const QString &computer)
{
    return client.MailGonserCari(computer, QStringLiteral("B2B Yeni Kullanıcı İstek"),
                                 QStringLiteral("ÖZ OTO"), {}, {}, {}, {}, {}, {}, {}, {}, {},
                                 QStringLiteral("AYSE"), {}, QStringLiteral("a@b.c"), {});
}

// Puts a waiting mail straight into the table, bypassing the request limits, and returns its new
// SIRANO.
qint64 storeMail(Database &db, const QString &computer)
{
    // SIRANO is named as the key column whose new value runInsert returns.
    Statement st = db.prepareInsert("INSERT INTO giden_mail (TARIH, TUR, BILGISAYARID, DURUM)"
                                    " VALUES (?, 'istek', ?, 'bekliyor')",
                                    "SIRANO");
    st.bind(1, nowIso());
    st.bind(2, computer);
    return st.runInsert();
}

void setState(Database &db, qint64 mailNo, const char *state)
{
    Statement st = db.prepare("UPDATE giden_mail SET DURUM = ? WHERE SIRANO = ?");
    st.bind(1, state);
    st.bind(2, mailNo);
    st.run();
}

// A relay stand-in: answers as told and records the mails it was given.
struct FakeRelay
{
    // Guards tried and failuresLeft, since the queue calls the sender while the test thread reads
    // triedSoFar.
    std::mutex mutex;
    std::vector<qint64> tried;
    // How many coming sends still fail. Each failure marks the mail 'hata' and decrements this
    // count, so 2 means the third try succeeds.
    int failuresLeft = 0;
    // When false, every send answers NotNow before recording anything, leaving the mail's state
    // untouched.
    bool configured = true;
    MailSender sender()
    {
        // When configured, records each mail it is offered, then sets DURUM itself and returns the
        // matching outcome.
        return [this](Database &db, qint64 mailNo, std::string &error) {
            std::lock_guard lock(mutex);
            if (!configured)
                return MailOutcome::NotNow;
            tried.push_back(mailNo);
            if (failuresLeft > 0) {
                --failuresLeft;
                error = "relay down";
                setState(db, mailNo, "hata");
                return MailOutcome::Failed;
            }
            setState(db, mailNo, "gonderildi");
            return MailOutcome::Sent;
        };
    }
    // Returns a copy taken under the lock, so QTRY_COMPARE can poll it while the queue keeps
    // appending.
    std::vector<qint64> triedSoFar()
    {
        std::lock_guard lock(mutex);
        return tried;
    }
};

// Returns an empty text when no mail has that number.
QString stateOf(Database &db, qint64 mailNo)
{
    Statement st = db.prepare("SELECT DURUM FROM giden_mail WHERE SIRANO = ?");
    st.bind(1, mailNo);
    return st.step() ? st.qstring(0) : QString();
}

} // namespace

class TestMailQueue : public QObject
{
    Q_OBJECT
private slots:
    void floodOfRequestsIsCut();
    void failedSendIsRetriedWithBackoff();
    void storedMailsAreSentAfterRestart();
    // failedSendIsRetriedWithBackoff sets a clock that reads one of its locals. Resetting after
    // each slot puts later slots back on the real clock.
    void cleanup() { setServerClock({}); }
};

void TestMailQueue::floodOfRequestsIsCut()
{
    TestServer::Options o;
    o.logging = false;
    TestServer server({}, o);
    auto c = server.connection();
    c->open();
    TServerMethods1Client client(*c);
    // Default limits are used, so the counts below follow whatever perComputerPerHour defaults to.
    const MailQueueLimits limits;
    int accepted = 0, refused = 0;
    // The counts below hold only while perComputerPerHour is below 60.
    for (int i = 0; i < 60; ++i) {
        try {
            // A true comparison counts as 1, so only answers of exactly 1 count as accepted.
            accepted += request(client, QStringLiteral("PC-SEL")) == 1;
        } catch (const RemoteError &e) {
            // Every refusal must be the limit error and not some other failure.
            QCOMPARE(e.className(), QStringLiteral("EKervoSinir"));
            ++refused;
        }
    }
    QCOMPARE(accepted, limits.perComputerPerHour);
    QCOMPARE(refused, 60 - limits.perComputerPerHour);
    // Refused requests stored nothing: the table holds exactly the accepted ones.
    QCOMPARE(*server.database().scalarInt("SELECT COUNT(*) FROM giden_mail"),
             qint64(limits.perComputerPerHour));
    // Another computer is not held up by it, and neither is anything else.
    QCOMPARE(request(client, QStringLiteral("PC-BASKA")), 1);
    QCOMPARE(client.EchoString(QStringLiteral("ayakta")), QStringLiteral("ayakta"));
}

void TestMailQueue::failedSendIsRetriedWithBackoff()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("q.db")).toStdString();
    Database db(path);
    createSchema(db);
    // The server clock reads now, which the test moves by hand, so minutes of waiting pass without
    // sleeping.
    QDateTime now = QDateTime::currentDateTime();
    setServerClock([&now] { return now; });

    FakeRelay relay;
    relay.failuresLeft = 2;
    MailQueueLimits limits;
    // The timeline: the try at t0 fails; at t0+61 the retry fails and the next one is due at
    // t0+61+120 = t0+181; at t0+122 nothing happens; at t0+182 the third try succeeds.
    limits.firstRetry = std::chrono::seconds(60);
    MailQueue queue(path, relay.sender(), limits);
    // Stored before start, so the queue's first pass finds it without a notify.
    const qint64 mail = storeMail(db, QStringLiteral("PC-1"));
    queue.start();
    QTRY_COMPARE(relay.triedSoFar().size(), size_t(1));
    QCOMPARE(stateOf(db, mail), QStringLiteral("hata"));
    // Not again before its wait is over (a minute), then once; the next wait is two minutes.
    MailQueue::notify();
    // A fixed wait, since the check is that nothing happens.
    QTest::qWait(200);
    QCOMPARE(relay.triedSoFar().size(), size_t(1));
    now = now.addSecs(61);
    MailQueue::notify();
    QTRY_COMPARE(relay.triedSoFar().size(), size_t(2));
    now = now.addSecs(61);
    MailQueue::notify();
    QTest::qWait(200);
    QCOMPARE(relay.triedSoFar().size(), size_t(2));
    // 61 + 61 + 60 = 182 seconds after the first try, past the two-minute wait that began at 61.
    now = now.addSecs(60);
    MailQueue::notify();
    QTRY_COMPARE(relay.triedSoFar().size(), size_t(3));
    QTRY_COMPARE(stateOf(db, mail), QStringLiteral("gonderildi"));
    // Once the send succeeds, giden_mail_deneme ends up empty again.
    QTRY_COMPARE(*db.scalarInt("SELECT COUNT(*) FROM giden_mail_deneme"), qint64(0));
}

void TestMailQueue::storedMailsAreSentAfterRestart()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("q.db")).toStdString();
    Database db(path);
    createSchema(db);
    std::vector<qint64> stored;
    {
        // No relay: the mails wait, stored.
        FakeRelay none;
        // Every send answers NotNow, so the queue leaves the mails waiting.
        none.configured = false;
        MailQueue queue(path, none.sender());
        queue.start();
        // Stored while the queue runs; notify then wakes it to look at them.
        for (int i = 0; i < 5; ++i)
            stored.push_back(storeMail(db, QStringLiteral("PC-%1").arg(i)));
        MailQueue::notify();
        QTest::qWait(200);
        // Stops the first queue, as at a server shutdown, before a second one opens the same file.
        queue.stop();
    }
    for (qint64 m : stored)
        QCOMPARE(stateOf(db, m), QStringLiteral("bekliyor"));
    // A new queue on the same file with a working relay. start alone, with no notify, must pick up
    // the waiting mails.
    FakeRelay relay;
    MailQueue queue(path, relay.sender());
    queue.start();
    // The tried order must equal storage order, the ascending SIRANO of the inserts, which is
    // oldest first.
    QTRY_COMPARE(relay.triedSoFar(), stored);
    for (qint64 m : stored)
        QCOMPARE(stateOf(db, m), QStringLiteral("gonderildi"));
}

QTEST_GUILESS_MAIN(TestMailQueue)
#include "tst_mailqueue.moc"
