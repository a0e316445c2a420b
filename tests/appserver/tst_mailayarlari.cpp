// The server side of the mail window and the payment page: a message keeps nothing of a
// password, the relay settings command, and the balance text of CariDurumVer.
#include "mail/outgoingmail.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "sahtesmtp.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testcertificate.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kervo;
using namespace kervo::appserver;

// All slots share the one demo-data server made in initTestCase. A slot that points the mail
// settings somewhere puts them back afterwards. The statement rows cariDurumu changes are not read
// by any later slot.
class TestMailAyarlari : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mesajdaSifreYok();
    void cariDurumu();
    void relayYazimi_data();
    void relayYazimi();
    void smtpKomutu();
    void smtpGirisi();

private:
    // Created once and kept for every slot. The two command slots at the end do not use it; they
    // work on database files of their own.
    std::unique_ptr<TestServer> m_server;
};

void TestMailAyarlari::initTestCase()
{
    TestServer::Options o;
    // The demo data provides the account and the statement rows that mesajdaSifreYok and
    // cariDurumu read.
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);
}

// Whatever a client puts into the password field of a message is neither stored (not even as a
// hash) nor mailed.
void TestMailAyarlari::mesajdaSifreYok()
{
    // The fake relay listens on a loopback port. Pointing the relay setting at it lets the test
    // read the whole SMTP conversation the server held.
    SahteSmtp relay;
    writeMailSettings(m_server->database(), {QStringLiteral("127.0.0.1:%1").arg(relay.port()),
                                             QStringLiteral("b2b@kervo.com.tr"), QString()});
    auto c = m_server->connection();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    c->open();
    TServerMethods1Client client(*c);
    // The password argument carries a marked value that is searched for afterwards. The call
    // answers 1 once the message is stored.
    QCOMPARE(client.MailGonserCariNormal(QStringLiteral("DEMO-BAYI"), QStringLiteral("Soru"),
                                         QStringLiteral("F"), {}, {}, {}, {}, {}, {}, {}, {}, {},
                                         QStringLiteral("BAYI"), QStringLiteral("GIZLI-1234"), {},
                                         {}, QStringLiteral("Merhaba")),
             1);
    // Stored within the call, then handed to the relay by the server's mail sender.
    const auto durum = [&] {
        Statement st = m_server->database().prepare(
            "SELECT SIFREOZETI, DURUM FROM giden_mail WHERE TUR = 'mesaj'");
        // No row yet reads as "yok". A non-empty SIFREOZETI yields a sentence instead of the
        // state, so the polling below times out with a readable value instead of passing once the
        // mail is sent.
        if (!st.step())
            return QStringLiteral("yok");
        return st.qstring(0).isEmpty() ? st.qstring(1) : QStringLiteral("şifre özeti saklanmış");
    };
    // Polls for up to ten seconds, because the relay is reached by the server's sender after the
    // call has already returned.
    QTRY_COMPARE_WITH_TIMEOUT(durum(), QStringLiteral("gonderildi"), 10000);
    // The recipient comes from the settings written above, not from anything the client sent.
    QVERIFY(relay.konusma().find("RCPT TO:<b2b@kervo.com.tr>") != std::string::npos);
    // The marked prefix must appear in neither the SMTP transcript nor the stored mail list, whole
    // or in part.
    QVERIFY(!QByteArray::fromStdString(relay.konusma()).contains("GIZLI"));
    QVERIFY(!listOutgoingMails(m_server->database()).contains(QStringLiteral("GIZLI")));
    // Clears the settings before the fake relay goes out of scope, so nothing later on the shared
    // server tries its closed port.
    writeMailSettings(m_server->database(), {});
}

