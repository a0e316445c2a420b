// The server's database on PostgreSQL beside SQLite: the placeholders numbered for libpq, the
// stock search answering the same rows in the same order on both (the demo data loaded into
// each), and the copy of an SQLite database into PostgreSQL with every row, its keys going on
// after the copied ones. The parts that need a PostgreSQL server run when KERVO_TEST_POSTGRES
// names one (scripts/test starts one of its own).
#include "admin/copydatabase.h"
#include "calls/accounts.h"
#include "calls/servertime.h"
#include "demo/demodata.h"
#include "methods/area_catalogue.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "publishing/publishing.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"
#include "storage/schema.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"
#include "wire/tablewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kervo;
using namespace kervo::appserver;

class TestPostgres : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void placeholders_data();
    void placeholders();
    void stockSearchSame_data();
    void stockSearchSame();
    void orderedTextsSame();
    void copyFromSqlite();
    void sessionOnEveryInstance();
    void documentOnEveryInstance();
    void instancesStartAtOnce();

private:
    // Starts "kervo-appserver serve" on db in its own working folder; answers its port (0 when
    // it did not start).
    int startServer(QProcess &server, const QString &db, const QString &workingFolder);
    static QString exe();
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_sqlite;
    std::unique_ptr<TestPostgresDatabase> m_pgDatabase;
    std::unique_ptr<Database> m_pg;
};

void TestPostgres::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (TestServer::postgresServer().isEmpty())
        return;
    // The same demo data, generated from the same seed, in both.
    m_sqlite = std::make_unique<Database>(m_dir.filePath(QStringLiteral("a.db")).toStdString());
    createSchema(*m_sqlite);
    loadDemoData(*m_sqlite, TestServer::smallDemo());
    m_pgDatabase = std::make_unique<TestPostgresDatabase>();
    m_pg = std::make_unique<Database>(m_pgDatabase->location().toStdString());
    createSchema(*m_pg);
    loadDemoData(*m_pg, TestServer::smallDemo());
}

void TestPostgres::cleanupTestCase()
{
    m_pg.reset();
    m_pgDatabase.reset();
    m_sqlite.reset();
}

void TestPostgres::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << "SELECT 1"
                          << "SELECT 1" << 0;
    QTest::newRow("in order") << "UPDATE t SET a = ? WHERE b = ? AND c IN (?, ?)"
                              << "UPDATE t SET a = $1 WHERE b = $2 AND c IN ($3, $4)" << 4;
    QTest::newRow("in a literal") << "SELECT '?', ? FROM t WHERE x = 'it''s ?'"
                                  << "SELECT '?', $1 FROM t WHERE x = 'it''s ?'" << 1;
    QTest::newRow("quoted name") << "SELECT \"a?\" FROM t WHERE b = ?"
                                 << "SELECT \"a?\" FROM t WHERE b = $1" << 1;
    QTest::newRow("comments") << "SELECT ? -- why?\n, /* ? */ ?"
                              << "SELECT $1 -- why?\n, /* ? */ $2" << 2;
}

void TestPostgres::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(int, count);
    int n = -1;
    QCOMPARE(QString::fromStdString(numberedPlaceholders(sql.toStdString(), &n)), numbered);
    QCOMPARE(n, count);
}

void TestPostgres::stockSearchSame_data()
{
    QTest::addColumn<QString>("text");
    // Short and long words, Turkish letters in either case, several words, characters that are
    // special to LIKE or to FTS5, and words that find nothing.
    for (const char *text :
         {"a",   "fr",    "FRE",    "fren",    "balata", "fren balata", "BALATA ön", "ı",
          "İŞ",  "keçe",  "KECE",   "dis",     "dişli",  "ç",           "1",         "10",
          "0 1", "a b c", "%",      "_",       "1%",     "\\",          "\"",        "'",
          "-",   "a-",    "zzzzzz", "ön arka", "kit",    "SET",         "r-",        "x"})
        QTest::newRow(text) << QString::fromUtf8(text);
    // Parts of the stored texts themselves: codes, names and a piece across a field boundary.
    if (!m_sqlite)
        return;
    Statement st = m_sqlite->prepare(
        "SELECT KOD, ADI, substr(ARAMA, 5, 7) FROM stok WHERE STOKNO IN (1, 17, 123, 299)");
    while (st.step()) {
        for (int i = 0; i < 3; ++i) {
            const QString t = st.qstring(i);
            QTest::addRow("data %s", qPrintable(t)) << t;
        }
    }
}

