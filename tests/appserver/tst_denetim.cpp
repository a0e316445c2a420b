// The record of what salespeople change for customers: who, for which customer, what and when,
// for every change and nothing else; "kervo-appserver audit" lists it.
#include "calls/audit.h"
#include "calls/servertime.h"
#include "platform/rpc/connection.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace kervo;
using appserver::Database;

class TestDenetim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saticininDegisiklikleri();
    void kayitYazilamazsaDegisiklikGeriAlinir();

private:
    std::unique_ptr<TSonucBilgisi> giris(const QString &user, int carino);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_conn;
};

void TestDenetim::initTestCase()
{
    // Fixing the server clock at 2024-05-06 09:00 gives every audit record a known timestamp,
    // which the expected text's "2024-05-06T09:00:00" depends on.
    appserver::setServerClock([] { return QDateTime(QDate(2024, 5, 6), QTime(9, 0)); });
    TestServer::Options o;
    // Demo data supplies the users, the customers 1 and 3 and the stock rows that both tests query
    // and sign in as.
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    m_conn = m_server->connection();
    m_conn->open();
}

void TestDenetim::cleanupTestCase()
{
    // The connection is released before the server it came from, and the clock is cleared last so
    // that later code sees real time again.
    m_conn.reset();
    m_server.reset();
    appserver::setServerClock({});
}

std::unique_ptr<TSonucBilgisi> TestDenetim::giris(const QString &user, int carino)
{
    // Builds a new session for every call, signed in as the given user and set to act for the
    // given customer number.
    std::unique_ptr<TSonucBilgisi> b = TestServer::signIn(*m_conn, user);
    b->SetCARINO(carino);
    return b;
}

void TestDenetim::saticininDegisiklikleri()
{
    Database &db = m_server->database();
    // Takes the lowest active, non-campaign item that is in neither customer 1's nor customer 3's
    // basket, so both adds below start from an item those baskets do not hold.
    const int stokno = int(*db.scalarInt(
        "SELECT MIN(STOKNO) FROM stok WHERE AKTIF = 1 AND KAMPANYALI = 0 AND STOKNO NOT IN"
        " (SELECT STOKNO FROM sepet WHERE CARINO IN (1, 3))"));
    TServerMethods1Client client(*m_conn);

    // SATICI2 (kind 2) for his customer 3: a line at a price of his own, its quantity, its
    // selection, its deletion.
    QCOMPARE(client.SepetEkle(giris(QStringLiteral("SATICI2"), 3), 3, stokno, QString(), QString(),
                              2, 18, 50, 5, 6, 0),
             1);
    // The new line is the highest SIRANO of customer 3 with VERENIDNO 6, the verenid just passed
    // to SepetEkle.
    const int sirano =
        int(*db.scalarInt("SELECT MAX(SIRANO) FROM sepet WHERE CARINO = 3 AND VERENIDNO = 6"));
    QCOMPARE(client.SepetGuncelle(giris(QStringLiteral("SATICI2"), 3), 3, 0, QString(), QString(),
                                  3, 18, 50, 5, 6, sirano),
             1);
    // SepetSecimGuncelle takes no session and its result is not checked, yet it is record #3; its
    // log line has no "-> result" part.
    client.SepetSecimGuncelle(sirano, 0);
    QCOMPARE(client.SepetSatirSil(giris(QStringLiteral("SATICI2"), 3), sirano, QString()), 1);

    // Not recorded: what changed nothing, what was refused, and a dealer's own changes.
    QCOMPARE(client.SepetSatirSil(giris(QStringLiteral("SATICI2"), 3), 999999, QString()), 0);
    // SATICI2 acting for customer 1 is refused with RemoteError, and the refused call must not be
    // recorded.
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.SepetEkle(giris(QStringLiteral("SATICI2"), 1), 1, stokno,
                                              QString(), QString(), 1, 18, 50, 0, 6, 0));
    // BAYI's own add succeeds with 1 but is missing from the expected log, because a dealer's own
    // changes are not recorded.
    QCOMPARE(client.SepetEkle(giris(QStringLiteral("BAYI"), 1), 1, stokno, QString(), QString(), 1,
                              18, 0, 0, 1, 0),
             1);

    // The prefix shared by every record: its number %1 (1 to 4 here), the fixed clock time, the
    // user, and the customer's number and code.
    const QString once = QStringLiteral("#%1  2024-05-06T09:00:00  SATICI2  cari 3 120.01.0003  ");
    // Exactly four records, in call order; numbers print with one decimal (quantity 2 as "2.0"),
    // and only the add carries the "(fiyat değişikliği)" suffix.
    const QString expected =
        once.arg(1) +
        QStringLiteral("SepetEkle  carino=3, stokno=%1, barkod=\"\", stokadi=\"\", miktar=2.0, "
                       "kdv=18.0, fiyat=50.0, indirim=5.0, verenid=6, k=0 -> 1 (fiyat "
                       "değişikliği)\n")
            .arg(stokno) +
        once.arg(2) +
        QStringLiteral("SepetGuncelle  carino=3, stokno=0, barkod=\"\", stokadi=\"\", miktar=3.0, "
                       "kdv=18.0, fiyat=50.0, indirim=5.0, verenid=6, _sepetsirano=%1 -> 1\n")
            .arg(sirano) +
        once.arg(3) + QStringLiteral("SepetSecimGuncelle  sirano=%1, secim=0\n").arg(sirano) +
        once.arg(4) +
        QStringLiteral("SepetSatirSil  satirno=%1, aciklamam=\"\" -> 1\n").arg(sirano);
    QCOMPARE(appserver::listChanges(db), expected);
    // Filtering by customer 1 or by user SATICI1 gives empty text, which shows that neither BAYI's
    // add nor the refused call was logged.
    QCOMPARE(appserver::listChanges(db, 1), QString());
    QCOMPARE(appserver::listChanges(db, std::nullopt, QStringLiteral("SATICI1")), QString());

    // The administrator's command lists the same.
    QProcess audit;
    // The binary is found relative to the test's own directory; with --customer 3 it must print
    // the same text, byte for byte, as listChanges.
    audit.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver"),
                {QStringLiteral("audit"), QStringLiteral("--db"), m_server->databasePath(),
                 QStringLiteral("--customer"), QStringLiteral("3")});
    QVERIFY(audit.waitForFinished(60000));
    QCOMPARE(audit.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(audit.readAllStandardOutput()), expected);
}

