// What goes back to the ERP: an order placed (or a mail stored) is in the outbox with it, in the
// same transaction; "export orders" writes each order exactly once, even when the exporting
// process is killed (SIGKILL) at any step of a run; the three file formats. On SQLite, or on
// PostgreSQL while KERVO_TEST_POSTGRES names a server.
#include "calls/outbox.h"
#include "erp/exporter.h"
#include "mail/outgoingmail.h"
#include "platform/rpc/connection.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// A customer, an item and orders 1..n of one line each, in the outbox as placing them puts them.
void seedOrders(Database &db, int first, int last)
{
    // ON CONFLICT DO NOTHING lets seedOrders run more than once on one database, as with orders
    // 1..3 and then 4.
    db.exec("INSERT INTO cariler (CARINO, CARIKOD, CARIADI) VALUES (1, 'C1', 'CARİ; BİR')"
            " ON CONFLICT (CARINO) DO NOTHING");
    db.exec("INSERT INTO stok (STOKNO, KOD, ADI) VALUES (1, 'A1', 'FREN BALATASI')"
            " ON CONFLICT (STOKNO) DO NOTHING");
    for (int idno = first; idno <= last; ++idno) {
        // Each order, its line and its outbox entry go in one transaction, the way placing an
        // order stores them.
        db.transaction([&] {
            Statement o = db.prepare(
                "INSERT INTO siparis (IDNO, CARINO, TARIH, KDVDAHIL) VALUES (?, 1, ?, ?)");
            // KDVDAHIL is idno times 1.5, so order 2 gets 3.0.
            o.bind(1, idno).bind(2, "2026-12-13T08:00:00").bind(3, idno * 1.5);
            o.run();
            Statement l = db.prepare("INSERT INTO siparis_satir (IDNO, STOKNO, MIKTAR,"
                                     " BIRIMFIYAT, KALAN) VALUES (?, 1, ?, 10, ?)");
            // Quantity and remaining are both the order number, so order 2's line has MIKTAR 2.0,
            // which formats checks.
            l.bind(1, idno).bind(2, double(idno)).bind(3, double(idno));
            l.run();
            putInOutbox(db, kOutboxOrder, idno);
        });
    }
}

// How often each order stands in the folder's JSON files; hidden files too, so that a temporary
// file left behind shows.
std::map<int, int> ordersInFiles(const QString &folder, QStringList &leftovers)
{
    std::map<int, int> seen;
    const QDir dir(folder);
    // QDir::Hidden makes dot-named temporary files visible; any name not ending in .json is
    // reported as a leftover instead of being read.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(u".json"_qs)) {
            leftovers << name;
            continue;
        }
        QFile f(dir.filePath(name));
        // The open is not checked; an unreadable file gives an empty read, a null document and an
        // empty object, so none of its orders are counted.
        f.open(QIODevice::ReadOnly);
        const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
        // Each IDNO under KAYITLAR is counted; an order written twice shows as 2.
        for (const QJsonValue &record : doc.value(u"KAYITLAR"_qs).toArray())
            ++seen[record.toObject().value(u"IDNO"_qs).toInt()];
    }
    return seen;
}

} // namespace

class TestErpExport : public QObject
{
    Q_OBJECT
private slots:
    void placedOrderIsInTheOutbox();
    void eachOrderExportedOnce_data();
    void eachOrderExportedOnce();
    void formats();

private:
    // Returns the process's exit code, -1 when it crashed or was killed, and -2 when it did not
    // finish within two minutes.
    int runExport(const QString &db, const QString &folder, const QString &stopAt,
                  const QStringList &extra = {}, QByteArray *output = nullptr);
};