// The balance text is the running balance the statement shows on its last row, with a decimal
// comma and two decimals.
void TestMailAyarlari::cariDurumu()
{
    auto c = m_server->connection();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    c->open();
    TServerMethods1Client client(*c);
    // Builds the expected text: fixed two decimals, point swapped for a comma, no grouping. For
    // example, -15.5 gives "-15.50" and then "-15,50".
    const auto metin = [](double v) {
        return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    };
    // Fetches the statement of account 1. It must have rows so that the last row's BAKIYE can be
    // compared.
    LocalTable *ekstre = client.CariEkstreVer2(1, 0, 2958465);
    QVERIFY(ekstre->rowCount() > 0);
    const double son = ekstre->value(ekstre->rowCount() - 1, QStringLiteral("BAKIYE")).toDouble();
    QCOMPARE(client.CariDurumVer(1), metin(son));

    Database &db = m_server->database();
    // With no statement rows the answer is zero, not an empty text or an error.
    db.exec("DELETE FROM ekstre WHERE CARINO = 1");
    QCOMPARE(client.CariDurumVer(1), QStringLiteral("0,00"));
    // A debit of 10 and a credit of 25.5 give 10 − 25.5 = −15.5. The later-dated row is inserted
    // first, so the figure must not depend on insertion order.
    db.exec("INSERT INTO ekstre (CARINO, TARIH, TURADI, BORC, ALACAK) VALUES"
            " (1, '2026-02-01T00:00:00', 'Tahsilat', 0, 25.5),"
            " (1, '2026-01-01T00:00:00', 'Satış Faturası', 10, 0)");
    QCOMPARE(client.CariDurumVer(1), QStringLiteral("-15,50"));
    db.exec("INSERT INTO ekstre (CARINO, TARIH, TURADI, BORC, ALACAK) VALUES"
            " (1, '2026-03-01T00:00:00', 'Satış Faturası', 1234567.891, 0)");
    // −15.5 + 1234567.891 = 1234552.391, which rounds to "1234552,39" with no thousands separator.
    QCOMPARE(client.CariDurumVer(1), QStringLiteral("1234552,39"));
}

void TestMailAyarlari::relayYazimi_data()
{
    // Each row pairs a relay text with whether relayProblem accepts it. Accepted forms are a host
    // alone, host:port, or a bracketed IPv6 address with a port.
    QTest::addColumn<QString>("relay");
    QTest::addColumn<bool>("gecerli");
    QTest::newRow("host") << "posta.kervo.com.tr" << true;
    QTest::newRow("host and port") << "10.0.0.5:2525" << true;
    QTest::newRow("IPv6 with port") << "[::1]:25" << true;
    // 70000 is above 65535, the largest TCP port.
    QTest::newRow("port out of range") << "posta:70000" << false;
    QTest::newRow("port not a number") << "posta:smtp" << false;
    QTest::newRow("empty port") << "posta:" << false;
    // Without brackets, the colons of the address cannot be told apart from the port separator.
    QTest::newRow("IPv6 without brackets") << "::1:25" << false;
    QTest::newRow("no host") << ":25" << false;
    QTest::newRow("a URL") << "smtp://posta" << false;
    QTest::newRow("blank inside") << "pos ta" << false;
}

void TestMailAyarlari::relayYazimi()
{
    QFETCH(QString, relay);
    QFETCH(bool, gecerli);
    // relayProblem returns an empty text for an accepted relay and a description otherwise.
    QCOMPARE(relayProblem(relay).isEmpty(), gecerli);
}

