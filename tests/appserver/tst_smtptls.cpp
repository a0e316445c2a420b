// Outgoing mail through a provider's relay: STARTTLS or TLS from the start, the relay's
// certificate checked, and a sign-in that never happens where the password could be read.
#include "mail/outgoingmail.h"
#include "mail/smtpsender.h"
#include "sahtesmtp.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testcertificate.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kervo;
using namespace kervo::appserver;

namespace {

const std::string kKullanici = "portal@kervo.com.tr";
const std::string kSifre = "G1zli-Parola!";

// The server's settings for the test relay: security, the test user with this password, and
// the CA file that is to be trusted.
MailSettings ayarlarFor(const SahteSmtp &relay, const QString &guvenlik, const QString &sifre,
                        const QString &caFile)
{
    MailSettings s;
    s.relay = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    s.recipient = QStringLiteral("b2b@kervo.com.tr");
    s.security = guvenlik;
    s.user = QString::fromStdString(kKullanici);
    s.password = sifre;
    s.caFile = caFile;
    return s;
}

} // namespace

class TestSmtpTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void teslim_data();
    void teslim();
    void gonderilmez_data();
    void gonderilmez();
    void girisSunulmaz();

private:
    // Stores one mail and hands it to the relay with the settings; the mail's state and error.
    bool gonder(const MailSettings &ayarlar, QString &durum, QString &hata);

    QTemporaryDir m_dir;
    TestCertificate m_relay;   // the relay's own, trusted through the CA file setting
    TestCertificate m_yabanci; // a certificate no setting trusts
    TestCertificate m_baskaAd; // trusted, but made out to another host
    std::unique_ptr<Database> m_db;
};

void TestSmtpTls::initTestCase()
{
    m_relay = makeTestCertificate(m_dir.path(), QStringLiteral("relay"));
    m_yabanci = makeTestCertificate(m_dir.path(), QStringLiteral("yabanci"));
    m_baskaAd =
        makeTestCertificate(m_dir.path(), QStringLiteral("baskaad"), "DNS:posta.example.com");
    m_db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("k.sqlite")).toStdString());
    createSchema(*m_db);
}

bool TestSmtpTls::gonder(const MailSettings &ayarlar, QString &durum, QString &hata)
{
    writeMailSettings(*m_db, ayarlar);
    OutgoingMail mail;
    mail.kind = QStringLiteral("mesaj");
    mail.subject = QStringLiteral("Soru");
    mail.message = QStringLiteral("Merhaba");
    const qint64 no = storeOutgoingMail(*m_db, mail, QStringLiteral("2026-03-01T10:00:00"));
    const bool gitti = sendStoredMail(*m_db, no);
    Statement st = m_db->prepare("SELECT DURUM, HATA FROM giden_mail WHERE SIRANO = ?");
    st.bind(1, std::int64_t(no));
    if (st.step()) {
        durum = st.qstring(0);
        hata = st.qstring(1);
    }
    return gitti;
}

void TestSmtpTls::teslim_data()
{
    QTest::addColumn<QString>("guvenlik");
    QTest::addColumn<bool>("yalnizcaLogin");
    QTest::newRow("STARTTLS, AUTH PLAIN") << "starttls" << false;
    QTest::newRow("STARTTLS, only AUTH LOGIN offered") << "starttls" << true;
    QTest::newRow("TLS from the start") << "tls" << false;
}

// The mail reaches the relay, signed in with the stored credentials, and nothing of the sign-in
// or the mail crossed the wire in plain text.
void TestSmtpTls::teslim()
{
    QFETCH(QString, guvenlik);
    QFETCH(bool, yalnizcaLogin);
    SahteSmtp::Ayarlar a;
    a.starttls = guvenlik == QLatin1String("starttls");
    a.tls = !a.starttls;
    a.sertifika = m_relay.certificateFile;
    a.anahtar = m_relay.keyFile;
    a.kullanici = kKullanici;
    a.sifre = kSifre;
    a.yalnizcaLogin = yalnizcaLogin;
    SahteSmtp relay(a);

    const MailSettings s =
        ayarlarFor(relay, guvenlik, QString::fromStdString(kSifre), m_relay.certificateFile);
    QString durum, hata;
    QVERIFY2(gonder(s, durum, hata), qPrintable(hata));
    QCOMPARE(durum, QStringLiteral("gonderildi"));
    QCOMPARE(relay.kimlik(), kKullanici + ":" + kSifre);
    QVERIFY(relay.kimlikTlsIcinde());
    QVERIFY(relay.konusma().find("RCPT TO:<b2b@kervo.com.tr>") != std::string::npos);
    const std::string acik = relay.acikKonusma();
    QVERIFY2(acik.find("AUTH") == std::string::npos && acik.find("MAIL FROM") == std::string::npos,
             acik.c_str());
    if (a.tls)
        QVERIFY2(acik.empty(), acik.c_str());
    // The settings read back as they were written.
    const MailSettings okunan = readMailSettings(*m_db);
    QCOMPARE(okunan.security, guvenlik);
    QCOMPARE(okunan.password, s.password);
}

