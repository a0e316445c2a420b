// The application server over TLS with the real client: a certificate made at test time, the
// client checking it against the file its settings name, and refusing one it does not know; and
// what the server accepts of a client that offers old versions or suites.
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "server/sunucuadresi.h"
#include "storage/database.h"
#include "testcertificate.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QTemporaryDir>
#include <QTest>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    void versionsAndSuites_data();
    void versionsAndSuites();

private:
    QTemporaryDir m_dir;
    // The certificate and key the TLS server is started with.
    TestCertificate m_server;
    // A second certificate made the same way but never used by the server, so a client trusting
    // only it must refuse the server.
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
    // The server takes the certificate and key as file paths inside the temporary directory.
    o.tls =
        appserver::TlsFiles{m_server.certificateFile.toStdString(), m_server.keyFile.toStdString()};
    m_tls = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestTls::cleanupTestCase()
{
    // Shuts the server down once the last slot has run.
    m_tls.reset();
}

// The client's own path: the address "https://host:port" asks for TLS, KERVO_CA_FILE names the
// certificate to trust; the sign-in and the calls after it go through.
void TestTls::clientOverTls()
{
    Connection c;
    // The variable is set only around pointAtApplicationServer and unset right after, so later
    // connections in this process do not pick it up.
    qputenv("KERVO_CA_FILE", m_server.certificateFile.toLocal8Bit());
    pointAtApplicationServer(c);
    qunsetenv("KERVO_CA_FILE");
    QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), QStringLiteral("https"));
    QCOMPARE(c.param(QStringLiteral("CertificateFile")), m_server.certificateFile);
    const std::unique_ptr<TSonucBilgisi> record = TestServer::signIn(c, QStringLiteral("BAYI"));
    QCOMPARE(record->ADI(), QStringLiteral("BAYI"));
    QCOMPARE(record->SIFRE(), QStringLiteral("1234"));
    // A successful sign-in leaves a token on the connection's identity, which the calls below use.
    QVERIFY(!c.identity().token().empty());

    c.open();
    TServerMethods1Client client(c);
    const LocalTable *basket = client.SepetVer(record->CARINO());
    QVERIFY(basket);
    // The rows that arrive over TLS match a direct count in the server's database.
    QCOMPARE(qint64(basket->rowCount()),
             *m_tls->database().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"));
    QCOMPARE(qint64(client.TeslimVer()->rowCount()),
             *m_tls->database().scalarInt("SELECT COUNT(*) FROM teslim WHERE AKTIF = 1"));
}

// Three ways the client cannot check the server: it trusts a different certificate, it trusts only
// the system's authorities (which do not know a certificate made at test time), or it speaks plain
// HTTP to the TLS port.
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
    // Failed sign-ins are logged in giris_hatalari. The wrong password "yanlis" would add a row if
    // the credentials ever reached the server, so an unchanged count shows they were never sent.
    const qint64 failures = *m_tls->database().scalarInt("SELECT COUNT(*) FROM giris_hatalari");
    auto c = m_tls->connection();
    c->setParam(QStringLiteral("CommunicationProtocol"), protocol);
    c->setParam(QStringLiteral("CertificateFile"), certificateFile);
    c->identity().setCredentials(QStringLiteral("BAYI"), QStringLiteral("yanlis"));
    c->open();
    TServerMethods1Client client(*c);
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             client.BuyukGetir(appserver::demoComputerId(QStringLiteral("BAYI"))));
    // No token was given, because no sign-in took place.
    QVERIFY(c->identity().token().empty());
    QCOMPARE(*m_tls->database().scalarInt("SELECT COUNT(*) FROM giris_hatalari"), failures);
}

namespace {

// Filled by handshake(): done is set only after SSL_connect succeeds, and status stays 0 unless an
// HTTP status line was read back.
struct Handshake
{
    bool done = false;
    QString version;
    QString suite;
    int status = 0; // of an EchoString sent over it
};

// A handshake of a bare OpenSSL client that offers only what it is given (its own security
// level at 0, so that the server alone decides), then one call over it.
Handshake handshake(int port, int minVersion, int maxVersion, const QByteArray &suites)
{
    Handshake h;
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    // Security level 0 lets the client offer old versions and weak suites, so any refusal comes
    // from the server's settings.
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_min_proto_version(ctx, minVersion);
    SSL_CTX_set_max_proto_version(ctx, maxVersion);
    // The cipher list governs only TLS 1.2 and older in OpenSSL; TLS 1.3 suites stay at the
    // client's defaults.
    if (!suites.isEmpty())
        SSL_CTX_set_cipher_list(ctx, suites.constData());
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    SSL *ssl = SSL_new(ctx);
    // Connecting, attaching the socket and the handshake are tried in order; any failure leaves
    // done false and skips the request.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && SSL_set_fd(ssl, fd) &&
        SSL_connect(ssl) == 1) {
        h.done = true;
        h.version = QString::fromLatin1(SSL_get_version(ssl));
        h.suite = QString::fromLatin1(SSL_get_cipher_name(ssl));
        const std::string body = R"({"_parameters":["tls"]})";
        // "Connection: close" makes the server close after its reply, so the read loop below ends
        // when SSL_read returns 0 or less.
        const std::string request = "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\n"
                                    "Host: x\r\nConnection: close\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        std::string answer;
        if (SSL_write(ssl, request.data(), int(request.size())) == int(request.size())) {
            char buffer[4096];
            for (int n; (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;)
                answer.append(buffer, size_t(n));
        }
        // For "HTTP/1.1 200 OK", substr(9, 3) is "200"; a reply shorter than 12 bytes or without
        // that prefix leaves status 0.
        if (answer.compare(0, 9, "HTTP/1.1 ") == 0 && answer.size() >= 12)
            h.status = std::stoi(answer.substr(9, 3));
    }
    // Freed on every path, including a failed connect or handshake.
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);
    return h;
}

} // namespace