void TestPostgres::stockSearchSame()
{
    if (!m_pg)
        QSKIP("KERVO_TEST_POSTGRES names no PostgreSQL server");
    QFETCH(QString, text);
    const auto answer = [&](Database &db, int &rows) {
        wire::TableWriter out;
        rows = writeStockSearch(out, db, text, 12.5, false, true);
        return out.finish();
    };
    int sqliteRows = 0, pgRows = 0;
    const std::string onSqlite = answer(*m_sqlite, sqliteRows);
    const std::string onPg = answer(*m_pg, pgRows);
    QCOMPARE(pgRows, sqliteRows);
    QCOMPARE(QString::fromStdString(onPg), QString::fromStdString(onSqlite));
}

void TestPostgres::orderedTextsSame()
{
    if (!m_pg)
        QSKIP("KERVO_TEST_POSTGRES names no PostgreSQL server");
    // Texts sort byte by byte on both (the "C" collation on PostgreSQL): mixed case, Turkish
    // letters, punctuation and blanks.
    const auto ordered = [](Database &db) {
        QStringList out;
        Statement st = db.prepare("SELECT ADI FROM stok ORDER BY ADI, STOKNO");
        while (st.step())
            out << st.qstring(0);
        Statement c = db.prepare("SELECT CARIADI FROM cariler ORDER BY CARIADI DESC, CARINO");
        while (c.step())
            out << c.qstring(0);
        return out;
    };
    QCOMPARE(ordered(*m_pg), ordered(*m_sqlite));
}

void TestPostgres::copyFromSqlite()
{
    if (!m_pg)
        QSKIP("KERVO_TEST_POSTGRES names no PostgreSQL server");
    // Sessions, failed sign-ins and an audit record too: every table has rows.
    m_sqlite->exec("INSERT INTO oturumlar (TOKENOZETI, KULLANICINO, ACILIS, BITIS)"
                   " VALUES ('ab', 1, '2026-01-01T00:00:00', '2026-01-02T00:00:00')");
    TestPostgresDatabase target;
    Database to(target.location().toStdString());
    const std::vector<CopiedTable> tables = copyDatabase(*m_sqlite, to);
    QCOMPARE(tables.size(), schemaTables().size());
    for (const CopiedTable &t : tables) {
        // The documents of the SQLite folder become pieces in PostgreSQL.
        if (t.name == "belge_parca")
            QVERIFY(t.sourceRows == 0 && t.targetRows > 0);
        else
            QVERIFY2(t.sourceRows == t.targetRows, t.name.c_str());
        if (t.name == "stok" || t.name == "stok_resim" || t.name == "oturumlar" ||
            t.name == "sepet")
            QVERIFY2(t.sourceRows > 0, t.name.c_str());
    }
    // Bytes and money as they were.
    const auto digest = [](Database &db) {
        QStringList out;
        Statement st = db.prepare("SELECT s.STOKNO, s.LISTEFIYATI, r.RESIM FROM stok s"
                                  " JOIN stok_resim r ON r.STOKNO = s.STOKNO ORDER BY s.STOKNO");
        while (st.step())
            out << QStringLiteral("%1 %2 %3")
                       .arg(st.int64(0))
                       .arg(st.real(1), 0, 'g', 17)
                       .arg(QString::fromLatin1(
                           QByteArray(st.blob(2).data(), qsizetype(st.blob(2).size())).toHex()));
        return out;
    };
    QCOMPARE(digest(to), digest(*m_sqlite));
    Statement documents = m_sqlite->prepare("SELECT SIRANO FROM belge ORDER BY SIRANO");
    int copiedDocuments = 0;
    while (documents.step()) {
        const int n = documents.int32(0);
        const QByteArray bytes = documentBytes(*m_sqlite, n);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(documentBytes(to, n), bytes);
        ++copiedDocuments;
    }
    QVERIFY(copiedDocuments > 0);
    QCOMPARE(*to.scalarInt("SELECT COUNT(*) FROM belge WHERE DEPOADI <> ''"), 0);
    // New rows are numbered after the copied ones.
    const std::int64_t last = *to.scalarInt("SELECT MAX(SIRANO) FROM sepet");
    Statement add = to.prepareInsert(
        "INSERT INTO sepet (CARINO, STOKNO, MIKTAR, BIRIMFIYAT, TARIH) VALUES (1, 1, 1, 1, '')",
        "SIRANO");
    QCOMPARE(add.runInsert(), last + 1);
    // A second copy into a database that holds data is refused and changes nothing.
    QVERIFY_THROWS_EXCEPTION(AdminError, copyDatabase(*m_sqlite, to));
    QCOMPARE(*to.scalarInt("SELECT MAX(SIRANO) FROM sepet"), last + 1);
}

