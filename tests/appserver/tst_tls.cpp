// The application server over TLS with the real client: a certificate made at test time, the
// client checking it against the file its settings name, and refusing one it does not know.
#include "database.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "server/sunucuadresi.h"
#include "testcertificate.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kervo;

class TestTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clientOverTls();
    void unknownCertificateRefused_data();
    void unknownCertificateRefused();

private:
    QTemporaryDir m_dir;
    TestCertificate m_server;
    TestCertificate m_stranger;
    std::unique_ptr<TestServer> m_tls;
};

void TestTls::initTestCase()
{
    m_server = makeTestCertificate(m_dir.path(), QStringLiteral("kervo-test"));
    m_stranger = makeTestCertificate(m_dir.path(), QStringLiteral("baska"));
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    o.tls =
        appserver::TlsFiles{m_server.certificateFile.toStdString(), m_server.keyFile.toStdString()};
    m_tls = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestTls::cleanupTestCase()
{
    m_tls.reset();
}

// The client's own path: the address "https://host:port" asks for TLS, KERVO_CA_FILE names the
// certificate to trust; the sign-in and the calls after it go through.
void TestTls::clientOverTls()
{
    Connection c;
    qputenv("KERVO_CA_FILE", m_server.certificateFile.toLocal8Bit());
    pointAtApplicationServer(c);
    qunsetenv("KERVO_CA_FILE");
    QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), QStringLiteral("https"));
    QCOMPARE(c.param(QStringLiteral("CertificateFile")), m_server.certificateFile);
    const std::unique_ptr<TSonucBilgisi> record = TestServer::signIn(c, QStringLiteral("BAYI"));
    QCOMPARE(record->ADI(), QStringLiteral("BAYI"));
    QCOMPARE(record->SIFRE(), QStringLiteral("1234"));
    QVERIFY(!c.identity().token().empty());

    c.open();
    TServerMethods1Client client(c);
    const LocalTable *basket = client.SepetVer(record->CARINO());
    QVERIFY(basket);
    QCOMPARE(qint64(basket->rowCount()),
             *m_tls->database().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"));
    QCOMPARE(qint64(client.TeslimVer()->rowCount()),
             *m_tls->database().scalarInt("SELECT COUNT(*) FROM teslim WHERE AKTIF = 1"));
}

void TestTls::unknownCertificateRefused_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("certificateFile");
    QTest::newRow("another certificate") << "https" << m_stranger.certificateFile;
    QTest::newRow("the system's authorities only") << "https" << QString();
    QTest::newRow("plain HTTP to the TLS port") << "tcp/ip" << QString();
}

// A server whose certificate the client cannot check gets nothing: not even the sign-in's name
// and password.
void TestTls::unknownCertificateRefused()
{
    QFETCH(QString, protocol);
    QFETCH(QString, certificateFile);
    const qint64 failures = *m_tls->database().scalarInt("SELECT COUNT(*) FROM giris_hatalari");
    auto c = m_tls->connection();
    c->setParam(QStringLiteral("CommunicationProtocol"), protocol);
    c->setParam(QStringLiteral("CertificateFile"), certificateFile);
    c->identity().setCredentials(QStringLiteral("BAYI"), QStringLiteral("yanlis"));
    c->open();
    TServerMethods1Client client(*c);
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.BuyukGetir(appserver::demoComputerId(QStringLiteral("BAYI"))));
    QVERIFY(c->identity().token().empty());
    QCOMPARE(*m_tls->database().scalarInt("SELECT COUNT(*) FROM giris_hatalari"), failures);
}

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
