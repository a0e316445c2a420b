// The server side of the sign-in: the customer card of a computer, account requests stored as
// outgoing mails and handed to an SMTP relay, and the release download of the demo.
#include "calls/methodregistry.h"
#include "endpoint/httpendpoint.h"
#include "mail/outgoingmail.h"
#include "platform/rpc/connection.h"
#include "sahtesmtp.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// Reads the DURUM and HATA columns of the giden_mail row with this SIRANO. When no row has that
// number it returns an empty string and leaves *hata untouched. The error text is written only
// when the caller passes a pointer, so polling loops can fetch it alongside the state.
QString durum(Database &db, qint64 no, QString *hata = nullptr)
{
    Statement st = db.prepare("SELECT DURUM, HATA FROM giden_mail WHERE SIRANO = ?");
    st.bind(1, std::int64_t(no));
    if (!st.step())
        return {};
    if (hata)
        *hata = st.qstring(1);
    return st.qstring(0);
}

// Sends one account request for computer PC-1 in which only the firm varies. Arguments are
// positional: the 6th and 7th arguments become "İlçe/Şehir: Çankaya / Ankara" in the listing, and
// the 12th becomes "Yetkili: Ayşe" in the mailed body, so reordering them breaks both checks.
qint64 istekGonder(TServerMethods1Client &client, const QString &firma)
{
    return client.MailGonserCari(
        QStringLiteral("PC-1"), QStringLiteral("B2B Yeni Kullanıcı İstek"), firma,
        QStringLiteral("Adres 1"), QString(), QStringLiteral("Çankaya"), QStringLiteral("Ankara"),
        QStringLiteral("0312"), QString(), QString(), QString(), QStringLiteral("Ayşe"),
        QStringLiteral("AYSE"), QStringLiteral("gizli"), QStringLiteral("a@b.c"), QString());
}

} // namespace

// Every slot shares one TestServer that is built once. init runs before each slot and empties the
// outgoing mails and the relay and recipient settings, so one slot's stored mails or relay do not
// show up in the next.
class TestSigninMethods : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cariKarti_data();
    void cariKarti();
    void istekSaklanir();
    void mesajGercekGondereni_data();
    void mesajGercekGondereni();
    void smtpIleGonderilir();
    void smtpUlasilamaz();
    void surumDosyasi();
    void komutlar();

private:
    // Created in initTestCase and kept for the whole run.
    std::unique_ptr<TestServer> m_server;
};

void TestSigninMethods::initTestCase()
{
    TestServer::Options o;
    // The demo data supplies the DEMO-BAYI, DEMO-BDMBAYI and DEMO-SATICI1 computers and the BAYI,
    // BDMBAYI and SATICI1 accounts that the data rows sign in with.
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);
}

void TestSigninMethods::init()
{
    // Clears every stored mail so the listing checks see only the current slot's mails.
    m_server->database().exec("DELETE FROM giden_mail");
    // Without these two settings a slot starts with no relay, which is the case istekSaklanir
    // relies on.
    m_server->database().exec("DELETE FROM ayarlar WHERE ADI IN ('smtp_relay', 'mail_alici')");
}

void TestSigninMethods::cariKarti_data()
{
    QTest::addColumn<QString>("bilgisayar");
    QTest::addColumn<QString>("kullanici"); // signed in as
    QTest::addColumn<bool>("var");
    QTest::newRow("dealer") << "DEMO-BAYI"
                            << "BAYI" << true;
    QTest::newRow("BDM dealer") << "DEMO-BDMBAYI"
                                << "BDMBAYI" << true;
    // SATICI1 is a salesperson with no linked customer, so the join finds no card and the call
    // must return null.
    QTest::newRow("salesperson has no customer") << "DEMO-SATICI1"
                                                 << "SATICI1" << false;
    QTest::newRow("unknown computer") << "YOK-PC"
                                      << "BAYI" << false;
    // An empty computer identifier must also yield no card, even with a signed-in session.
    QTest::newRow("empty identifier") << ""
                                      << "BAYI" << false;
}