void TestErpExport::placedOrderIsInTheOutbox()
{
    TestServer::Options options;
    options.demoData = true;
    TestServer server({}, options);
    auto connection = server.connection();
    connection->open();
    const auto record = TestServer::signIn(*connection, u"BAYI"_qs);
    TServerMethods1Client api(*connection);
    // Each call gets a fresh copy of the signed-in record, so the original stays usable for
    // Sirano().
    const auto session = [&] {
        auto s = std::make_unique<TSonucBilgisi>();
        s->Kopyala(*record);
        return s;
    };
    Database &db = server.database();
    const auto outbox = [&] {
        // value_or(-1) keeps a missing result from looking like a real count.
        return db.scalarInt("SELECT COUNT(*) FROM erp_giden WHERE TUR = 'siparis'").value_or(-1);
    };
    const qint64 before = outbox();
    const qint64 lastOrder = db.scalarInt("SELECT MAX(IDNO) FROM siparis").value_or(0);

    // An empty basket places no order and puts nothing in the outbox.
    api.SepetHepsiniSil(session());
    // With the basket emptied first, SiparisKaydet returns false and the outbox count must stay
    // the same.
    QVERIFY(!api.SiparisKaydet(session(), 1, 2, 1, u"boş"_qs, record->Sirano(), 1));
    QCOMPARE(outbox(), before);

    QVERIFY(api.SepetEkle(session(), 1, 5, QString(), QString(), 2, 18, 0, 0, 1, 0) > 0);
    QVERIFY(api.SiparisKaydet(session(), 1, 2, 1, u"ilk"_qs, record->Sirano(), 1));
    QCOMPARE(outbox(), before + 1);
    // Sorting by SIRANO descending puts the newest outbox row first; its KAYITNO must be above the
    // previous highest order and its key "KERVO-SIPARIS-" plus that number.
    Statement st = db.prepare("SELECT KAYITNO, ANAHTAR FROM erp_giden ORDER BY SIRANO DESC");
    QVERIFY(st.step());
    QVERIFY(st.int64(0) > lastOrder);
    QCOMPARE(st.qstring(1), u"KERVO-SIPARIS-"_qs + QString::number(st.int64(0)));

    // A mail to the company goes in with the mail.
    OutgoingMail mail;
    mail.kind = u"mesaj"_qs;
    mail.message = u"merhaba"_qs;
    // The returned number is the outbox row's KAYITNO, and its TUR is the mail's kind.
    const qint64 mailNo = storeOutgoingMail(db, mail, u"2026-12-13T08:00:00"_qs);
    Statement m = db.prepare("SELECT TUR FROM erp_giden WHERE KAYITNO = ? AND TUR <> 'siparis'");
    m.bind(1, std::int64_t(mailNo));
    QVERIFY(m.step());
    QCOMPARE(m.qstring(0), u"mesaj"_qs);
}

int TestErpExport::runExport(const QString &db, const QString &folder, const QString &stopAt,
                             const QStringList &extra, QByteArray *output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only set for the kill cases; such a run is expected to end as a crash exit (-1), which the
    // test checks.
    if (!stopAt.isEmpty())
        env.insert(u"KERVO_STOP_AT"_qs, stopAt);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + u"/../kervo-appserver"_qs,
            QStringList{u"export"_qs, u"orders"_qs, u"--db"_qs, db, u"--to"_qs, folder} + extra);
    if (!p.waitForFinished(120000))
        return -2;
    if (output)
        *output = p.readAllStandardOutput();
    // A crash exit is mapped to -1 so it cannot be mistaken for an exit code.
    return p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
}

void TestErpExport::eachOrderExportedOnce_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<bool>("filePerRecord");
    QTest::newRow("not killed") << QString() << false;
    QTest::newRow("killed after the temporary file") << u"export-written"_qs << false;
    QTest::newRow("killed after taking the records") << u"export-taken"_qs << false;
    QTest::newRow("killed after the rename") << u"export-renamed"_qs << false;
    QTest::newRow("file per order, killed after the rename") << u"export-renamed"_qs << true;
}