void TestSmtpTls::gonderilmez_data()
{
    QTest::addColumn<bool>("relayStarttls");
    QTest::addColumn<bool>("relayTls");
    QTest::addColumn<QString>("sertifika"); // the relay's: "dogru", "yabanci" or "baskaAd"
    QTest::addColumn<QString>("guvenlik");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<QString>("hataParcasi");
    const QString dogru = QString::fromStdString(kSifre);
    QTest::newRow("STARTTLS asked, relay does not offer it")
        << false << false << "dogru"
        << "starttls" << dogru << "STARTTLS sunmuyor";
    QTest::newRow("sign-in asked over plain text") << false << false << "dogru"
                                                   << "none" << dogru << "şifresiz bağlantıda";
    QTest::newRow("STARTTLS, certificate not trusted")
        << true << false << "yabanci"
        << "starttls" << dogru << "sertifikası doğrulanamadı";
    QTest::newRow("STARTTLS, certificate for another host")
        << true << false << "baskaAd"
        << "starttls" << dogru << "sertifikası doğrulanamadı";
    QTest::newRow("TLS, certificate not trusted") << false << true << "yabanci"
                                                  << "tls" << dogru << "sertifikası doğrulanamadı";
    QTest::newRow("wrong password") << true << false << "dogru"
                                    << "starttls"
                                    << "Yanlis-Parola"
                                    << "kimlik doğrulama reddedildi";
}

// The mail stays unsent with a reason recorded; no mail and no password went over the wire in
// plain text, and the reason never holds the password.
void TestSmtpTls::gonderilmez()
{
    QFETCH(bool, relayStarttls);
    QFETCH(bool, relayTls);
    QFETCH(QString, sertifika);
    QFETCH(QString, guvenlik);
    QFETCH(QString, sifre);
    QFETCH(QString, hataParcasi);
    SahteSmtp::Ayarlar a;
    a.starttls = relayStarttls;
    a.tls = relayTls;
    const TestCertificate &relayinki = sertifika == QLatin1String("yabanci")   ? m_yabanci
                                       : sertifika == QLatin1String("baskaAd") ? m_baskaAd
                                                                               : m_relay;
    a.sertifika = relayinki.certificateFile;
    a.anahtar = relayinki.keyFile;
    a.kullanici = kKullanici;
    a.sifre = kSifre;
    SahteSmtp relay(a);

    const MailSettings s =
        ayarlarFor(relay, guvenlik, sifre,
                   (sertifika == QLatin1String("baskaAd") ? m_baskaAd : m_relay).certificateFile);
    QString durum, hata;
    QVERIFY(!gonder(s, durum, hata));
    QCOMPARE(durum, QStringLiteral("hata"));
    QVERIFY2(hata.contains(hataParcasi), qPrintable(hata));
    QVERIFY2(!hata.contains(sifre), qPrintable(hata));
    const std::string konusma = relay.konusma();
    QVERIFY2(konusma.find("MAIL FROM") == std::string::npos, konusma.c_str());
    const std::string acik = relay.acikKonusma();
    QVERIFY2(acik.find("AUTH") == std::string::npos, acik.c_str());
    QVERIFY(acik.find(sifre.toStdString()) == std::string::npos);
}

// A relay that offers no sign-in at all (over TLS) gets no mail when a user is set: the message is
// held back rather than handed over without the sign-in, and the password never leaves.
void TestSmtpTls::girisSunulmaz()
{
    SahteSmtp::Ayarlar a;
    a.starttls = true;
    a.sertifika = m_relay.certificateFile;
    a.anahtar = m_relay.keyFile;
    SahteSmtp relay(a);

    const MailSettings s = ayarlarFor(relay, QStringLiteral("starttls"),
                                      QString::fromStdString(kSifre), m_relay.certificateFile);
    QString durum, hata;
    QVERIFY(!gonder(s, durum, hata));
    QCOMPARE(durum, QStringLiteral("hata"));
    QVERIFY2(hata.contains(QStringLiteral("kimlik doğrulaması sunmuyor")), qPrintable(hata));
    const std::string konusma = relay.konusma();
    QVERIFY2(konusma.find("AUTH") == std::string::npos, konusma.c_str());
    QVERIFY2(konusma.find("Subject:") == std::string::npos, konusma.c_str());
    QVERIFY(konusma.find(kSifre) == std::string::npos);
}

QTEST_GUILESS_MAIN(TestSmtpTls)
#include "tst_smtptls.moc"