void TestSigninMethods::cariKarti()
{
    QFETCH(QString, bilgisayar);
    QFETCH(QString, kullanici);
    QFETCH(bool, var);
    // The session is signed in before the client is built, so the card call runs with an
    // authenticated connection.
    auto c = m_server->connection();
    c->open();
    TestServer::signIn(*c, kullanici);
    TServerMethods1Client client(*c);
    // A null pointer means no card. Whether it is null is compared directly with the expected
    // column.
    const TMobilCariBilgisi *kart = client.MobilCariBilgisiGetir(0, bilgisayar);
    QCOMPARE(kart != nullptr, var);
    // Rows that expect no card stop here, because the checks below need a database row to compare
    // against.
    if (!var)
        return;
    // The expected card is built independently by following computer, then account, then customer.
    // The card's SEHIR is compared with the IL column and its KULLANICIADI with the account's ADI.
    Statement st = m_server->database().prepare(
        "SELECT c.CARINO, c.CARIADI, c.ADRES1, c.IL, c.TEL1, c.VERGINO, u.ADI FROM bilgisayarlar b"
        " JOIN kullanicilar u ON u.SIRANO = b.KULLANICINO JOIN cariler c ON c.CARINO = u.CARINO"
        " WHERE b.BILGISAYARID = ?");
    st.bind(1, bilgisayar);
    QVERIFY(st.step());
    QCOMPARE(kart->CARINO(), st.int32(0));
    QCOMPARE(kart->CARIADI(), st.qstring(1));
    QCOMPARE(kart->ADRES1(), st.qstring(2));
    QCOMPARE(kart->SEHIR(), st.qstring(3));
    QCOMPARE(kart->TEL1(), st.qstring(4));
    QCOMPARE(kart->VERGINO(), st.qstring(5));
    QCOMPARE(kart->KULLANICIADI(), st.qstring(6));
    QCOMPARE(kart->BILGISAYARID(), bilgisayar);
    // Even when a card is found, its password field must come back empty.
    QVERIFY(kart->SIFRE().isEmpty());
}

void TestSigninMethods::istekSaklanir()
{
    auto c = m_server->connection();
    c->open();
    TServerMethods1Client client(*c);
    // This call is made before any sign-in, so an account request from an unregistered computer is
    // accepted and returns 1.
    QCOMPARE(istekGonder(client, QStringLiteral("ÖZ OTO")), 1); // a computer without an account
    TestServer::signIn(*c, QStringLiteral("BAYI"));             // a message needs a session
    // The message value Merhaba,"Fren balatası" carries a comma and quotes, which the listing
    // check below splits into two indented lines.
    QCOMPARE(client.MailGonserCariNormal(QStringLiteral("PC-2"), QStringLiteral("Fiyat sorusu"),
                                         QStringLiteral("F"), {}, {}, {}, {}, {}, {}, {}, {}, {},
                                         QStringLiteral("BAYI"), {}, {}, {},
                                         QStringLiteral("Merhaba,\"Fren balatası\"")),
             1);

    // The listing is plain text covering all stored rows, and the checks only look for substrings,
    // so the order of rows is not tested.
    const QString liste = listOutgoingMails(m_server->database());
    QVERIFY(liste.contains(QStringLiteral("#1  ")));
    QVERIFY(liste.contains(QStringLiteral("istek  bekliyor")));
    QVERIFY(liste.contains(QStringLiteral("Konu: B2B Yeni Kullanıcı İstek")));
    QVERIFY(liste.contains(QStringLiteral("Firma Adı: ÖZ OTO")));
    QVERIFY(liste.contains(QStringLiteral("İlçe/Şehir: Çankaya / Ankara")));
    QVERIFY(liste.contains(QStringLiteral("Bilgisayar ID: PC-1")));
    QVERIFY(liste.contains(QStringLiteral("mesaj  bekliyor")));
    // A message's lines travel as one value and show as lines again.
    QVERIFY(liste.contains(QStringLiteral("\n    Merhaba\n    Fren balatası\n")));
    // The relay setting was cleared in init, so the first request is still "bekliyor".
    QCOMPARE(durum(m_server->database(), 1), QStringLiteral("bekliyor"));
}

