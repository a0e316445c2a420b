// The webhook to the ERP against a local HTTPS receiver that fails twice, then accepts: the
// waits between attempts grow, the state survives a new connection (a restart), every attempt
// carries the same idempotency key and a signature of its body, the receiver's certificate is
// checked, and orders placed before the webhook was set are not posted. Time is given to the
// sender, not waited for.
#include "calls/outbox.h"
#include "erp/webhook.h"
#include "http/httpserver.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testcertificate.h"
#include "testserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

using namespace kervo;
using namespace kervo::appserver;

namespace {

const QString kSecret = QStringLiteral("gizli-anahtar-0123456789");

struct Received
{
    std::string body, signature, key;
};

// An HTTPS receiver on 127.0.0.1 that answers 503 to its first failures requests, then 200.
class Receiver
{
public:
    Receiver(const TestCertificate &certificate, int failures)
        : m_server(HttpLimits{}, HttpTls{certificate.certificateFile.toStdString(),
                                         certificate.keyFile.toStdString()})
        , m_failures(failures)
    {
        m_server.setHandler([this](const HttpRequest &request, HttpResponse &response) {
            std::lock_guard lock(m_mutex);
            m_received.push_back({request.body, request.header("x-kervo-signature"),
                                  request.header("idempotency-key")});
            response.status = int(m_received.size()) <= m_failures ? 503 : 200;
            response.body = "{}";
        });
        if (!m_server.start("127.0.0.1", 0))
            qFatal("receiver does not start");
    }
    ~Receiver() { m_server.stop(); }
    QString url() const
    {
        return QStringLiteral("https://127.0.0.1:%1/siparis").arg(m_server.port());
    }
    std::vector<Received> received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    HttpServer m_server;
    int m_failures;
    std::mutex m_mutex;
    std::vector<Received> m_received;
};

void placeOrder(Database &db, int idno)
{
    db.exec("INSERT INTO cariler (CARINO, CARIKOD, CARIADI) VALUES (1, 'C1', 'C')"
            " ON CONFLICT (CARINO) DO NOTHING");
    db.transaction([&] {
        Statement o = db.prepare("INSERT INTO siparis (IDNO, CARINO, TARIH) VALUES (?, 1, ?)");
        o.bind(1, idno).bind(2, "2026-12-13T08:00:00");
        o.run();
        putInOutbox(db, kOutboxOrder, idno);
    });
}

QString attemptState(Database &db)
{
    Statement st = db.prepare("SELECT DENEME, SONRAKI, HATA, GONDERILDI FROM erp_webhook");
    QStringList rows;
    while (st.step())
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(st.int64(0))
                    .arg(st.qstring(1), st.qstring(2), st.qstring(3));
    return rows.join(u'\n');
}

} // namespace

class TestErpWebhook : public QObject
{
    Q_OBJECT
private slots:
    void deliversAfterTwoFailures();
    void checksTheReceiversCertificate();
    void refusesWrongSettings_data();
    void refusesWrongSettings();
};

void TestErpWebhook::deliversAfterTwoFailures()
{
    QTemporaryDir dir;
    const TestCertificate certificate = makeTestCertificate(dir.path(), u"alici"_qs);
    Receiver receiver(certificate, 2);
    const TestDatabase database(dir.filePath(u"kervo.db"_qs));
    const QDateTime t0(QDate(2026, 12, 13), QTime(8, 0, 0));
    {
        Database db(database.location());
        createSchema(db);
        placeOrder(db, 4); // before the webhook: the ERP has it from elsewhere
        erp::setWebhook(db, {receiver.url(), kSecret, certificate.certificateFile});
        placeOrder(db, 5);

        QCOMPARE(erp::deliverDueWebhooks(db, t0), 0);
        QCOMPARE(attemptState(db), u"1|2026-12-13T08:00:30|HTTP 503|"_qs);
        // Not yet due: nothing is posted.
        QCOMPARE(erp::deliverDueWebhooks(db, t0.addSecs(20)), 0);
        QCOMPARE(receiver.received().size(), size_t(1));
        QVERIFY(erp::listWebhook(db).contains(u"KERVO-SIPARIS-5"_qs));
    }
    {
        // Another connection, as after a restart, goes on with the same state.
        Database db(database.location());
        QCOMPARE(erp::deliverDueWebhooks(db, t0.addSecs(30)), 0);
        QCOMPARE(attemptState(db), u"2|2026-12-13T08:01:30|HTTP 503|"_qs);
        QCOMPARE(erp::deliverDueWebhooks(db, t0.addSecs(90)), 1);
        QCOMPARE(attemptState(db), u"3|||2026-12-13T08:01:30"_qs);
        QCOMPARE(erp::deliverDueWebhooks(db, t0.addSecs(3600)), 0);
        QVERIFY(erp::listWebhook(db).contains(u"Bekleyen sipariş yok."_qs));
    }
    const auto received = receiver.received();
    QCOMPARE(received.size(), size_t(3));
    for (const Received &r : received) {
        QCOMPARE(QString::fromStdString(r.key), u"KERVO-SIPARIS-5"_qs);
        QCOMPARE(r.signature, "sha256=" + erp::webhookSignature(kSecret.toStdString(), r.body));
        QCOMPARE(r.body, received.front().body);
        const QJsonObject order =
            QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        QCOMPARE(order.value(u"IDNO"_qs).toInt(), 5);
    }
    // The signature is of the body under the secret: another secret signs otherwise.
    QVERIFY(received.front().signature !=
            "sha256=" + erp::webhookSignature("baska-bir-anahtar-000", received.front().body));
}

void TestErpWebhook::checksTheReceiversCertificate()
{
    QTemporaryDir dir;
    const TestCertificate certificate = makeTestCertificate(dir.path(), u"alici"_qs);
    Receiver receiver(certificate, 0);
    const TestDatabase database(dir.filePath(u"kervo.db"_qs));
    Database db(database.location());
    createSchema(db);
    // Without the receiver's authority the system's store does not know its certificate.
    erp::setWebhook(db, {receiver.url(), kSecret, QString()});
    placeOrder(db, 1);
    QCOMPARE(erp::deliverDueWebhooks(db, QDateTime(QDate(2026, 12, 13), QTime(8, 0))), 0);
    QVERIFY(receiver.received().empty());
    QVERIFY2(attemptState(db).startsWith(u"1|2026-12-13T08:00:30|"_qs),
             qPrintable(attemptState(db)));
    QVERIFY(!attemptState(db).contains(u"HTTP"_qs));
}

void TestErpWebhook::refusesWrongSettings_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("secret");
    QTest::newRow("plain http") << u"http://127.0.0.1:1/x"_qs << kSecret;
    QTest::newRow("no host") << u"https:///x"_qs << kSecret;
    QTest::newRow("not an address") << u"erp sunucusu"_qs << kSecret;
    QTest::newRow("short secret") << u"https://erp.example.com/x"_qs << u"kisa"_qs;
}

void TestErpWebhook::refusesWrongSettings()
{
    QFETCH(QString, url);
    QFETCH(QString, secret);
    QTemporaryDir dir;
    const TestDatabase database(dir.filePath(u"kervo.db"_qs));
    Database db(database.location());
    createSchema(db);
    QVERIFY_THROWS_EXCEPTION(erp::WebhookError, erp::setWebhook(db, {url, secret, QString()}));
    QCOMPARE(erp::webhookSettings(db).url, QString());
}

QTEST_GUILESS_MAIN(TestErpWebhook)
#include "tst_erpwebhook.moc"