// Two instances of the server on one database (PostgreSQL under scripts/test, else one SQLite
// file): a session opened on one is accepted by the other, and wrong passwords sent to either
// count together.
void TestPostgres::sessionOnEveryInstance()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    TestServer server({}, o);
    const QString secondPort =
        server.connection(server.addInstance())->param(QStringLiteral("Port"));
    const auto status = [](Connection &c) {
        try {
            TServerMethods1Client(c).SepetVer(1);
        } catch (const RemoteError &e) {
            return e.httpStatus();
        }
        return 200;
    };

    std::unique_ptr<Connection> first = server.connection();
    first->open();
    QVERIFY(TestServer::signIn(*first, QStringLiteral("BAYI"))->Sirano() != 0);
    std::unique_ptr<Connection> second = first->cloneConnection();
    second->setParam(QStringLiteral("Port"), secondPort);
    second->open();
    QCOMPARE(status(*second), 200);
    QCOMPARE(status(*first), 200);

    // Five wrong passwords from one address, on the two instances in turn: the right one from
    // there is refused then, on either. The server's clock stands still meanwhile, so that the
    // waits the wrong ones earn have not run out however long the sign-ins take.
    const QDateTime now = appserver::serverNow();
    appserver::setServerClock([now] { return now; });
    const auto clockBack = qScopeGuard([] { appserver::setServerClock({}); });
    for (int i = 0; i < 5; ++i) {
        Connection &c = i % 2 ? *second : *first;
        QCOMPARE(TestServer::signIn(c, QStringLiteral("BAYI"), QStringLiteral("yanlış"))->Sirano(),
                 0);
    }
    QCOMPARE(TestServer::signIn(*second, QStringLiteral("BAYI"))->Sirano(), 0);
    QCOMPARE(status(*second), 401);
    QCOMPARE(TestServer::signIn(*first, QStringLiteral("BAYI"))->Sirano(), 0);
}

QString TestPostgres::exe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
}

int TestPostgres::startServer(QProcess &server, const QString &db, const QString &workingFolder)
{
    server.setWorkingDirectory(workingFolder);
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(exe(), {"serve", "--db", db, "--port", "0", "--bind", "127.0.0.1"});
    if (!server.waitForStarted(10000))
        return 0;
    QString out;
    for (int i = 0; i < 300 && !out.contains(u'\n'); ++i) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardOutput());
    }
    const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// On PostgreSQL a document is kept in the database: added by the administrator's command in one