void TestSigninMethods::mesajGercekGondereni_data()
{
    QTest::addColumn<QString>("kullanici"); // signed in as
    QTest::addColumn<QString>("firma");     // the firm the stored mail must name
    // This column holds an SQL query rather than a name. The test runs it to get the expected
    // firm: the customer's CARIADI for the dealer, or the saticilar ADI for the salesperson.
    QTest::newRow("dealer") << "BAYI"
                            << "SELECT c.CARIADI FROM kullanicilar u JOIN cariler c"
                               " ON c.CARINO = u.CARINO WHERE u.ADI = 'BAYI'";
    QTest::newRow("salesperson") << "SATICI1"
                                 << "SELECT s.ADI FROM kullanicilar u JOIN saticilar s"
                                    " ON s.SATICINO = u.SATICINO WHERE u.ADI = 'SATICI1'";
}

void TestSigninMethods::mesajGercekGondereni()
{
    // Signed in as one account, the call claims another's computer, name and firm: the stored
    // mail names the session's computer, account and firm; the card's other fields stay as sent.
    QFETCH(QString, kullanici);
    QFETCH(QString, firma);
    auto c = m_server->connection();
    c->open();
    TestServer::signIn(*c, kullanici);
    TServerMethods1Client client(*c);
    // Signed in as the row's account, the call claims the computer DEMO-SATICI2, the account
    // SATICI2 and the firm SAHTE AŞ.
    QCOMPARE(client.MailGonserCariNormal(
                 QStringLiteral("DEMO-SATICI2"), QStringLiteral("Acil"), QStringLiteral("SAHTE AŞ"),
                 QStringLiteral("Adres 1"), {}, {}, {}, {}, {}, {}, {}, QStringLiteral("Ali Veli"),
                 QStringLiteral("SATICI2"), {}, QStringLiteral("ali@ornek.com"), {},
                 QStringLiteral("Merhaba")),
             1);
    Database &db = m_server->database();
    Statement st = db.prepare("SELECT BILGISAYARID, KULLANICIADI, FIRMAADI, YETKILI, MAIL, ADRES1"
                              " FROM giden_mail WHERE TUR = 'mesaj'");
    QVERIFY(st.step());
    // The stored computer is "DEMO-" plus the account name. For example, SATICI1 gives
    // DEMO-SATICI1, the demo computer that belongs to that account.
    QCOMPARE(st.qstring(0), QStringLiteral("DEMO-") + kullanici);
    QCOMPARE(st.qstring(1), kullanici);
    Statement f = db.prepare(firma.toStdString());
    QVERIFY(f.step());
    QCOMPARE(st.qstring(2), f.qstring(0));
    // This guards against the firm check passing because both sides hold the claimed name.
    QVERIFY(st.qstring(2) != QStringLiteral("SAHTE AŞ"));
    QCOMPARE(st.qstring(3), QStringLiteral("Ali Veli"));
    QCOMPARE(st.qstring(4), QStringLiteral("ali@ornek.com"));
    QCOMPARE(st.qstring(5), QStringLiteral("Adres 1"));
    const QString liste = listOutgoingMails(db);
    QVERIFY2(liste.contains(QStringLiteral("Bilgisayar ID: DEMO-") + kullanici), qPrintable(liste));
    QVERIFY(liste.contains(QStringLiteral("Kullanıcı Adı: ") + kullanici + QLatin1Char('\n')));
    // The substring SATICI2 also covers DEMO-SATICI2, so neither the claimed account nor the
    // claimed computer may appear anywhere in the listing.
    QVERIFY(!liste.contains(QStringLiteral("SATICI2")));
}

