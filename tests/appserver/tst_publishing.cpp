// What the distributor publishes and what the clients are answered: the publishing commands of
// kervo-appserver (news line, banner, rates, announcements, documents, new and campaign items)
// with their listings and removals, bad input refused with nothing changed, and the content
// methods on a live server with demo data (which is published through the same code).
#include "demo/demodata.h"
#include "demo/demofiles.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "publishing/publishing.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/acilisekran.h"
#include "wire/acilisekranlar.h"
#include "wire/resimhex.h"
#include "wire/sonucbilgisi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <cstdio>

#include <unistd.h>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// Outcome of one run of the kervo-appserver program: its exit code and everything it wrote on
// stdout and stderr.
struct Run
{
    // Stays -1 when the program timed out or did not exit normally. A row expecting 0, 1 or 2 then
    // fails instead of passing by chance.
    int exitCode = -1;
    QString out;
    QString err;
};

// A small solid-colour PNG made in memory. It is a valid picture for the announcement cases, and
// it is refused where a GIF is required.
QByteArray pngBytes()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return out;
}

// A failed open records a test failure but only returns from this helper. The calling test carries
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs these slots in the order declared. Every data function runs after initTestCase, so
// m_server is already there when storedNameStaysInFolder_data asks it for its path.
class TestPublishing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandsPublishListAndRemove();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void plainFileNames_data();
    void plainFileNames();
    void ratesNewsAndBanner();
    void openingScreens();
    void badges();
    void documentsFromFiles();
    void storedNameStaysInFolder_data();
    void storedNameStaysInFolder();
    void nameSentIsPlain_data();
    void nameSentIsPlain();
    void campaignList();

private:
    // Runs the program with args and waits for it to finish. It never throws; see Run for what a
    // timeout gives.
    Run run(const QStringList &args);
    // Everything the publishing commands may change, as one text.
    QString snapshot();

    // Absolute path of the program, checked to be executable before any command runs.
    QString m_exe;
    QTemporaryDir m_dir;
    // The file the publishing commands are pointed at with --db. snapshot reads it.
    QString m_db;
    // A live server with demo data. The client-side tests check its answers against
    // m_server->database().
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_conn;
};

