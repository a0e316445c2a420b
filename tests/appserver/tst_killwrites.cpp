// The server process killed (SIGKILL) while dealers and a salesperson add to baskets and place
// orders, three times over: after each restart the database is whole, no write the server
// acknowledged is missing (what it had not answered yet may or may not be there, never half), and
// every change of the salesperson that is stored has its audit record and the other way round.
// On SQLite, or on PostgreSQL while KERVO_TEST_POSTGRES names a server.
#include "platform/rpc/connection.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <thread>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

struct Dealer
{
    const char *user;
    int carino;
    int userNo;   // VERENIDNO of what the user adds
    double price; // what the user sends as the price (0: the dealer's own, priced by the server)
};
// The dealers of the demo data, and a salesperson who may set prices (kind 2) for a customer
// (5, made his below) none of them writes for.
const Dealer kDealers[] = {{"BAYI", 1, 1, 0},
                           {"BAYI3", 2, 2, 0},
                           {"BAYI4", 3, 3, 0},
                           {"BDMBAYI", 4, 4, 0},
                           {"SATICI2", 5, 6, 50}};
constexpr int kWriters = int(std::size(kDealers));

// What the server acknowledged for one customer.
struct Acknowledged
{
    double quantity = 0; // added to the basket
    int orders = 0;
};

double quantityOf(Database &db, int carino, qint64 firstOrder)
{
    Statement b = db.prepare("SELECT COALESCE(SUM(MIKTAR), 0) FROM sepet WHERE CARINO = ?");
    b.bind(1, carino);
    b.step();
    Statement o =
        db.prepare("SELECT COALESCE(SUM(l.MIKTAR), 0) FROM siparis_satir l"
                   " JOIN siparis s ON s.IDNO = l.IDNO WHERE s.CARINO = ? AND s.IDNO >= ?");
    o.bind(1, carino);
    o.bind(2, firstOrder);
    o.step();
    return b.real(0) + o.real(0);
}

} // namespace

class TestKillWrites : public QObject
{
    Q_OBJECT
private slots:
    void acknowledgedWritesSurviveSigkill();

private:
    int startServer(QProcess &server, const QString &db);
    QString m_exe;
};