void TestSigninMethods::smtpIleGonderilir()
{
    SahteSmtp relay;
    writeSetting(m_server->database(), kSettingSmtpRelay,
                 QStringLiteral("127.0.0.1:%1").arg(relay.port()));
    // The checks below find this recipient in both MAIL FROM and RCPT TO.
    writeSetting(m_server->database(), kSettingMailRecipient,
                 QStringLiteral("b2b@kervo-otomotiv.com.tr"));
    auto c = m_server->connection();
    c->open();
    TServerMethods1Client client(*c);
    // The call returns once the request is stored. Delivery happens afterwards, so the state is
    // polled instead of read once.
    QCOMPARE(istekGonder(client, QStringLiteral("ÖZ OTO")), 1);

    // The number of the stored mail (PostgreSQL does not hand out the numbers of deleted rows
    // again).
    const qint64 no = *m_server->database().scalarInt("SELECT MAX(SIRANO) FROM giden_mail");
    // The state is polled for up to 20000 ms until it reads "gonderildi".
    QTRY_COMPARE_WITH_TIMEOUT(durum(m_server->database(), no), QStringLiteral("gonderildi"), 20000);
    const std::string log = relay.konusma();
    QVERIFY(log.find("MAIL FROM:<b2b@kervo-otomotiv.com.tr>\r\n") != std::string::npos);
    QVERIFY(log.find("RCPT TO:<b2b@kervo-otomotiv.com.tr>\r\n") != std::string::npos);
    // The subject is expected as a UTF-8 base64 encoded word: "=?UTF-8?B?", then the base64 of the
    // subject's UTF-8 bytes, then "?=".
    const std::string konu =
        "Subject: =?UTF-8?B?" +
        QStringLiteral("B2B Yeni Kullanıcı İstek").toUtf8().toBase64().toStdString() + "?=";
    QVERIFY(log.find(konu) != std::string::npos);
    // The body: base64 lines after the blank line, up to the closing dot.
    const size_t bas = log.find("\r\n\r\n") + 4;
    const size_t son = log.find("\r\n.\r\n");
    QByteArray govde = QByteArray::fromStdString(log.substr(bas, son - bas));
    // The base64 text is wrapped across lines, so line breaks are removed before decoding.
    govde.replace("\r\n", "");
    const QString metin = QString::fromUtf8(QByteArray::fromBase64(govde));
    QVERIFY2(metin.contains(QStringLiteral("Firma Adı: ÖZ OTO")), qPrintable(metin));
    QVERIFY(metin.contains(QStringLiteral("Yetkili: Ayşe")));
}

void TestSigninMethods::smtpUlasilamaz()
{
    // The port of a relay already destroyed at the end of the inner scope is used, so the delivery
    // attempt is expected to find nothing listening there.
    int port = 0;
    {
        SahteSmtp gecici;
        port = gecici.port();
    }
    writeSetting(m_server->database(), kSettingSmtpRelay, QStringLiteral("127.0.0.1:%1").arg(port));
    writeSetting(m_server->database(), kSettingMailRecipient, QStringLiteral("b2b@kervo.com.tr"));
    auto c = m_server->connection();
    c->open();
    TServerMethods1Client client(*c);
    // The request is stored and returns 1 even though delivery will fail later.
    QCOMPARE(istekGonder(client, QStringLiteral("F")), 1); // stored all the same
    const qint64 no = *m_server->database().scalarInt("SELECT MAX(SIRANO) FROM giden_mail");
    QString hata;
    // The state is polled until it reads "hata". The recorded error must then be non-empty and
    // must appear in the listing.
    QTRY_COMPARE_WITH_TIMEOUT(durum(m_server->database(), no, &hata), QStringLiteral("hata"),
                              20000);
    QVERIFY(!hata.isEmpty());
    QVERIFY(listOutgoingMails(m_server->database()).contains(hata));
}

void TestSigninMethods::surumDosyasi()
{
    QTemporaryDir dir;
    const QString dosya = dir.filePath(QStringLiteral("setup.exe"));
    // The file is 300000 bytes long, with 'M' as the first byte and 'S' after it. The whole body
    // is compared, as well as Content-Length.
    QByteArray icerik(300000, 'S');
    icerik[0] = 'M';
    {
        QFile f(dosya);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(icerik);
    }
    MethodRegistry registry;
    HttpEndpoint endpoint(dir.filePath(QStringLiteral("db.sqlite")).toStdString(), registry);
    endpoint.setLogging(false);
    // Binds a URL path to a file on disk. After the file is removed the same path answers 404, so
    // the file is looked up per request.
    endpoint.addStaticFile("/program/IKervoOtomotivSetup.exe", dosya.toStdString());
    // Port 0 lets the system pick a free port, and endpoint.port() reports the one actually bound.
    QVERIFY(endpoint.start("127.0.0.1", 0));
    httplib::Client client("127.0.0.1", endpoint.port());
    auto res = client.Get("/program/IKervoOtomotivSetup.exe");
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    QCOMPARE(res->get_header_value("Content-Length"), std::to_string(icerik.size()));
    QCOMPARE(QByteArray::fromStdString(res->body), icerik);
    // A path that only begins with the registered one is not served, so matching is exact.
    QCOMPARE(client.Get("/program/IKervoOtomotivSetup.exeX")->status, 404);
    QFile::remove(dosya);
    QCOMPARE(client.Get("/program/IKervoOtomotivSetup.exe")->status, 404);
    endpoint.stop();
}