// The change and its record are stored in one transaction: when the record cannot be written
// (here a trigger refuses every new row of denetim) the salesperson's change is undone too, and
// the call fails; a dealer's own change, which is not recorded, goes through.
void TestDenetim::kayitYazilamazsaDegisiklikGeriAlinir()
{
    Database &db = m_server->database();
    // A non-empty PostgreSQL server name means the test runs there, and the trigger syntax differs
    // between the two databases.
    const bool postgres = !TestServer::postgresServer().isEmpty();
    if (postgres) {
        // PostgreSQL needs a function for the trigger to call, while SQLite can raise the error
        // inline.
        db.exec("CREATE FUNCTION denetim_kapali() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN RAISE EXCEPTION 'denetim kapalı'; END $$");
        db.exec("CREATE TRIGGER denetim_kapali BEFORE INSERT ON denetim FOR EACH ROW"
                " EXECUTE FUNCTION denetim_kapali()");
    } else {
        db.exec("CREATE TRIGGER denetim_kapali BEFORE INSERT ON denetim"
                " BEGIN SELECT RAISE(ABORT, 'denetim kapalı'); END");
    }
    // Snapshot of customer 3's line count, total quantity and orders, plus all audit rows; if any
    // part of a refused call were committed, the snapshot would differ.
    const auto durum = [&] {
        return QStringLiteral("%1 satır, %2 adet, %3 sipariş, %4 kayıt")
            .arg(*db.scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 3"))
            .arg(*db.scalarInt("SELECT CAST(COALESCE(SUM(MIKTAR), 0) AS INTEGER) FROM sepet"
                               " WHERE CARINO = 3"))
            .arg(*db.scalarInt("SELECT COUNT(*) FROM siparis WHERE CARINO = 3"))
            .arg(*db.scalarInt("SELECT COUNT(*) FROM denetim"));
    };
    const int stokno = int(*db.scalarInt("SELECT MIN(STOKNO) FROM stok WHERE AKTIF = 1 AND"
                                         " KAMPANYALI = 0 AND STOKNO NOT IN"
                                         " (SELECT STOKNO FROM sepet WHERE CARINO = 3)"));
    TServerMethods1Client client(*m_conn);
    const QString once = durum();
    // The add fails because inserting its audit row fails, and the basket line it inserted must be
    // rolled back with it.
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.SepetEkle(giris(QStringLiteral("SATICI2"), 3), 3, stokno,
                                              QString(), QString(), 4, 18, 50, 0, 6, 0));
    QCOMPARE(durum(), once);
    // An existing line of customer 3; deleting it also needs an audit row, so the call fails and
    // the line stays.
    const int satir = int(*db.scalarInt("SELECT MIN(SIRANO) FROM sepet WHERE CARINO = 3"));
    QVERIFY_THROWS_EXCEPTION(
        RemoteError, client.SepetSatirSil(giris(QStringLiteral("SATICI2"), 3), satir, QString()));
    // Placing an order is refused the same way, so the snapshot checked next must be unchanged.
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.SiparisKaydet(giris(QStringLiteral("SATICI2"), 3), 3, 2, 1,
                                                  QStringLiteral("denetim"), 6, 1));
    QCOMPARE(durum(), once);

    // Not recorded, so not refused: the dealer's own basket.
    const qint64 bayi = *db.scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1");
    QCOMPARE(client.SepetEkle(giris(QStringLiteral("BAYI"), 1), 1, stokno, QString(), QString(), 1,
                              18, 0, 0, 1, 0),
             1);
    // The check is only that the count did not fall, not that it grew.
    QVERIFY(*db.scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1") >= bayi);

    // With the record possible again, the same change is stored with it.
    db.exec("DROP TRIGGER denetim_kapali" + std::string(postgres ? " ON denetim" : ""));
    QCOMPARE(client.SepetEkle(giris(QStringLiteral("SATICI2"), 3), 3, stokno, QString(), QString(),
                              4, 18, 50, 0, 6, 0),
             1);
    QVERIFY(durum() != once);
    // endsWith is used because customer 3's records from the earlier test come first; the new add
    // must be the last record.
    QVERIFY(appserver::listChanges(db, 3).endsWith(
        QStringLiteral("SepetEkle  carino=3, stokno=%1, barkod=\"\", stokadi=\"\", miktar=4.0, "
                       "kdv=18.0, fiyat=50.0, indirim=0.0, verenid=6, k=0 -> 1 (fiyat "
                       "değişikliği)\n")
            .arg(stokno)));
}

QTEST_GUILESS_MAIN(TestDenetim)
#include "tst_denetim.moc"