void TestPublishing::initTestCase()
{
    // The program is expected in the folder above the test binary's own folder.
    m_exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QVERIFY(QFileInfo(m_exe).isExecutable());
    m_db = m_dir.filePath(QStringLiteral("icerik.sqlite"));
    // Builds m_db through the program's own init command with demo data. The exit code is checked
    // with stderr as the failure message.
    const Run r = run({"init", "--db", m_db, "--demo", "--demo-items", "300", "--demo-pictures",
                       "3", "--demo-customers", "8"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
    m_conn = m_server->connection();
    m_conn->open();
    // The result is not kept here. This sign-in only gives the connection a session; badges and
    // campaignList sign in again to get the customer record.
    TestServer::signIn(*m_conn, QStringLiteral("BAYI"));
}

void TestPublishing::cleanupTestCase()
{
    // The connection goes before the server it talks to.
    m_conn.reset();
    m_server.reset();
}

Run TestPublishing::run(const QStringList &args)
{
    QProcess p;
    p.start(m_exe, args);
    // Closing stdin means a command that reads input sees end of file instead of waiting until the
    // 120 second limit.
    p.closeWriteChannel();
    Run r;
    // On timeout the process is killed and the returned Run keeps exitCode -1 with empty texts.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1, never as the exit code of a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Opens m_db anew on each call, so it sees what the separate command processes wrote.
QString TestPublishing::snapshot()
{
    Database db(m_db.toStdString());
    QString out;
    for (const char *sql :
         {"SELECT DEGER FROM ayarlar WHERE ADI = 'kayanyazi'",
          "SELECT group_concat(SIRANO || ':' || length(RESIM)) FROM banner",
          "SELECT group_concat(KUR || ':' || DEGER) FROM doviz_kuru",
          "SELECT group_concat(SIRANO || ':' || BASLIK || ':' || ARAMA) FROM acilis_ekran",
          "SELECT group_concat(SIRANO || ':' || ADI || ':' || DEPOADI) FROM belge",
          "SELECT group_concat(STOKNO) FROM stok WHERE YENI = 1",
          "SELECT group_concat(STOKNO || ':' || KAMPANYAFIYATI) FROM stok WHERE KAMPANYALI = 1"}) {
        Statement st = db.prepare(sql);
        // Each query adds exactly one line, so a change in one table cannot slip into another
        // table's line. For example, two banners numbered 1 and 3 with pictures of 2048 and 512
        // bytes give the line "1:2048,3:512".
        out += (st.step() ? st.qstring(0) : QString()) + u'\n';
    }
    // The documents folder sits beside the database file. Only the names of its files are
    // compared, not their contents.
    out += QDir((m_db + QStringLiteral("-belgeler"))).entryList(QDir::Files).join(u',');
    return out;
}

void TestPublishing::commandsPublishListAndRemove()
{
    const QString png = m_dir.filePath(QStringLiteral("duyuru.png"));
    writeFile(png, pngBytes());
    const QString pdf = m_dir.filePath(QStringLiteral("liste.pdf"));
    writeFile(pdf, QByteArray("%PDF-1.4 deneme"));

    // The dollar rate is given with a decimal comma and the euro rate with a dot. Both must be
    // listed with a dot.
    Run r = run({"rates", "set", "--db", m_db, "--usd", "18,65", "--eur", "19.9"});
    QCOMPARE(r.exitCode, 0);
    r = run({"rates", "list", "--db", m_db});
    QVERIFY2(r.out.contains(QStringLiteral("USD 18.65")) &&
                 r.out.contains(QStringLiteral("EUR 19.9")),
             qPrintable(r.out));

    // The markup is stored and shown exactly as given.
    QCOMPARE(run({"news", "set", "--db", m_db, "--text", "<b>Yeni</b> kampanya"}).exitCode, 0);
    QCOMPARE(run({"news", "show", "--db", m_db}).out.trimmed(),
             QStringLiteral("<b>Yeni</b> kampanya"));

    r = run({"announcement", "add", "--db", m_db, "--title", "Yılbaşı Fırsatları", "--picture", png,
             "--search", "#KAMPANYA#", "--order", "9"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The new record's number is the second blank-separated word of the output. For an output like
    // "x 7 y" it is "7".
    const QString number = r.out.section(u' ', 1, 1);
    QVERIFY(run({"announcement", "list", "--db", m_db}).out.contains(QStringLiteral("Yılbaşı")));
    {
        // Stored as JPEG, whatever format it came in.
        Database db(m_db.toStdString());
        // Reads the stored picture back to see which format it was saved in.
        Statement st = db.prepare("SELECT RESIM FROM acilis_ekran WHERE SIRANO = ?");
        st.bind(1, number.toInt());
        QVERIFY(st.step());
        QBuffer b;
        b.setData(QByteArray(st.blob(0).data(), qsizetype(st.blob(0).size())));
        QCOMPARE(QImageReader(&b).format(), QByteArray("jpeg"));
    }
    QCOMPARE(run({"announcement", "remove", number, "--db", m_db}).exitCode, 0);
    QVERIFY(!run({"announcement", "list", "--db", m_db}).out.contains(QStringLiteral("Yılbaşı")));

    // --name carries folder parts. The listing must show only "aralik.pdf", and exactly one file
    // ending in that name may appear inside the documents folder.
    r = run({"document", "add", "--db", m_db, "--description", "Aralık Listesi", "--file", pdf,
             "--name", "../../aralik.pdf"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString doc = r.out.section(u' ', 1, 1);
    QVERIFY(run({"document", "list", "--db", m_db}).out.contains(QStringLiteral("aralik.pdf")));
    const QStringList files =
        QDir((m_db + QStringLiteral("-belgeler"))).entryList({"*aralik.pdf"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // Removing the record also removes its file from the folder.
    QCOMPARE(run({"document", "remove", doc, "--db", m_db}).exitCode, 0);
    QVERIFY(QDir((m_db + QStringLiteral("-belgeler")))
                .entryList({"*aralik.pdf"}, QDir::Files)
                .isEmpty());

    // Takes the first item that is neither new nor on campaign. Marking it and then unmarking it
    // leaves the item as it was for later tests.
    QString code;
    {
        Database db(m_db.toStdString());
        Statement st = db.prepare(
            "SELECT KOD FROM stok WHERE YENI = 0 AND KAMPANYALI = 0 ORDER BY STOKNO LIMIT 1");
        QVERIFY(st.step());
        code = st.qstring(0);
    }
    QCOMPARE(run({"new-item", "add", "--db", m_db, "--code", code}).exitCode, 0);
    QVERIFY(run({"new-item", "list", "--db", m_db}).out.contains(code));
    // The price "12,5" is given with a comma and listed with two decimals: 12.50.
    QCOMPARE(run({"campaign", "add", "--db", m_db, "--code", code, "--price", "12,5"}).exitCode, 0);
    QVERIFY(
        run({"campaign", "list", "--db", m_db}).out.contains(QStringLiteral("kampanya: 12.50")));
    QCOMPARE(run({"campaign", "remove", "--db", m_db, "--code", code}).exitCode, 0);
    QCOMPARE(run({"new-item", "remove", "--db", m_db, "--code", code}).exitCode, 0);
    // The blank after the code keeps a longer code that starts with this one from matching.
    QVERIFY(!run({"campaign", "list", "--db", m_db}).out.contains(code + u' '));
}

// Rows expect exit code 2 where an option's value is refused as a number, or is zero. All other
// refusals expect 1.
void TestPublishing::badInputChangesNothing_data()
{
    const QString png = m_dir.filePath(QStringLiteral("resim.png"));
    writeFile(png, pngBytes());
    const QString text = m_dir.filePath(QStringLiteral("yazi.txt"));
    writeFile(text, QByteArray("bu bir resim değil"));
    // This path is never created, so the "missing" rows point at nothing.
    const QString missing = m_dir.filePath(QStringLiteral("yok.gif"));
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("rate that is no number")
        << QStringList{"rates", "set", "--usd", "on sekiz", "--eur", "19.9"} << 2;
    QTest::newRow("rate of zero") << QStringList{"rates", "set", "--usd", "0", "--eur", "19.9"}
                                  << 2;
    QTest::newRow("banner file missing") << QStringList{"banner", "add", "--file", missing} << 1;
    // A valid picture, but PNG, where the banner command takes only GIF.
    QTest::newRow("banner that is no GIF") << QStringList{"banner", "add", "--file", png} << 1;
    QTest::newRow("announcement picture that is no picture")
        << QStringList{"announcement", "add", "--title", "Başlık", "--picture", text} << 1;
    // A title of blanks only counts as no title.
    QTest::newRow("announcement without title")
        << QStringList{"announcement", "add", "--title", "  ", "--picture", png} << 1;
    QTest::newRow("document file missing")
        << QStringList{"document", "add", "--description", "X", "--file", missing} << 1;
    QTest::newRow("document without description")
        << QStringList{"document", "add", "--description", "", "--file", text} << 1;
    // Assumes no document has number 99999.
    QTest::newRow("unknown document removed") << QStringList{"document", "remove", "99999"} << 1;
    QTest::newRow("unknown item marked new")
        << QStringList{"new-item", "add", "--code", "YOK-BOYLE-KOD"} << 1;
    QTest::newRow("campaign price that is no number")
        << QStringList{"campaign", "add", "--code", "X", "--price", "bedava"} << 2;
}

void TestPublishing::badInputChangesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const QString before = snapshot();
    // Appending --db here points every row at m_db without repeating it in the data.
    args << QStringLiteral("--db") << m_db;
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!r.err.trimmed().isEmpty()); // a message says why
    // Identical snapshots mean no table and no documents-folder file changed.
    QCOMPARE(snapshot(), before);
}

// Folder parts are dropped, each forbidden character becomes "_", and blanks and dots at either
// end go. A name with nothing left becomes "belge", and a device name gets a leading "_".
void TestPublishing::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plain");
    QTest::newRow("plain") << "fiyat listesi.pdf"
                           << "fiyat listesi.pdf";
    QTest::newRow("unix folders") << "../../etc/passwd"
                                  << "passwd";
    QTest::newRow("windows folders") << "C:\\Windows\\win.ini"
                                     << "win.ini";
    QTest::newRow("forbidden characters") << "a<b>c:d\"e|f?g*h.pdf"
                                          << "a_b_c_d_e_f_g_h.pdf";
    QTest::newRow("trailing dots and blanks") << " liste.pdf. . "
                                              << "liste.pdf";
    QTest::newRow("nothing left") << "../.."
                                  << "belge";
    QTest::newRow("device name") << "con.txt"
                                 << "_con.txt";
}

void TestPublishing::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, plain);
    QCOMPARE(appserver::plainFileName(name), plain);
}

// KurlariAl answers 1 and fills both rates through its reference arguments. BannerResimVer fills
// size with the length of the bytes it answers.
void TestPublishing::ratesNewsAndBanner()
{
    TServerMethods1Client client(*m_conn);
    double usd = 0, eur = 0;
    QCOMPARE(client.KurlariAl(usd, eur), 1);
    QCOMPARE(usd, 18.65);
    QCOMPARE(eur, 19.9);
    QCOMPARE(client.KayanYaziGetir(), appserver::newsLine(m_server->database()));
    qint64 size = 0;
    const QByteArray *answer = client.BannerResimVer(size);
    QVERIFY(answer && size > 0);
    const QByteArray gif = *answer;
    QCOMPARE(qint64(gif.size()), size);
    // "GIF8" is how every GIF file starts.
    QVERIFY(gif.startsWith("GIF8"));

    // The newest active banner is the one shown; a removed one is not.
    QImage small(40, 10, QImage::Format_RGB32);
    small.fill(Qt::red);
    // A second banner, distinct from the demo one, added straight to the server's database so that
    // it is the newest.
    const QByteArray other = appserver::encodeGif({small}, 10);
    const int second = appserver::addBanner(m_server->database(), other);
    QCOMPARE(*client.BannerResimVer(size), other);
    // Removing it brings back the earlier banner and leaves the table as it was for later tests.
    appserver::removeBanner(m_server->database(), second);
    QCOMPARE(*client.BannerResimVer(size), gif);
}

void TestPublishing::openingScreens()
{
    TServerMethods1Client client(*m_conn);
    const int adet = client.AcilisReklamAdet();
    // Five opening screens come from the demo data.
    QCOMPARE(adet, 5);
    QStringList titles;
    for (int i = 0; i < adet; ++i) {
        const TAcilisEkran *e = client.AcilisREklamVer(i);
        QVERIFY(e);
        titles << e->Baslik();
        // Each picture travels as hex text. Once decoded, it must read as a 600 by 400 JPEG.
        QCOMPARE(QImage::fromData(resimHexCoz(e->Resim()), "JPG").size(), QSize(600, 400));
    }
    QCOMPARE(titles.first(), QStringLiteral("Kasım Ayı Kampanyalı Ürünlerimiz"));
    QVERIFY(!client.AcilisREklamVer(adet)); // past the last: none
    QVERIFY(!client.AcilisREklamVer(-1));
    const TAcilisEkranlar *all = client.AcilisEkranlarVer();
    QCOMPARE(all->Count(), adet);
    // The second screen carries a search text; the fifth carries none.
    QCOMPARE(all->Items(1)->Arama(), QStringLiteral("#YENİ#"));
    QCOMPARE(all->Items(4)->Arama(), QString());
}

void TestPublishing::badges()
{
    auto bilgi = TestServer::signIn(*m_conn, QStringLiteral("BAYI"));
    TServerMethods1Client client(*m_conn);
    // BalonGetir takes ownership of the record it is given, so each call gets a fresh copy of the
    // sign-in record.
    auto copy = [&] {
        auto c = std::make_unique<TSonucBilgisi>();
        c->Kopyala(*bilgi);
        return c;
    };
    const LocalTable *t = client.BalonGetir(copy());
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(t->fieldCount(), 5);
    Database &db = m_server->database();
    auto count = [&](const std::string &sql) {
        Statement st = db.prepare(sql);
        // A query with no row gives -1, which no count equals, so a missing row fails the check.
        return st.step() ? st.real(0) : -1.0;
    };
    const std::string c = std::to_string(bilgi->CARINO());
    // Columns 0, 1 and 2 must equal the customer's basket lines, the new items and the campaign
    // items. Column 3 is not checked.
    QCOMPARE(double(t->asInt(0, 0)), count("SELECT COUNT(*) FROM sepet WHERE CARINO = " + c));
    QCOMPARE(double(t->asInt(0, 1)), count("SELECT COUNT(*) FROM stok WHERE YENI = 1"));
    QCOMPARE(double(t->asInt(0, 2)), count("SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1"));
    // "Bakiyeler" counts the lines its tab lists, not the units still open.
    const double rozet = t->asDouble(0, 4);
    const qint64 own = t->asInt(0, 0);
    const LocalTable *bakiyeler = client.BakiyelerVer(bilgi->CARINO());
    QVERIFY(bakiyeler && bakiyeler->rowCount() > 0);
    QCOMPARE(rozet, double(bakiyeler->rowCount()));
    // Demo data where the open units happen to equal the listed lines would hide the difference
    // this line checks.
    QVERIFY(count("SELECT SUM(l.KALAN) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                  " WHERE o.CARINO = " +
                  c + " AND l.KALAN > 0") != double(bakiyeler->rowCount()));

    // A record naming another customer still gets the dealer's own customer's badges.
    auto other = copy();
    // Changes only the customer number in the copy. Column 0 must still be the signed-in
    // customer's own basket count.
    other->SetCARINO(bilgi->CARINO() + 1);
    QCOMPARE(client.BalonGetir(std::move(other))->asInt(0, 0), own);
}

void TestPublishing::documentsFromFiles()
{
    TServerMethods1Client client(*m_conn);
    const LocalTable *list = client.DosyaListesi2();
    // The demo data holds five documents, each listed with these five fields.
    QVERIFY(list && list->rowCount() == 5);
    for (const char *f : {"SIRANO", "ACIKLAMA", "DOSYAYOL", "TUR", "ILERI"})
        QVERIFY2(list->fieldIndex(QLatin1String(f)) >= 0, f);
    const qint32 sirano = qint32(list->asInt(0, list->fieldIndex(QStringLiteral("SIRANO"))));

    Database &db = m_server->database();
    Statement st = db.prepare("SELECT ADI, BOYUT FROM belge WHERE SIRANO = ?");
    st.bind(1, sirano);
    QVERIFY(st.step());
    const QString adi = st.qstring(0);
    const qint64 boyut = st.int64(1);
    st.reset();
    // A file in the documents folder on SQLite, pieces in the database on PostgreSQL.
    const QByteArray bytes = appserver::documentBytes(db, sirano);
    QCOMPARE(qint64(bytes.size()), boyut);
    QVERIFY(boyut > 0);

    qint64 size = 0;
    QString name;
    qint64 reported = 0;
    // Remembers the last received count. After the download it must equal the whole document size.
    client.setProgress([&](qint64 received, qint64) {
        reported = received;
        return true;
    });
    const QByteArray *got = client.BelgeIndir(sirano, size, name);
    QCOMPARE(*got, bytes);
    QCOMPARE(size, boyut);
    QCOMPARE(name, adi);
    QCOMPARE(reported, boyut);

    // An unknown document: nothing.
    QCOMPARE(client.BelgeIndir(99999, size, name)->size(), 0);
    QCOMPARE(size, 0);
}

// What the server writes on stderr while it lives.
class StderrCapture
{
public:
    // Flushes stderr first so text buffered earlier still reaches the real stderr. It keeps a
    // duplicate of descriptor 2 and points descriptor 2 at the temporary file, so whatever this
    // process writes there lands in the file.
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    // Puts stderr back if text() was never called.
    ~StderrCapture() { text(); }
    // The first call restores descriptor 2 and closes the duplicate. Later calls only reread the
    // file from its start.
    QString text()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
        }
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    // -1 when stderr is not, or no longer, redirected.
    int m_saved = -1;
};

// A document record whose stored name leads out of the documents folder (a copied or older
// database, or SQL typed by hand) gives no byte of what it names: the call is refused as a
// missing document, and the server logs the record.
void TestPublishing::storedNameStaysInFolder_data()
{
    QTest::addColumn<QString>("stored"); // {secret} is the secret file's absolute path
    QTest::newRow("parent folder") << "../gizli.txt";
    QTest::newRow("down and up") << "alt/../../gizli.txt";
    // A name that leads from the documents folder to the database file beside it.
    QTest::newRow("the database") << "../" + QFileInfo(m_server->databasePath()).fileName();
    QTest::newRow("absolute") << "{secret}";
    QTest::newRow("absolute, backslash") << "\\etc\\passwd";
    QTest::newRow("system file") << "../../../../../../../../etc/passwd";
    // "bag" is the symbolic link the test makes inside the folder, pointing at the file outside
    // it.
    QTest::newRow("link out") << "bag";
}

void TestPublishing::storedNameStaysInFolder()
{
    QFETCH(QString, stored);
    Database &db = m_server->database();
    // The documents folder, and beside it a file that must not go out. On PostgreSQL documents
    // are in the database and a stored file name is never used at all.
    const QString folder = appserver::documentsInDatabase(db)
                               ? m_dir.filePath(QStringLiteral("belgeler"))
                               : appserver::documentsFolder(db);
    // The secret file goes in the folder's parent, so "../gizli.txt" reaches it. For a folder
    // /a/b/docs that is /a/b/gizli.txt.
    QVERIFY(QDir().mkpath(folder));
    const QString secret = QFileInfo(folder).absolutePath() + QStringLiteral("/gizli.txt");
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("GIZLI-ICERIK");
    }
    // The link from the previous row is deleted first, since QFile::link does not replace an
    // existing file.
    QFile::remove(folder + QStringLiteral("/bag"));
    QVERIFY(QFile::link(secret, folder + QStringLiteral("/bag")));
    stored.replace(QStringLiteral("{secret}"), secret);

    // The record is written directly with an empty DOSYA and the row's stored name in DEPOADI.
    // BOYUT 12 is the length of the secret file's text.
    Statement add = db.prepareInsert(
        "INSERT INTO belge (SIRA, ACIKLAMA, DOSYAYOL, ADI, DOSYA, TARIH, BOYUT, AKTIF, DEPOADI)"
        " VALUES (99, 'kötü', 'x', 'gizli.txt', ?, '', 12, 1, ?)",
        "SIRANO");
    add.bindBlob(1, std::string_view("", 0)).bind(2, stored);
    const qint32 sirano = qint32(add.runInsert());

    TServerMethods1Client client(*m_conn);
    qint64 size = -1;
    QString name;
    // The capture starts just before the call, so the server's log line for this record lands in
    // the file.
    StderrCapture log;
    try {
        // Any answer at all, even an empty one, fails the row.
        const QByteArray *got = client.BelgeIndir(sirano, size, name);
        QFAIL(qPrintable(QStringLiteral("answered %1 bytes").arg(got ? got->size() : -1)));
    } catch (const RemoteError &e) {
        QCOMPARE(e.className(), QStringLiteral("EBelgeYok"));
        // The refusal message must carry nothing of the file's text.
        QVERIFY(!e.message().contains(QStringLiteral("GIZLI")));
    }
    const QString logged = log.text();
    // The log names the record as "belge <number>: " followed by the stored name.
    QVERIFY2(logged.contains(QStringLiteral("belge %1: ").arg(sirano)), qPrintable(logged));
    QVERIFY(logged.contains(stored));

    // The administrator's remove takes the record and leaves the file it named.
    appserver::removeDocument(db, sirano);
    QVERIFY(QFileInfo::exists(secret));
    QVERIFY(QFileInfo::exists(m_server->databasePath()) || appserver::documentsInDatabase(db));
}

// The name the client saves a document under is a plain file name, whatever the record holds.
void TestPublishing::nameSentIsPlain_data()
{
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up and over") << "../../.config/autostart/x.desktop"
                                 << "x.desktop";
    QTest::newRow("windows") << "..\\..\\Windows\\evil.bat"
                             << "evil.bat";
    QTest::newRow("absolute") << "/etc/cron.d/kervo"
                              << "kervo";
    QTest::newRow("device") << "con.txt"
                            << "_con.txt";
    // Nothing left after the dots gives the same fallback name, "belge", as plainFileName.
    QTest::newRow("dots only") << ".."
                               << "belge";
}

void TestPublishing::nameSentIsPlain()
{
    QFETCH(QString, adi);
    QFETCH(QString, expected);
    Database &db = m_server->database();
    appserver::NewDocument d;
    d.description = QStringLiteral("ad denemesi");
    d.fileName = QStringLiteral("deneme.txt");
    d.bytes = "icerik";
    // A real document is stored first. Only ADI is rewritten afterwards, so the bytes still come
    // back as "icerik".
    const int sirano = appserver::addDocument(db, d);
    Statement up = db.prepare("UPDATE belge SET ADI = ? WHERE SIRANO = ?");
    up.bind(1, adi).bind(2, sirano);
    up.run();

    TServerMethods1Client client(*m_conn);
    qint64 size = 0;
    QString name;
    const QByteArray *got = client.BelgeIndir(sirano, size, name);
    QCOMPARE(name, expected);
    QCOMPARE(*got, QByteArray("icerik"));
    // Removed so that later rows and tests do not see it.
    appserver::removeDocument(db, sirano);
}

void TestPublishing::campaignList()
{
    auto bilgi = TestServer::signIn(*m_conn, QStringLiteral("BAYI"));
    TServerMethods1Client client(*m_conn);
    // A dealer's campaign list shows the old price but neither the list price nor the cost.
    const LocalTable *t = client.KervoKampanyaliVer(bilgi->CARINO(), bilgi->MusteriTipi());
    QVERIFY(t && t->rowCount() > 0);
    QVERIFY(t->fieldIndex(QStringLiteral("ESKIFIYAT")) >= 0);
    QVERIFY(t->fieldIndex(QStringLiteral("LISTEFIYATI")) < 0);
    QVERIFY(t->fieldIndex(QStringLiteral("MALIYET")) < 0); // not for a dealer
    const int stokno = t->fieldIndex(QStringLiteral("STOK_STOKNO"));
    Database &db = m_server->database();
    for (int r = 0; r < t->rowCount(); ++r) {
        // Campaign price times the rate of the item's currency, or times 1 when that currency has
        // no rate row. It is rounded to cents: 2.5 with no rate gives 2.50.
        Statement st = db.prepare("SELECT s.KAMPANYAFIYATI * COALESCE(k.DEGER, 1) FROM stok s"
                                  " LEFT JOIN doviz_kuru k ON k.KUR = s.KUR WHERE s.STOKNO = ?");
        st.bind(1, t->asInt(r, stokno));
        QVERIFY(st.step());
        const double yeni = std::round(st.real(0) * 100) / 100;
        QCOMPARE(t->asDouble(r, t->fieldIndex(QStringLiteral("FIYAT"))), yeni);
        QCOMPARE(t->asDouble(r, t->fieldIndex(QStringLiteral("NETFIYAT"))), yeni);
        // Every row has K set to 1.
        QCOMPARE(t->asInt(r, t->fieldIndex(QStringLiteral("K"))), 1);
        QVERIFY(t->asDouble(r, t->fieldIndex(QStringLiteral("ESKIFIYAT"))) > 0);
    }
    // The new items under the client's name answer what YenilerVer answers.
    const int yeni = client.KervoYenilerVer(bilgi->CARINO())->rowCount();
    QCOMPARE(yeni, client.YenilerVer(bilgi->CARINO())->rowCount());
    QVERIFY(yeni > 0);
}

QTEST_MAIN(TestPublishing)
#include "tst_publishing.moc"