int TestKillWrites::startServer(QProcess &server, const QString &db)
{
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(m_exe, {"serve", "--db", db, "--port", "0", "--bind", "127.0.0.1"});
    if (!server.waitForStarted(10000))
        return 0;
    QString out;
    for (int i = 0; i < 100 && !out.contains(u'\n'); ++i) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardOutput());
    }
    const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void TestKillWrites::acknowledgedWritesSurviveSigkill()
{
    m_exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QVERIFY2(QFileInfo(m_exe).isExecutable(), qPrintable(m_exe));
    QTemporaryDir dir;
    const TestDatabase database(dir.filePath(QStringLiteral("kervo.db")));
    const QString db = QString::fromStdString(database.location());
    const bool postgres = !TestServer::postgresServer().isEmpty();
    QCOMPARE(QProcess::execute(m_exe, {"init", "--db", db, "--demo", "--demo-items", "300",
                                       "--demo-pictures", "1", "--demo-customers", "8"}),
             0);

    std::map<int, double> before;
    qint64 firstOrder = 0;
    {
        Database d(db.toStdString());
        d.exec("UPDATE cariler SET SATICINO = 2 WHERE CARINO = 5");
        firstOrder = d.scalarInt("SELECT COALESCE(MAX(IDNO), 0) + 1 FROM siparis").value_or(1);
        for (const Dealer &dealer : kDealers)
            before[dealer.carino] = quantityOf(d, dealer.carino, firstOrder);
    }

    std::map<int, Acknowledged> acknowledged;
    std::mutex mutex;
    QStringList failures;
    for (int round = 0; round < 3; ++round) {
        QProcess server;
        const int port = startServer(server, db);
        QVERIFY(port > 0);
        std::atomic<bool> stop{false};
        std::atomic<bool> killed{false};
        std::atomic<int> ready{0};
        std::vector<std::thread> writers;
        for (const Dealer &dealer : kDealers) {
            writers.emplace_back([&, dealer, round] {
                Connection c;
                c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
                c.setParam(QStringLiteral("Port"), QString::number(port));
                std::mt19937 rng(unsigned(round * 10 + dealer.carino));
                try {
                    c.open();
                    const auto record = TestServer::signIn(c, QString::fromLatin1(dealer.user));
                    record->SetCARINO(dealer.carino);
                    TServerMethods1Client api(c);
                    ++ready;
                    auto session = [&] {
                        auto s = std::make_unique<TSonucBilgisi>();
                        s->Kopyala(*record);
                        return s;
                    };
                    for (int i = 0; !stop.load(); ++i) {
                        if (i % 8 == 7) {
                            if (api.SiparisKaydet(session(), dealer.carino, 2, 1,
                                                  QStringLiteral("kesinti"), record->Sirano(), 1)) {
                                std::lock_guard lock(mutex);
                                ++acknowledged[dealer.carino].orders;
                            }
                            continue;
                        }
                        const double q = double(1 + rng() % 3);
                        if (api.SepetEkle(session(), dealer.carino, int(1 + rng() % 300), {}, {}, q,
                                          18, dealer.price, 0, dealer.userNo, 0) > 0) {
                            std::lock_guard lock(mutex);
                            acknowledged[dealer.carino].quantity += q;
                        }
                    }
                } catch (const std::exception &e) {
                    // The server is gone: this writer's round is over. Before the kill nothing
                    // may fail.
                    if (!killed.load()) {
                        std::lock_guard lock(mutex);
                        failures << QStringLiteral("%1: %2").arg(dealer.user, e.what());
                    }
                }
            });
        }
        // Signing in checks a password hash (slow on purpose); the writes start after it.
        QTRY_VERIFY_WITH_TIMEOUT(ready.load() == kWriters, 120000);
        QTest::qWait(1500);
        killed = true;
        server.kill(); // SIGKILL, in the middle of whatever it writes
        server.waitForFinished(10000);
        stop = true;
        for (std::thread &t : writers)
            t.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    // A last start on the database, as after a crash, then the checks on what it holds.
    QProcess server;
    QVERIFY(startServer(server, db) > 0);
    server.terminate();
    QVERIFY(server.waitForFinished(10000));

    Database d(db.toStdString());
    if (!postgres) {
        Statement st = d.prepare("PRAGMA integrity_check");
        QVERIFY(st.step());
        QCOMPARE(QString::fromUtf8(st.text(0).data(), qsizetype(st.text(0).size())),
                 QStringLiteral("ok"));
        Statement fk = d.prepare("PRAGMA foreign_key_check");
        QVERIFY(!fk.step());
    }
    int totalOrders = 0;
    for (const Dealer &dealer : kDealers) {
        const Acknowledged &a = acknowledged[dealer.carino];
        const double stored = quantityOf(d, dealer.carino, firstOrder) - before[dealer.carino];
        // Every acknowledged add is there (in the basket or in an order); at most the one call
        // each writer had in flight per kill is there unacknowledged.
        QVERIFY2(stored >= a.quantity - 1e-9,
                 qPrintable(QStringLiteral("%1: %2 stored, %3 acknowledged")
                                .arg(dealer.user)
                                .arg(stored)
                                .arg(a.quantity)));
        QVERIFY(stored <= a.quantity + 3 * 3 + 1e-9);
        Statement o = d.prepare("SELECT COUNT(*) FROM siparis WHERE CARINO = ? AND IDNO >= ?");
        o.bind(1, dealer.carino);
        o.bind(2, firstOrder);
        o.step();
        QVERIFY(o.int32(0) >= a.orders);
        QVERIFY(o.int32(0) <= a.orders + 3);
        totalOrders += a.orders;
    }
    QVERIFY(totalOrders > 0);

    // The salesperson's changes and their records: the quantities of his SepetEkle records are
    // what is stored for his customer, his SiparisKaydet records are its new orders.
    const Dealer &satici = kDealers[kWriters - 1];
    double recorded = 0;
    int recordedOrders = 0;
    Statement r =
        d.prepare("SELECT ISLEM, AYRINTI FROM denetim WHERE KULLANICI = ? AND CARINO = ?");
    r.bind(1, satici.user);
    r.bind(2, satici.carino);
    static const QRegularExpression kQuantity(QStringLiteral("miktar=([0-9.]+)"));
    while (r.step()) {
        if (r.qstring(0) == QLatin1String("SiparisKaydet")) {
            ++recordedOrders;
        } else {
            QCOMPARE(r.qstring(0), QStringLiteral("SepetEkle"));
            const auto m = kQuantity.match(r.qstring(1));
            QVERIFY2(m.hasMatch(), qPrintable(r.qstring(1)));
            recorded += m.captured(1).toDouble();
        }
    }
    QVERIFY(recorded > 0);
    QCOMPARE(quantityOf(d, satici.carino, firstOrder) - before[satici.carino], recorded);
    Statement o = d.prepare("SELECT COUNT(*) FROM siparis WHERE CARINO = ? AND IDNO >= ?");
    o.bind(1, satici.carino);
    o.bind(2, firstOrder);
    o.step();
    QCOMPARE(o.int32(0), recordedOrders);
    // Each new order's total is the sum of its lines.
    Statement t = d.prepare("SELECT s.IDNO, s.NETTUTAR, COALESCE(SUM(l.NETTUTAR), 0),"
                            " COUNT(l.SIRANO) FROM siparis s LEFT JOIN siparis_satir l"
                            " ON l.IDNO = s.IDNO WHERE s.IDNO >= ? GROUP BY s.IDNO");
    t.bind(1, firstOrder);
    while (t.step()) {
        QVERIFY(t.int32(3) > 0);
        QVERIFY2(std::fabs(t.real(1) - t.real(2)) < 0.011,
                 qPrintable(QStringLiteral("order %1: %2 against lines %3")
                                .arg(t.int32(0))
                                .arg(t.real(1))
                                .arg(t.real(2))));
    }
}

QTEST_GUILESS_MAIN(TestKillWrites)
#include "tst_killwrites.moc"