void TestTls::versionsAndSuites_data()
{
    QTest::addColumn<int>("minVersion");
    QTest::addColumn<int>("maxVersion");
    QTest::addColumn<QByteArray>("suites"); // TLS 1.2 and older; empty: the client's defaults
    QTest::addColumn<QString>("version");   // empty: refused
    QTest::addColumn<QString>("suite");

    // With only 1.3 on offer, the server picks TLS_AES_256_GCM_SHA384 from the client's default
    // 1.3 suites.
    QTest::newRow("TLS 1.3") << TLS1_3_VERSION << TLS1_3_VERSION << QByteArray() << "TLSv1.3"
                             << "TLS_AES_256_GCM_SHA384";
    QTest::newRow("TLS 1.2 AES-GCM") << TLS1_2_VERSION << TLS1_2_VERSION
                                     << QByteArray("ECDHE-ECDSA-AES128-GCM-SHA256") << "TLSv1.2"
                                     << "ECDHE-ECDSA-AES128-GCM-SHA256";
    QTest::newRow("TLS 1.2 ChaCha20-Poly1305")
        << TLS1_2_VERSION << TLS1_2_VERSION << QByteArray("ECDHE-ECDSA-CHACHA20-POLY1305")
        << "TLSv1.2"
        << "ECDHE-ECDSA-CHACHA20-POLY1305";
    // The client lists AES128-GCM first, yet AES256-GCM-SHA384 is chosen, so the server's order
    // wins over the client's.
    QTest::newRow("TLS 1.2, the server's order")
        << TLS1_2_VERSION << TLS1_2_VERSION
        << QByteArray("ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:"
                      "ECDHE-ECDSA-AES256-GCM-SHA384")
        << "TLSv1.2"
        << "ECDHE-ECDSA-AES256-GCM-SHA384";
    // Only CBC suites (no AEAD) are offered, so no handshake completes.
    QTest::newRow("TLS 1.2 CBC only")
        << TLS1_2_VERSION << TLS1_2_VERSION
        << QByteArray("ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA:ECDHE-ECDSA-AES128-SHA256:"
                      "ECDHE-ECDSA-AES256-SHA384:ECDHE-RSA-AES128-SHA:AES128-SHA:AES256-SHA:"
                      "AES128-SHA256:AES256-SHA256")
        << QString() << QString();
    // Plain RSA key exchange without ECDHE gives no forward secrecy, so it is refused too.
    QTest::newRow("TLS 1.2 without forward secrecy")
        << TLS1_2_VERSION << TLS1_2_VERSION << QByteArray("AES128-GCM-SHA256:AES256-GCM-SHA384")
        << QString() << QString();
    // TLS 1.1 and 1.0 are refused even when the client offers every suite it has.
    QTest::newRow("TLS 1.1") << TLS1_1_VERSION << TLS1_1_VERSION << QByteArray("ALL") << QString()
                             << QString();
    QTest::newRow("TLS 1.0") << TLS1_VERSION << TLS1_VERSION << QByteArray("ALL") << QString()
                             << QString();
}

// TLS 1.2 with AEAD suites and forward secrecy, and TLS 1.3, in the server's order; a client
// that offers nothing else gets no connection.
void TestTls::versionsAndSuites()
{
    QFETCH(int, minVersion);
    QFETCH(int, maxVersion);
    QFETCH(QByteArray, suites);
    QFETCH(QString, version);
    QFETCH(QString, suite);
    const Handshake h = handshake(m_tls->port(), minVersion, maxVersion, suites);
    if (version.isEmpty()) {
        // A refusal is expected here; if a handshake completes anyway, the message names the
        // version and suite that were agreed.
        QVERIFY2(!h.done, qPrintable(h.version + QLatin1Char(' ') + h.suite));
        return;
    }
    QVERIFY(h.done);
    QCOMPARE(h.version, version);
    QCOMPARE(h.suite, suite);
    // Status 200 shows that the agreed channel also carried a real call.
    QCOMPARE(h.status, 200);
}

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