void TestErpExport::eachOrderExportedOnce()
{
    QFETCH(QString, stopAt);
    QFETCH(bool, filePerRecord);
    QTemporaryDir dir;
    const TestDatabase database(dir.filePath(u"kervo.db"_qs));
    const QString location = QString::fromStdString(database.location());
    const QString out = dir.filePath(u"giden"_qs);
    QVERIFY(QDir().mkpath(out));
    const QStringList extra = {u"--format"_qs, u"json"_qs};
    const QStringList options =
        filePerRecord ? extra + QStringList{u"--file-per-record"_qs} : extra;
    {
        Database db(location.toStdString());
        createSchema(db);
        seedOrders(db, 1, 3);
    }
    // The first run exports orders 1..3 or is killed at the named step, leaving whatever that step
    // left.
    QCOMPARE(runExport(location, out, stopAt, options), stopAt.isEmpty() ? 0 : -1);
    {
        // An order placed between the runs.
        Database db(location.toStdString());
        seedOrders(db, 4, 4);
    }
    // The second run must finish what the killed run left and add order 4, without writing any
    // order again.
    QCOMPARE(runExport(location, out, QString(), options), 0);
    QByteArray said;
    // A third run finds nothing new and must print this message.
    QCOMPARE(runExport(location, out, QString(), options, &said), 0);
    QVERIFY2(said.contains("Aktarılacak yeni kayıt yok."), said.constData());

    QStringList leftovers;
    const std::map<int, int> seen = ordersInFiles(out, leftovers);
    // An empty leftovers list shows that no temporary file survived the kill.
    QCOMPARE(leftovers, QStringList());
    // Each of orders 1 to 4 appears in exactly one file record, whichever step the run was killed
    // at.
    QCOMPARE(seen, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    Database db(location.toStdString());
    // No outbox row may still have an empty AKTARILDI after the runs.
    QCOMPARE(db.scalarInt("SELECT COUNT(*) FROM erp_giden WHERE AKTARILDI = ''").value_or(-1), 0);
}

void TestErpExport::formats()
{
    QTemporaryDir dir;
    const TestDatabase database(dir.filePath(u"kervo.db"_qs));
    const QString location = QString::fromStdString(database.location());
    Database db(location.toStdString());
    createSchema(db);
    seedOrders(db, 1, 2);

    erp::ExportOptions o;
    o.kind = kOutboxOrder;
    o.folder = dir.path();
    o.format = erp::ExportFormat::Csv;
    const erp::ExportReport csv = erp::exportOutbox(db, o);
    QCOMPARE(csv.records, 2);
    QCOMPARE(csv.files.size(), 1);
    QFile f(csv.files.front());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lines are split on CRLF, and empty pieces (such as after the final line break) are dropped.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // the header and one line of each order
    QVERIFY(lines[0].contains(u"IDNO;ANAHTAR;TARIH;CARIKOD;CARIADI"_qs));
    // Fields are separated by semicolons, so a customer name containing one is quoted.
    QVERIFY2(lines[2].startsWith(u"2;KERVO-SIPARIS-2;2026-12-13T08:00:00;C1;\"CARİ; BİR\""_qs),
             qPrintable(lines[2]));
    QVERIFY2(lines[2].contains(u";A1;"_qs), qPrintable(lines[2]));

    // Only order 3 is new; orders 1 and 2 are already exported, so this run reports one record.
    seedOrders(db, 3, 3);
    o.format = erp::ExportFormat::Xlsx;
    const erp::ExportReport xlsx = erp::exportOutbox(db, o);
    QCOMPARE(xlsx.records, 1);
    QVERIFY(xlsx.files.front().endsWith(u".xlsx"_qs));
    QFile x(xlsx.files.front());
    QVERIFY(x.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, which starts with "PK".
    QVERIFY(x.read(2) == "PK");

    // The webhook's body of an order: its lines with it.
    const QJsonObject one =
        QJsonDocument::fromJson(erp::outboxRecordJson(db, kOutboxOrder, 2)).object();
    QCOMPARE(one.value(u"ANAHTAR"_qs).toString(), u"KERVO-SIPARIS-2"_qs);
    QCOMPARE(one.value(u"SATIRLAR"_qs).toArray().size(), 1);
    QCOMPARE(one.value(u"SATIRLAR"_qs).toArray()[0].toObject().value(u"MIKTAR"_qs).toDouble(), 2.0);
}

QTEST_GUILESS_MAIN(TestErpExport)
#include "tst_erpexport.moc"
