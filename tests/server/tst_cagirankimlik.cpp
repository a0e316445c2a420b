/*
 * Checks that a Connection sends the caller's identity with each call, using a small loopback
 * httplib server run on its own thread. KimlikSunucusu has two endpoints. The BuyukGetir endpoint
 * issues a numbered token in the X-Kervo-Session header only for the exact Basic credentials
 * BAYI:1234. The EchoString endpoint accepts only "Bearer " plus the current token and otherwise
 * answers 401 with a JSON error. The tests cover the Basic-then-Bearer order, clones sharing the
 * token, one automatic sign-in after a forgotten token, a failed sign-in surfacing as RemoteError,
 * and how pointAt reads an address from an environment variable.
 */
#include "platform/rpc/connection.h"
#include "server/servermethods1client.h"

#include <httplib.h>

#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace kervo;

namespace {

// A server that knows one account (BAYI / 1234) and the tokens it issued since its last start.
class KimlikSunucusu
{
public:
    KimlikSunucusu()
    {
        // Every attempt counts as a sign-in, even with wrong credentials, and the answer is always
        // 200 with the same body. The client can therefore learn of success only from the session
        // header.
        m_http.Post("/datasnap/rest/TServerMethods1/BuyukGetir", [this](const httplib::Request &req,
                                                                        httplib::Response &res) {
            // Handlers run on the server's threads, while the test thread reads sonYetki through
            // yetki() and clears m_gecerli through yenidenBasla. Both sides take the same mutex.
            std::lock_guard lock(m_mutex);
            ++girisler;
            sonYetki = req.get_header_value("Authorization");
            const std::string dogru = "Basic " + QByteArray("BAYI:1234").toBase64().toStdString();
            if (sonYetki == dogru) {
                // m_sayac is never reset, not even by yenidenBasla. The first token is therefore
                // "jeton-1" and the one issued after a restart is "jeton-2", so a client still
                // holding the old token cannot match.
                m_gecerli = "jeton-" + std::to_string(++m_sayac);
                res.set_header("X-Kervo-Session", m_gecerli);
            }
            res.set_content(R"({"result":[null]})", "application/json");
        });
        m_http.Post("/datasnap/rest/TServerMethods1/EchoString",
                    [this](const httplib::Request &req, httplib::Response &res) {
                        std::lock_guard lock(m_mutex);
                        ++cagrilar;
                        sonYetki = req.get_header_value("Authorization");
                        // The empty check comes first because without it a bare "Bearer " header
                        // would equal "Bearer " plus an empty token and pass after a restart.
                        if (m_gecerli.empty() || sonYetki != "Bearer " + m_gecerli) {
                            res.status = 401;
                            // The "class" value here is what RemoteError::className() reports on
                            // the client in ikinciRetHatadir.
                            res.set_content(R"({"error":"Oturum yok","class":"EKervoOturum"})",
                                            "application/json");
                            return;
                        }
                        res.set_content(R"({"result":["tamam"]})", "application/json");
                    });
        // Binding to port 0 on loopback before the thread starts makes the chosen port known to
        // the tests before any request is sent.
        port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        // Waits until the listener is running, so the first request from a test cannot arrive
        // before listen_after_bind has started.
        while (!m_http.is_running())
            std::this_thread::yield();
    }
    ~KimlikSunucusu()
    {
        // stop() must come before join(), because listen_after_bind blocks until the server is
        // stopped and join() would otherwise wait forever.
        m_http.stop();
        m_thread.join();
    }
    // A restart: every token issued so far is forgotten.
    void yenidenBasla()
    {
        std::lock_guard lock(m_mutex);
        // Only the valid token is dropped. The counters and m_sayac keep their values, so the
        // tests can count sign-ins across the restart.
        m_gecerli.clear();
    }
    std::string yetki()
    {
        std::lock_guard lock(m_mutex);
        return sonYetki;
    }

    int port = 0;
    // These are atomic so the test thread can read them without the mutex. They are incremented
    // inside the locked handlers.
    std::atomic<int> girisler{0};
    std::atomic<int> cagrilar{0};

private:
    httplib::Server m_http;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_gecerli;
    std::string sonYetki;
    int m_sayac = 0;
};

// Returns a connection that is not yet open, aimed at the loopback port; callers open it
// themselves.
std::unique_ptr<Connection> baglanti(int port)
{
    auto c = std::make_unique<Connection>();
    c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->setParam(QStringLiteral("Port"), QString::number(port));
    return c;
}

} // namespace

// Who is calling travels beside every call: name and password with the sign-in, the session
// token after it, and one sign-in again when the server no longer knows the token.
class TestCaganKimlik : public QObject
{
    Q_OBJECT
private slots:
    void girisJetonVerir();
    void yenidenBaslayanSunucu();
    void ikinciRetHatadir();
    void adresSemasi_data();
    void adresSemasi();
};