// kervo-appserver smtp sets and shows the relay settings and sends a test mail.
void TestMailAyarlari::smtpKomutu()
{
    // The server executable is looked for one directory above the test binary. The check below
    // fails with that path when it is not there.
    const QString exe =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QVERIFY2(QFileInfo(exe).isExecutable(), qPrintable(QStringLiteral("build first: ") + exe));
    // The database file lives in a directory removed at the end of the slot.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("k.sqlite"));
    // Runs the command, waits up to a minute and returns its exit code, or −1 when the process did
    // not exit normally. Standard output is kept only when asked for.
    auto calistir = [&](const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.start(exe, args);
        p.waitForFinished(60000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // init creates the database that the smtp command then reads and writes.
    QCOMPARE(calistir({"init", "--db", db}), 0);
    QString out;
    QCOMPARE(calistir({"smtp", "--db", db}, &out), 0);
    // With nothing configured, every field shows as none and sending is off, so mails are only
    // stored.
    QCOMPARE(out, QStringLiteral("SMTP sunucusu: (yok: mailler yalnızca saklanır)\n"
                                 "Alıcı: (yok)\nGönderen: (yok)\nGüvenlik: none (şifresiz)\n"
                                 "Kullanıcı: (yok), şifre: yok\n"));
    // --test with no relay ends with exit code 1, the code for a send that did not go through.
    QCOMPARE(calistir({"smtp", "--db", db, "--test"}), 1);

    SahteSmtp relay;
    const QString adres = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    // Setting the relay and the recipient prints the new settings. With no sender given, the
    // recipient is shown as sender and marked as such.
    QCOMPARE(calistir({"smtp", "--db", db, "--relay", adres, "--to", "b2b@kervo.com.tr"}, &out), 0);
    QCOMPARE(out, QStringLiteral("SMTP sunucusu: %1\nAlıcı: b2b@kervo.com.tr\n"
                                 "Gönderen: b2b@kervo.com.tr (alıcı)\nGüvenlik: none (şifresiz)\n"
                                 "Kullanıcı: (yok), şifre: yok\n")
                      .arg(adres));
    // --from changes only the sender. The earlier relay and recipient stay, and --test then sends
    // through the fake relay.
    QCOMPARE(calistir({"smtp", "--db", db, "--from", "portal@kervo.com.tr", "--test"}, &out), 0);
    QVERIFY2(
        out.contains(QStringLiteral("Gönderen: portal@kervo.com.tr\n")) &&
            out.endsWith(QStringLiteral("Deneme maili b2b@kervo.com.tr adresine gönderildi.\n")),
        qPrintable(out));
    // The fake relay saw the new sender in the envelope, so --test used the stored sender.
    QVERIFY(relay.konusma().find("MAIL FROM:<portal@kervo.com.tr>") != std::string::npos);
    {
        // Scoped so this connection to the file closes before the command opens it again.
        Database d(db.toStdString());
        const MailSettings s = readMailSettings(d);
        QCOMPARE(s.relay, adres);
        QCOMPARE(s.recipient, QStringLiteral("b2b@kervo.com.tr"));
        QCOMPARE(s.sender, QStringLiteral("portal@kervo.com.tr"));
    }

    // Wrong values change nothing.
    QCOMPARE(calistir({"smtp", "--db", db, "--relay", "posta:99999"}), 2);
    // Exit code 2 marks refused arguments: a port out of range, a recipient with no domain, a
    // sender containing a blank, or no --db at all.
    QCOMPARE(calistir({"smtp", "--db", db, "--to", "b2b"}), 2);
    QCOMPARE(calistir({"smtp", "--db", db, "--from", "a b@c"}), 2);
    QCOMPARE(calistir({"smtp", "--relay", adres}), 2);
    QCOMPARE(calistir({"smtp", "--db", db}, &out), 0);
    // The relay set earlier survived every refused run.
    QVERIFY(out.startsWith(QStringLiteral("SMTP sunucusu: ") + adres + QLatin1Char('\n')));

    // An empty relay turns sending off; the mails are only stored.
    QCOMPARE(calistir({"smtp", "--db", db, "--relay="}, &out), 0);
    // The empty value written as "--relay=" turns the relay off instead of counting as a missing
    // argument.
    QVERIFY(out.startsWith(QStringLiteral("SMTP sunucusu: (yok: mailler yalnızca saklanır)\n")));
}

// The relay's sign-in through the command: the password comes from a file or standard input,
// never from the command line, is used by --test, and no output shows it.
void TestMailAyarlari::smtpGirisi()
{
    const QString exe =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("k.sqlite"));
    QString out, err;
    // Unlike the runner in smtpKomutu, this one feeds girdi to standard input and then closes it,
    // so a command reading a password from stdin sees the end of input. Each run overwrites out
    // and err.
    auto calistir = [&](const QStringList &args, const QByteArray &girdi = {}) {
        QProcess p;
        p.start(exe, args);
        p.write(girdi);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // The fake relay offers STARTTLS with this self-signed certificate and accepts only the given
    // user with the second password.
    const TestCertificate sertifika = makeTestCertificate(dir.path(), QStringLiteral("relay"));
    SahteSmtp::Ayarlar a;
    a.starttls = true;
    a.sertifika = sertifika.certificateFile;
    a.anahtar = sertifika.keyFile;
    a.kullanici = "portal@kervo.com.tr";
    a.sifre = "Ikinci-Sifre";
    SahteSmtp relay(a);
    const QString adres = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    const QString sifreDosyasi = dir.filePath(QStringLiteral("sifre"));
    {
        // The file holds the first password plus a trailing newline. The value checked in the
        // database later has no newline, so the command drops it.
        QFile f(sifreDosyasi);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Birinci-Sifre\n");
    }
    QCOMPARE(calistir({"init", "--db", db}), 0);

    // On the command line the password would show in the process list.
    QCOMPARE(calistir({"smtp", "--db", db, "--user", "portal@kervo.com.tr", "--password",
                       "Birinci-Sifre"}),
             2);
    // The refusal message does not echo the password back.
    QVERIFY(!err.contains(QStringLiteral("Birinci-Sifre")));
    // --security ssl on its own is refused with exit code 2 as well.
    QCOMPARE(calistir({"smtp", "--db", db, "--security", "ssl"}), 2);

    // The CA file given is the certificate the fake relay presents.
    QCOMPARE(calistir({"smtp", "--db", db, "--relay", adres, "--to", "b2b@kervo.com.tr",
                       "--security", "starttls", "--ca-file", sertifika.certificateFile, "--user",
                       "portal@kervo.com.tr", "--password-file", sifreDosyasi}),
             0);
    // The output says only that a password is stored, never its value, and shows the CA file path.
    QVERIFY2(out.contains(QStringLiteral("Güvenlik: starttls")) &&
                 out.contains(QStringLiteral("Kullanıcı: portal@kervo.com.tr, şifre: kayıtlı\n")) &&
                 out.contains(QStringLiteral("CA dosyası: ") + sertifika.certificateFile),
             qPrintable(out));
    QVERIFY(!out.contains(QStringLiteral("Birinci-Sifre")));
    {
        Database d(db.toStdString());
        // Read straight from the database, the stored password equals the file's first line.
        QCOMPARE(readMailSettings(d).password, QStringLiteral("Birinci-Sifre"));
    }

    // The relay refuses the first password: the reason is shown, the password is not.
    QCOMPARE(calistir({"smtp", "--db", db, "--test"}), 1);
    // On a refused sign-in, --test ends with code 1 and standard error carries the reason.
    QVERIFY2(err.contains(QStringLiteral("kimlik doğrulama reddedildi")), qPrintable(err));
    QVERIFY(!err.contains(QStringLiteral("Birinci-Sifre")) &&
            !out.contains(QStringLiteral("Birinci-Sifre")));

    // A new password from standard input, then the test mail signs in with it, inside TLS.
    QCOMPARE(calistir({"smtp", "--db", db, "--password-stdin", "--test"}, "Ikinci-Sifre\n"), 0);
    QVERIFY2(out.contains(QStringLiteral("adresine gönderildi")), qPrintable(out + err));
    QVERIFY(!out.contains(QStringLiteral("Ikinci-Sifre")));
    // The fake relay records user and password joined by a colon. This shows the password from
    // stdin replaced the one from the file.
    QCOMPARE(relay.kimlik(), std::string("portal@kervo.com.tr:Ikinci-Sifre"));
    // The sign-in happened only after STARTTLS had started.
    QVERIFY(relay.kimlikTlsIcinde());

    // An empty password clears it.
    QCOMPARE(calistir({"smtp", "--db", db, "--password-stdin"}, "\n"), 0);
    // A lone newline on stdin is an empty password, which removes the stored one.
    QVERIFY2(out.contains(QStringLiteral("Kullanıcı: portal@kervo.com.tr, şifre: yok\n")),
             qPrintable(out));
}

// Creates the application object that applicationDirPath in the command slots relies on.
QTEST_MAIN(TestMailAyarlari)
#include "tst_mailayarlari.moc"