// The administrator's side: "mails" lists the stored requests, "serve --release-file" offers the
// release download.
void TestSigninMethods::komutlar()
{
    // The server program is looked for one directory above the test binary, and the test fails
    // with a hint if it is missing.
    const QString exe =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QVERIFY2(QFileInfo(exe).isExecutable(), qPrintable(QStringLiteral("build first: ") + exe));
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("k.sqlite"));
    // Runs the program to completion with a 60 s limit and returns its exit code, or -1 if it did
    // not exit normally. Standard output is captured only when out is given.
    auto calistir = [&](const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.start(exe, args);
        p.waitForFinished(60000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QCOMPARE(calistir({"init", "--db", db}), 0);
    QString out;
    QCOMPARE(calistir({"mails", "--db", db}, &out), 0);
    // An empty table prints exactly this one line.
    QCOMPARE(out, QStringLiteral("Giden mail yok.\n"));
    {
        // The scope closes this Database before the program opens the same file again.
        Database d(db.toStdString());
        OutgoingMail m;
        m.kind = QStringLiteral("istek");
        m.subject = QStringLiteral("Şifre Değiştirme İsteği");
        m.firmName = QStringLiteral("ÇINAR OTO");
        // The timestamp passed here reappears in the listing header, whose fields are number,
        // time, kind and state separated by two spaces.
        storeOutgoingMail(d, m, QStringLiteral("2022-11-30T10:00:00"));
    }
    QCOMPARE(calistir({"mails", "--db", db}, &out), 0);
    QVERIFY2(out.startsWith(QStringLiteral("#1  2022-11-30T10:00:00  istek  bekliyor\n")),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("    Konu: Şifre Değiştirme İsteği\n")));
    QVERIFY(out.contains(QStringLiteral("    Firma Adı: ÇINAR OTO\n")));
    // Running mails without --db must exit with code 2.
    QCOMPARE(calistir({"mails"}), 2);

    // The release file.
    QCOMPARE(calistir({"serve", "--db", db, "--port", "0", "--release-file",
                       dir.filePath(QStringLiteral("yok.exe"))}),
             1);
    // The call above checks that serve exits with 1 when the release file does not exist. Here a
    // real file of 123457 bytes is written for the next run.
    const QString setup = dir.filePath(QStringLiteral("setup.exe"));
    {
        QFile f(setup);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123457, 'Z'));
    }
    QProcess server;
    server.start(exe, {"serve", "--db", db, "--port", "0", "--release-file", setup});
    QVERIFY(server.waitForStarted(10000));
    QString text;
    for (int i = 0; i < 100 && !text.contains(u'\n'); ++i) {
        server.waitForReadyRead(200);
        text += QString::fromUtf8(server.readAllStandardOutput());
    }
    const auto match = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    httplib::Client client("127.0.0.1", match.captured(1).toInt());
    const auto res = client.Get("/program/IKervoOtomotivSetup.exe");
    // The server is stopped before the checks, because a failing QVERIFY returns from the slot and
    // would otherwise skip the shutdown.
    server.terminate();
    server.waitForFinished(10000);
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    QCOMPARE(res->get_header_value("Content-Length"), std::string("123457"));
    QCOMPARE(res->body.size(), size_t(123457));
}

// A QCoreApplication is created, which komutlar needs for applicationDirPath.
QTEST_GUILESS_MAIN(TestSigninMethods)
#include "tst_signinmethods.moc"