void TestCaganKimlik::girisJetonVerir()
{
    KimlikSunucusu sunucu;
    auto c = baglanti(sunucu.port);
    c->open();
    TServerMethods1Client client(*c);
    // Before the login nothing is sent.
    client.BuyukGetir(QStringLiteral("PC-1"));
    // With no credentials set, the sign-in goes out without an Authorization header, so the server
    // records an empty value and issues no token.
    QCOMPARE(sunucu.yetki(), std::string());
    QCOMPARE(c->identity().token(), std::string());

    // Credentials set after open() still take effect on the next call. The sign-in then carries
    // Basic BAYI:1234 and stores "jeton-1".
    c->identity().setCredentials(QStringLiteral("BAYI"), QStringLiteral("1234"));
    client.BuyukGetir(QStringLiteral("PC-1"));
    QCOMPARE(sunucu.yetki(), "Basic " + QByteArray("BAYI:1234").toBase64().toStdString());
    QCOMPARE(c->identity().token(), std::string("jeton-1"));

    QCOMPARE(client.EchoString(QStringLiteral("x")), QStringLiteral("tamam"));
    QCOMPARE(sunucu.yetki(), std::string("Bearer jeton-1"));
    // A clone (the background loads) calls as the same caller.
    auto klon = c->cloneConnection();
    // The clone sends the same Bearer token as its template, so a second connection needs no
    // sign-in of its own.
    klon->open();
    TServerMethods1Client klonIstemci(*klon);
    QCOMPARE(klonIstemci.EchoString(QStringLiteral("y")), QStringLiteral("tamam"));
    QCOMPARE(sunucu.yetki(), std::string("Bearer jeton-1"));
}

void TestCaganKimlik::yenidenBaslayanSunucu()
{
    KimlikSunucusu sunucu;
    auto c = baglanti(sunucu.port);
    c->identity().setCredentials(QStringLiteral("BAYI"), QStringLiteral("1234"));
    c->open();
    TServerMethods1Client client(*c);
    client.BuyukGetir(QStringLiteral("PC-1"));
    QCOMPARE(sunucu.girisler.load(), 1);

    // The server forgets "jeton-1". The next EchoString is refused, the client signs in once with
    // its stored credentials and gets "jeton-2", then repeats the call. That is two sign-ins and
    // two EchoString calls in total.
    sunucu.yenidenBasla();
    QCOMPARE(client.EchoString(QStringLiteral("x")), QStringLiteral("tamam"));
    QCOMPARE(sunucu.girisler.load(), 2); // signed in again once, by itself
    QCOMPARE(sunucu.cagrilar.load(), 2); // the refused call, then the repeat
    QCOMPARE(c->identity().token(), std::string("jeton-2"));
}

void TestCaganKimlik::ikinciRetHatadir()
{
    KimlikSunucusu sunucu;
    auto c = baglanti(sunucu.port);
    c->identity().setCredentials(QStringLiteral("BAYI"), QStringLiteral("1234"));
    c->open();
    TServerMethods1Client client(*c);
    client.BuyukGetir(QStringLiteral("PC-1"));
    // The password changed meanwhile: the sign-in again gets no token, the call stays refused.
    c->identity().setCredentials(QStringLiteral("BAYI"), QStringLiteral("eski"));
    // The credentials change before the restart. After the 401, the sign-in with "eski" earns no
    // token, so the call is not repeated: the counts are two sign-ins and only one EchoString.
    sunucu.yenidenBasla();
    try {
        client.EchoString(QStringLiteral("x"));
        QFAIL("a refused call succeeded");
    } catch (const RemoteError &e) {
        QCOMPARE(e.httpStatus(), 401);
        QCOMPARE(e.className(), QStringLiteral("EKervoOturum"));
    }
    QCOMPARE(sunucu.girisler.load(), 2);
    QCOMPARE(sunucu.cagrilar.load(), 1);
}

void TestCaganKimlik::adresSemasi_data()
{
    QTest::addColumn<QString>("adres");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("protokol");
    QTest::newRow("plain") << "demo.example:1234"
                           << "demo.example"
                           << "1234"
                           << "tcp/ip";
    QTest::newRow("https") << "https://bayi.example:9093"
                           << "bayi.example"
                           << "9093"
                           << "https";
    QTest::newRow("http scheme") << "http://127.0.0.1:80/"
                                 << "127.0.0.1"
                                 << "80"
                                 << "tcp/ip";
    QTest::newRow("v6") << "https://[::1]:99"
                        << "::1"
                        << "99"
                        << "https";
    QTest::newRow("host alone") << "sunucu"
                                << "sunucu"
                                << "9093"
                                << "tcp/ip";
}

void TestCaganKimlik::adresSemasi()
{
    QFETCH(QString, adres);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, protokol);
    // The variable is restored straight after pointAt and before the comparisons, because a
    // failing QCOMPARE returns from the test early.
    const QByteArray saved = qgetenv("KERVO_TEST_ADRES");
    qputenv("KERVO_TEST_ADRES", adres.toUtf8());
    Connection c;
    // pointAt receives a default host and port plus the name of the variable to read. Every row
    // sets the variable, so the "sabit.example" default never appears in the expectations.
    pointAt(c, QStringLiteral("sabit.example"), QStringLiteral("9093"), "KERVO_TEST_ADRES");
    qputenv("KERVO_TEST_ADRES", saved);
    QCOMPARE(c.param(QStringLiteral("HostName")), host);
    QCOMPARE(c.param(QStringLiteral("Port")), port);
    QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), protokol);
}

QTEST_GUILESS_MAIN(TestCaganKimlik)
#include "tst_cagirankimlik.moc"