// place, it is downloaded through each of two instances started elsewhere, none of the three
// making a folder of its own; removed, it is gone from both.
void TestPostgres::documentOnEveryInstance()
{
    if (!m_pg)
        QSKIP("KERVO_TEST_POSTGRES names no PostgreSQL server");
    TestPostgresDatabase target;
    const QString db = target.location();
    QTemporaryDir admin, first, second;
    QCOMPARE(QProcess::execute(exe(), {"init", "--db", db, "--demo", "--demo-items", "50",
                                       "--demo-pictures", "1", "--demo-customers", "5"}),
             0);
    // Several pieces, the last a short one.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 2 * kDocumentPiece + 1000; ++i)
        bytes += QByteArray::number(i * 7919) + '\n';
    {
        QFile f(admin.filePath(QStringLiteral("fiyat listesi.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto command = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(admin.path());
        p.start(exe(), args);
        p.waitForFinished(60000);
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const auto added = command({"document", "add", "--db", db, "--description", "Fiyat listesi",
                                "--file", "fiyat listesi.csv"});
    QCOMPARE(added.first, 0);
    Database d(db.toStdString());
    const int sirano = int(*d.scalarInt("SELECT MAX(SIRANO) FROM belge"));
    QCOMPARE(
        *d.scalarInt("SELECT COUNT(*) FROM belge_parca WHERE SIRANO = " + std::to_string(sirano)),
        3);
    const auto listed = command({"document", "list", "--db", db});
    QCOMPARE(listed.first, 0);
    QVERIFY2(listed.second.contains(
                 QStringLiteral("\"Fiyat listesi\"  fiyat listesi.csv  %1 bayt").arg(bytes.size())),
             qPrintable(listed.second));

    QProcess one, two;
    const int ports[] = {startServer(one, db, first.path()), startServer(two, db, second.path())};
    for (const int port : ports) {
        QVERIFY(port > 0);
        Connection c;
        c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c.setParam(QStringLiteral("Port"), QString::number(port));
        c.open();
        QVERIFY(TestServer::signIn(c, QStringLiteral("BAYI"))->Sirano() != 0);
        TServerMethods1Client client(c);
        qint64 size = 0;
        QString name;
        QCOMPARE(*client.BelgeIndir(sirano, size, name), bytes);
        QCOMPARE(size, qint64(bytes.size()));
        QCOMPARE(name, QStringLiteral("fiyat listesi.csv"));
        // Once more, from the instance's copy.
        QCOMPARE(*client.BelgeIndir(sirano, size, name), bytes);
    }
    QCOMPARE(command({"document", "remove", QString::number(sirano), "--db", db}).first, 0);
    QCOMPARE(
        *d.scalarInt("SELECT COUNT(*) FROM belge_parca WHERE SIRANO = " + std::to_string(sirano)),
        0);
    for (const int port : ports) {
        Connection c;
        c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c.setParam(QStringLiteral("Port"), QString::number(port));
        c.open();
        TestServer::signIn(c, QStringLiteral("BAYI"));
        qint64 size = -1;
        QString name;
        QCOMPARE(TServerMethods1Client(c).BelgeIndir(sirano, size, name)->size(), 0);
        QCOMPARE(size, 0);
    }
    for (QProcess *p : {&one, &two}) {
        p->terminate();
        QVERIFY(p->waitForFinished(10000));
    }
    QCOMPARE(QDir(first.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(QDir(second.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(QDir(admin.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("fiyat listesi.csv")});
}

// Two administrators making the schema of a new database at once, then two instances starting
// on it at once: everything the schema needs is made under its lock, so each starts cleanly
// and serves.
void TestPostgres::instancesStartAtOnce()
{
    if (!m_pg)
        QSKIP("KERVO_TEST_POSTGRES names no PostgreSQL server");
    TestPostgresDatabase target;
    const QString db = target.location();
    QTemporaryDir folder;
    QString errors;
    {
        QProcess a, b;
        for (QProcess *p : {&a, &b})
            p->start(exe(), {"init", "--db", db});
        for (QProcess *p : {&a, &b}) {
            QVERIFY(p->waitForFinished(60000));
            errors += QString::fromUtf8(p->readAllStandardError());
            QVERIFY2(p->exitCode() == 0, qPrintable(errors));
        }
    }
    QProcess one, two;
    one.setWorkingDirectory(folder.path());
    two.setWorkingDirectory(folder.path());
    for (QProcess *p : {&one, &two}) {
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(exe(), {"serve", "--db", db, "--port", "0", "--bind", "127.0.0.1"});
    }
    for (QProcess *p : {&one, &two}) {
        QString out;
        for (int i = 0; i < 300 && !out.contains(u'\n'); ++i) {
            p->waitForReadyRead(200);
            out += QString::fromUtf8(p->readAllStandardOutput());
        }
        const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
        Connection c;
        c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c.setParam(QStringLiteral("Port"), m.captured(1));
        c.open();
        QCOMPARE(TServerMethods1Client(c).EchoString(QStringLiteral("merhaba")),
                 QStringLiteral("merhaba"));
    }
    // The mail sender has started on each and found its table.
    QTest::qWait(500);
    for (QProcess *p : {&one, &two}) {
        p->terminate();
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
        errors += QString::fromUtf8(p->readAllStandardError());
    }
    for (const char *fault : {"duplicate key", "hata", "kuyruğu", "already exists"})
        QVERIFY2(!errors.contains(QString::fromUtf8(fault)), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_postgres.moc"
