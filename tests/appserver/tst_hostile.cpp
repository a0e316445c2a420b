// Hostile traffic against the application server's HTTP layer and its methods: bodies that
// inflate or never end, endless headers, ranges on method answers, connections that dribble or
// idle, texts and numbers far beyond any real use, a query that would run for ever, a shutdown
// while one runs. Each is refused or bounded, and the server keeps answering everyone else.
#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "endpoint/httpendpoint.h"
#include "platform/rpc/connection.h"
#include "storage/calldeadline.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/methodcatalogue.h"
#include "wire/sonucbilgisi.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kervo;
using json = nlohmann::ordered_json;

namespace {

const std::string kEcho = "/datasnap/rest/TServerMethods1/EchoString";

// A plain socket to the server, from a loopback address of its own (127.0.0.x) when asked.
class Sock
{
public:
    // receiveBuffer: a small window, for a client that takes its answers slowly.
    explicit Sock(int port, const char *from = nullptr, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (from) {
            sockaddr_in s{};
            s.sin_family = AF_INET;
            inet_pton(AF_INET, from, &s.sin_addr);
            ::bind(m_fd, reinterpret_cast<sockaddr *>(&s), sizeof s);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~Sock() { ::close(m_fd); }
    Sock(const Sock &) = delete;
    Sock &operator=(const Sock &) = delete;

    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    bool send(const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // What arrives until the peer closes, a whole answer is there, or timeoutMs pass quietly.
    std::string receive(int timeoutMs = 5000)
    {
        std::string out;
        char buffer[65536];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
            if (complete(out))
                break;
        }
        return out;
    }
    // True when the server closed the connection (within timeoutMs).
    bool closedByPeer(int timeoutMs)
    {
        char buffer[4096];
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return true;
            }
        }
        return false;
    }

    // True when the server reset the connection (RST, not FIN): whatever the client had not
    // taken of its answer is gone at the server. Reads nothing.
    bool resetByPeer()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (!m_reset && ::poll(&p, 1, 0) > 0 && (p.revents & POLLERR)) {
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
            m_reset = error == ECONNRESET;
        }
        return m_reset;
    }

private:
    static bool complete(const std::string &s)
    {
        const size_t end = s.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const size_t cl = s.find("Content-Length: ");
        if (cl == std::string::npos || cl > end)
            return true;
        const size_t length = std::stoul(s.substr(cl + 16));
        return s.size() >= end + 4 + length;
    }
    int m_fd = -1;
    bool m_connected = false;
    bool m_reset = false;
};

int statusOf(const std::string &answer)
{
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12)
        return 0;
    return std::stoi(answer.substr(9, 3));
}

std::string bodyOf(const std::string &answer)
{
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

std::string post(const std::string &path, const std::string &body, const std::string &extra = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string echoBody(const std::string &text)
{
    return json({{"_parameters", json::array({text})}}).dump();
}

// One EchoString on a connection of its own: the answer's status (0 for none).
int echo(int port, const std::string &text = "ayakta", const char *from = nullptr)
{
    Sock s(port, from);
    if (!s.connected() || !s.send(post(kEcho, echoBody(text))))
        return 0;
    const std::string answer = s.receive();
    if (statusOf(answer) != 200)
        return statusOf(answer);
    const json j = json::parse(bodyOf(answer), nullptr, false);
    return j.is_object() && j["result"][0] == text ? 200 : -1;
}

std::string chunk(const std::string &data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void refusedRequests_data();
    void refusedRequests();
    void chunkedBodies();
    void endlessChunkedBodyRefused();
    void rangeNotAppliedToMethods();
    void slowAndIdleConnectionsCostNoWorker();
    void connectionCaps();
    void inputBounds_data();
    void inputBounds();
    void queryTimeLimit();
    void stopEndsRunningQuery();
    void maintenanceBoundsLogAndConnections();
    void oneAddressCannotHoldUpOthers();
    void shortSearchesFindNothing_data();
    void shortSearchesFindNothing();
    void heavySearchesBoundedPerAccount();
    void guessingFromAnotherAddressLocksNobodyOut();
    void slowReaderIsReset();
    void answersBeingWrittenAreBounded();
    void crowdOfAddressesCannotLockOutOthers();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestServer> m_demo; // with the demo data, made when first needed
};

namespace {

// A query that would run for ever (and the server's own SQL in its error, were it sent).
void registerEndless(appserver::MethodRegistry &r)
{
    r.replace("ReverseString", [](const appserver::CallArgs &args, appserver::CallResult &result,
                                  appserver::Database &db) {
        if (args.string("Value") == QLatin1String("bozuk")) {
            db.prepare("SELECT GIZLI_SUTUN FROM olmayan_tablo");
            return;
        }
        auto st = db.prepare("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1"
                             " FROM c) SELECT count(*) FROM c");
        st.step();
        result.value = st.int64(0);
    });
}

TestServer::Options quiet()
{
    TestServer::Options o;
    o.logging = false;
    o.limits.headerTimeout = std::chrono::milliseconds(600);
    o.limits.idleTimeout = std::chrono::milliseconds(1500);
    o.limits.workers = 4;
    return o;
}

} // namespace

void TestHostile::initTestCase()
{
    m_server = std::make_unique<TestServer>(registerEndless, quiet());
    m_server->endpoint().setCallTimeLimit(std::chrono::milliseconds(300));
}

void TestHostile::cleanupTestCase()
{
    m_demo.reset();
    m_server.reset();
}

void TestHostile::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    const std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    QTest::newRow("gzip body") << QByteArray::fromStdString(post(kEcho, gz + std::string(100, '\0'),
                                                                 "Content-Encoding: gzip\r\n"))
                               << 415;
    QTest::newRow("deflate body") << QByteArray::fromStdString(
                                         post(kEcho, "x", "Content-Encoding: deflate\r\n"))
                                  << 415;
    QTest::newRow("brotli body") << QByteArray::fromStdString(
                                        post(kEcho, "x", "Content-Encoding: br\r\n"))
                                 << 415;
    std::string manyLines;
    for (int i = 0; i < 1000; ++i)
        manyLines += "X-Satir-" + std::to_string(i) + ": a\r\n";
    QTest::newRow("1000 header lines")
        << QByteArray::fromStdString(post(kEcho, echoBody("a"), manyLines)) << 431;
    QTest::newRow("100 KB of headers")
        << QByteArray::fromStdString(
               post(kEcho, echoBody("a"), "X-Buyuk: " + std::string(100 * 1024, 'b') + "\r\n"))
        << 431;
    QTest::newRow("length over 8 MiB")
        << QByteArray::fromStdString("POST " + kEcho +
                                     " HTTP/1.1\r\nContent-Length: 9000000\r\n\r\n")
        << 413;
    QTest::newRow("two lengths")
        << QByteArray::fromStdString(
               "POST " + kEcho + " HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}")
        << 400;
    QTest::newRow("length and chunked")
        << QByteArray::fromStdString("POST " + kEcho +
                                     " HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: "
                                     "chunked\r\n\r\n0\r\n\r\n")
        << 400;
    QTest::newRow("other transfer coding")
        << QByteArray::fromStdString("POST " + kEcho +
                                     " HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n")
        << 501;
    QTest::newRow("long address") << QByteArray::fromStdString("GET /" + std::string(10000, 'a') +
                                                               " HTTP/1.1\r\n\r\n")
                                  << 414;
    QTest::newRow("folded header")
        << QByteArray::fromStdString("POST " + kEcho + " HTTP/1.1\r\nX-A: 1\r\n  devam\r\n\r\n")
        << 400;
    QTest::newRow("HTTP/2 line") << QByteArray::fromStdString("POST " + kEcho + " HTTP/2.0\r\n\r\n")
                                 << 505;
    // Requests that a proxy in front and this server could read as different requests.
    QTest::newRow("two transfer codings")
        << QByteArray::fromStdString("POST " + kEcho +
                                     " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
                                     "Transfer-Encoding: identity\r\n\r\n" +
                                     chunk(echoBody("a")) + "0\r\n\r\n")
        << 400;
    QTest::newRow("chunked on HTTP/1.0")
        << QByteArray::fromStdString("POST " + kEcho +
                                     " HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                     chunk(echoBody("a")) + "0\r\n\r\n")
        << 400;
    std::string bareLf = post(kEcho, echoBody("a"));
    for (size_t at; (at = bareLf.find("\r\n")) != std::string::npos;)
        bareLf.erase(at, 1);
    QTest::newRow("bare LF line ends") << QByteArray::fromStdString(bareLf) << 400;
    QTest::newRow("one bare LF among the headers")
        << QByteArray::fromStdString(post(kEcho, echoBody("a"), "X-A: 1\nX-B: 2\r\n")) << 400;
    QTest::newRow("bare CR in a value")
        << QByteArray::fromStdString(post(kEcho, echoBody("a"), "X-A: bir\riki\r\n")) << 400;
    QTest::newRow("NUL in a value")
        << QByteArray::fromStdString(
               post(kEcho, echoBody("a"), std::string("X-A: a") + '\0' + "b\r\n"))
        << 400;
    QTest::newRow("bare LF after a chunk")
        << QByteArray::fromStdString("POST " + kEcho +
                                     " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n" +
                                     echoBody("a").substr(0, 5) + "\n0\r\n\r\n")
        << 400;
}

void TestHostile::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    Sock s(m_server->port());
    QVERIFY(s.connected());
    s.send(request.toStdString());
    const std::string answer = s.receive();
    QCOMPARE(statusOf(answer), status);
    const json body = json::parse(bodyOf(answer), nullptr, false);
    QVERIFY(body.is_object() && body.contains("class") && body.contains("error"));
    QVERIFY(answer.find("Connection: close") != std::string::npos);
    QCOMPARE(echo(m_server->port()), 200);
}

void TestHostile::chunkedBodies()
{
    // A chunked body within the limit is read whole, with trailers, on a kept-alive connection.
    Sock s(m_server->port());
    const std::string body = echoBody("parça parça");
    std::string request = "POST " + kEcho + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t i = 0; i < body.size(); i += 5)
        request += chunk(body.substr(i, 5));
    request += "0\r\nX-Son: 1\r\n\r\n";
    QVERIFY(s.send(request));
    std::string answer = s.receive();
    QCOMPARE(statusOf(answer), 200);
    QCOMPARE(json::parse(bodyOf(answer))["result"][0].get<std::string>(),
             std::string("parça parça"));
    QVERIFY(s.send(post(kEcho, echoBody("ikinci"))));
    answer = s.receive();
    QCOMPARE(json::parse(bodyOf(answer))["result"][0].get<std::string>(), std::string("ikinci"));
}

void TestHostile::endlessChunkedBodyRefused()
{
    // 20 MiB in chunks: refused once the body passes 8 MiB, not read to its end.
    Sock s(m_server->port());
    QVERIFY(s.send("POST " + kEcho + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string mib = chunk(std::string(1024 * 1024, 'a'));
    for (int i = 0; i < 20; ++i)
        if (!s.send(mib))
            break;
    const std::string answer = s.receive();
    QCOMPARE(statusOf(answer), 413);
    QVERIFY(answer.find("EPayloadTooLarge") != std::string::npos);
    QCOMPARE(echo(m_server->port()), 200);
}

void TestHostile::rangeNotAppliedToMethods()
{
    const std::string text(1024 * 1024, 'r');
    std::string ranges = "Range: bytes=0-10";
    for (int i = 1; i < 300; ++i)
        ranges += ",0-" + std::to_string(i * 1000);
    Sock s(m_server->port());
    QVERIFY(s.send(post(kEcho, echoBody(text), ranges + "\r\n")));
    const std::string answer = s.receive();
    QCOMPARE(statusOf(answer), 200);
    QVERIFY(answer.find("Content-Range") == std::string::npos);
    const json j = json::parse(bodyOf(answer), nullptr, false);
    QVERIFY(j.is_object());
    QCOMPARE(j["result"][0].get<std::string>().size(), text.size());
    QVERIFY(bodyOf(answer).size() < text.size() + 100);
}

void TestHostile::slowAndIdleConnectionsCostNoWorker()
{
    // More dribbling and idle connections than workers (4 here), from other addresses than the
    // real caller's: every real call is answered while they are open; the dribbling ones are
    // closed when their headers are late.
    std::vector<std::unique_ptr<Sock>> slow, idle;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<Sock>(m_server->port(), "127.0.0.2"));
        QVERIFY(slow.back()->send("POST " + kEcho + " HTTP/1.1\r\n"));
    }
    for (int i = 0; i < 60; ++i) {
        idle.push_back(std::make_unique<Sock>(m_server->port(), "127.0.0.3"));
        QVERIFY(idle.back()->connected());
    }
    // Keep-alive connections that made one call and now wait.
    for (int i = 0; i < 60; ++i) {
        auto s = std::make_unique<Sock>(m_server->port(), "127.0.0.4");
        QVERIFY(s->send(post(kEcho, echoBody("bir"))));
        QCOMPARE(statusOf(s->receive()), 200);
        idle.push_back(std::move(s));
    }
    for (int round = 0; round < 3; ++round) {
        for (auto &s : slow)
            s->send("X");
        for (int i = 0; i < 10; ++i)
            QCOMPARE(echo(m_server->port()), 200);
        QTest::qWait(100);
    }
    // Their headers are late now (600 ms here): closed, whatever they send.
    for (auto &s : slow) {
        s->send("Y");
        QVERIFY(s->closedByPeer(3000));
    }
    QCOMPARE(echo(m_server->port()), 200);
}

void TestHostile::connectionCaps()
{
    TestServer::Options o = quiet();
    o.limits.maxConnectionsPerAddress = 5;
    o.limits.maxConnections = 12;
    o.limits.headerTimeout = std::chrono::seconds(10);
    TestServer server({}, o);
    std::vector<std::unique_ptr<Sock>> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(std::make_unique<Sock>(server.port(), "127.0.0.5"));
        QVERIFY(held.back()->connected());
    }
    QTRY_COMPARE(server.endpoint().connectionCount(), 5);
    // The sixth from that address is refused cleanly; others still get in.
    Sock sixth(server.port(), "127.0.0.5");
    QCOMPARE(statusOf(sixth.receive()), 429);
    QCOMPARE(echo(server.port(), "öteki", "127.0.0.6"), 200);
    held.pop_back();
    QTRY_COMPARE(server.endpoint().connectionCount(), 4);
    for (const char *from : {"127.0.0.7", "127.0.0.8"})
        for (int i = 0; i < 4; ++i)
            held.push_back(std::make_unique<Sock>(server.port(), from));
    QTRY_COMPARE(server.endpoint().connectionCount(), 12);
    // The whole server is full and no address holds twice as many as this one: refused with 503
    // until a connection closes.
    Sock over(server.port(), "127.0.0.8");
    const std::string answer = over.receive();
    QCOMPARE(statusOf(answer), 503);
    QVERIFY(answer.find("EServerBusy") != std::string::npos);
    // An address that holds few takes the place of the oldest idle connection of those that
    // hold the most (the first of 127.0.0.5), which is reset.
    QCOMPARE(echo(server.port(), "az tutan", "127.0.0.9"), 200);
    QTRY_VERIFY(held.front()->resetByPeer());
    for (size_t i = 1; i < held.size(); ++i)
        QVERIFY(!held[i]->resetByPeer());
    held.pop_back();
    QTRY_COMPARE(server.endpoint().connectionCount(), 10);
    QCOMPARE(echo(server.port(), "yer açıldı", "127.0.0.8"), 200);
}

void TestHostile::inputBounds_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("parameters");

    const std::string megabyte(1024 * 1024, 'a');
    std::string words;
    for (int i = 0; i < 990; ++i)
        words += std::string(1, char('a' + i % 26)) + " ";
    QTest::newRow("search of a megabyte")
        << "StokAraKervo" << QByteArray::fromStdString(json::array({megabyte, nullptr}).dump());
    QTest::newRow("search of 990 words")
        << "StokAraKervo" << QByteArray::fromStdString(json::array({words, nullptr}).dump());
    QTest::newRow("old search of a megabyte")
        << "StokAra" << QByteArray::fromStdString(json::array({megabyte, "1", 0}).dump());
    QTest::newRow("price 1.18e304")
        << "SepetEkle" << QByteArray("[null,1,2,\"\",\"\",1,18,1.18e304,0,0,0]");
    QTest::newRow("price 1e308") << "SepetEkle"
                                 << QByteArray("[null,1,2,\"\",\"\",1,18,1e308,0,0,0]");
    QTest::newRow("quantity 1e12")
        << "SepetGuncelle" << QByteArray("[null,1,2,\"\",\"\",1e12,18,10,0,0,1]");
    QTest::newRow("discount of 2500 %")
        << "BakiyeFiyatDegistir" << QByteArray("[null,1,1,1,1,1,\"\",10,2500]");
    QTest::newRow("note of 100 KB")
        << "SiparisKaydet"
        << QByteArray::fromStdString(
               json::array({nullptr, 1, 0, 0, std::string(100000, 'n'), 0, 0}).dump());
    json mail = json::array();
    for (int i = 0; i < 16; ++i)
        mail.push_back(i == 1 ? std::string(5000, 'm') : "x");
    QTest::newRow("mail field of 5000 characters")
        << "MailGonserCari" << QByteArray::fromStdString(mail.dump());
    QTest::newRow("date 1e300") << "CariEkstreVer2" << QByteArray("[1,1e300,0]");
}

void TestHostile::inputBounds()
{
    // Refused with 400 before the session is even looked at (these calls carry none).
    QFETCH(QString, method);
    QFETCH(QByteArray, parameters);
    const std::string body = "{\"_parameters\":" + parameters.toStdString() + "}";
    QElapsedTimer t;
    t.start();
    Sock s(m_server->port());
    QVERIFY(s.send(post("/datasnap/rest/TServerMethods1/" + method.toStdString(), body)));
    const std::string answer = s.receive(30000);
    QCOMPARE(statusOf(answer), 400);
    const json j = json::parse(bodyOf(answer), nullptr, false);
    QCOMPARE(j.value("class", std::string()), std::string("EKervoGirdi"));
    QVERIFY(!j.value("error", std::string()).empty());
    QCOMPARE(echo(m_server->port()), 200);
}

void TestHostile::queryTimeLimit()
{
    // The endless query ends at the call's time limit with a clean answer; a database error's
    // text stays in the log.
    const std::string path = "/datasnap/rest/TServerMethods1/ReverseString";
    for (const char *value : {"sonsuz", "bozuk"}) {
        Sock s(m_server->port());
        QVERIFY(s.send(post(path, echoBody(value))));
        const std::string answer = s.receive(30000);
        const json j = json::parse(bodyOf(answer), nullptr, false);
        QVERIFY(j.is_object());
        const std::string cls = j.value("class", std::string());
        const std::string error = j.value("error", std::string());
        if (std::string(value) == "sonsuz") {
            QCOMPARE(statusOf(answer), 503);
            QCOMPARE(cls, std::string("EKervoZamanAsimi"));
        } else {
            QCOMPARE(statusOf(answer), 500);
        }
        for (const char *secret : {"SELECT", "olmayan_tablo", "GIZLI", "no such", "RECURSIVE"})
            QVERIFY2(error.find(secret) == std::string::npos, error.c_str());
    }
    QCOMPARE(echo(m_server->port()), 200);
}

void TestHostile::stopEndsRunningQuery()
{
    // With no time limit to speak of, the endless query runs until the server stops: stop()
    // ends it instead of waiting for it.
    TestServer server(registerEndless, quiet());
    server.endpoint().setCallTimeLimit(std::chrono::hours(1));
    Sock s(server.port());
    QVERIFY(s.send(post("/datasnap/rest/TServerMethods1/ReverseString", echoBody("sonsuz"))));
    QTest::qWait(300);
    QElapsedTimer t;
    t.start();
    server.stop();
    qInfo("stop took %lld ms with a query running", qint64(t.elapsed()));
    QVERIFY(!server.endpoint().isRunning());
    QVERIFY(s.closedByPeer(5000));
}

void TestHostile::maintenanceBoundsLogAndConnections()
{
    // Writers grow the write-ahead log and fill the connection pool; once they are gone the
    // server's maintenance cuts the log back to nothing and closes the pooled connections, and
    // the next call opens one again.
    TestServer::Options options = quiet();
    options.maintenanceInterval = std::chrono::milliseconds(150);
    TestServer server(
        [](appserver::MethodRegistry &r) {
            r.replace("ReverseString", [](const appserver::CallArgs &args,
                                          appserver::CallResult &result, appserver::Database &db) {
                db.prepare("INSERT INTO dolgu (metin) VALUES (?)")
                    .bind(1, std::string(20000, 'x'))
                    .run();
                result.value = args.string("Value").toStdString();
            });
        },
        options);
    server.database().exec("CREATE TABLE dolgu (metin TEXT)");
    const std::string path = "/datasnap/rest/TServerMethods1/ReverseString";
    std::vector<std::thread> writers;
    std::atomic<int> answered{0};
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                Sock s(server.port());
                if (s.send(post(path, echoBody("yaz"))) && statusOf(s.receive()) == 200)
                    ++answered;
            }
        });
    }
    for (auto &t : writers)
        t.join();
    QCOMPARE(answered.load(), 160);
    QVERIFY(server.endpoint().databaseConnectionCount() > 0);

    QTRY_COMPARE_WITH_TIMEOUT(server.endpoint().databaseConnectionCount(), 0, 5000);
    if (TestServer::postgresServer().isEmpty()) {
        const QString wal = server.databasePath() + QStringLiteral("-wal");
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(wal).size(), qint64(0), 5000);
    }
    Sock s(server.port());
    QVERIFY(s.send(post(path, echoBody("yine"))));
    QCOMPARE(statusOf(s.receive()), 200);
}

void TestHostile::oneAddressCannotHoldUpOthers()
{
    // One address sends 32 slow calls at once to a server with 4 workers; a call from another
    // address, sent after them, is taken in before most of them instead of after them all.
    TestServer server(
        [](appserver::MethodRegistry &r) {
            r.replace("ReverseString", [](const appserver::CallArgs &args,
                                          appserver::CallResult &result, appserver::Database &) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                result.value = args.string("Value").toStdString();
            });
        },
        quiet());
    const std::string path = "/datasnap/rest/TServerMethods1/ReverseString";
    std::vector<std::unique_ptr<Sock>> hog;
    for (int i = 0; i < 32; ++i) {
        hog.push_back(std::make_unique<Sock>(server.port(), "127.0.0.2"));
        QVERIFY(hog.back()->send(post(path, echoBody("yavas"))));
    }
    QTest::qWait(100);
    Sock other(server.port(), "127.0.0.3");
    QVERIFY(other.send(post(path, echoBody("baska"))));
    QCOMPARE(statusOf(other.receive(30000)), 200);
    int answeredBefore = 0;
    for (auto &s : hog) {
        pollfd p{s->fd(), POLLIN, 0};
        answeredBefore += ::poll(&p, 1, 0) > 0 ? 1 : 0;
    }
    qInfo("%d of the 32 slow calls were answered before the other address's call", answeredBefore);
    QVERIFY2(answeredBefore < 16, QByteArray::number(answeredBefore));
    for (auto &s : hog)
        QCOMPARE(statusOf(s->receive(30000)), 200);
}

namespace {

const std::string kMethodPath = "/datasnap/rest/TServerMethods1/";

std::string headerOf(const std::string &answer, const std::string &name)
{
    const size_t end = answer.find("\r\n\r\n");
    const std::string head = answer.substr(0, end);
    const size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 4;
    return head.substr(from, head.find("\r\n", from) - from);
}

// A sign-in as the client makes it (BuyukGetir for the account's demo computer with its name and
// password), from a loopback address of its own: the session token, empty when refused.
std::string signInFrom(int port, const char *from, const QString &user, const char *password)
{
    Sock s(port, from);
    const std::string credentials =
        QByteArray((user + QLatin1Char(':') + QString::fromLatin1(password)).toUtf8())
            .toBase64()
            .toStdString();
    const json body = {{"_parameters", {appserver::demoComputerId(user).toStdString()}}};
    if (!s.connected() || !s.send(post(kMethodPath + "BuyukGetir", body.dump(),
                                       "Authorization: Basic " + credentials + "\r\n")))
        return {};
    const std::string answer = s.receive(30000);
    return statusOf(answer) == 200 ? headerOf(answer, "X-Kervo-Session") : std::string();
}

std::string searchBody(const std::string &text)
{
    TSonucBilgisi record;
    return json({{"_parameters", {text, wire::marshal(&record)}}}).dump();
}

// A stock search that holds its worker until released, so that the test knows how many run.
struct HeldSearches
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool released = false;
};
HeldSearches g_held;

} // namespace

void TestHostile::shortSearchesFindNothing_data()
{
    // The client searches only with three characters or more after trimming; the server answers
    // anything shorter as a search without hits (the columns, no rows), however many items the
    // text would match.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rows");
    for (const char *method : {"StokAraKervo", "StokAra", "MobilStokara"}) {
        QTest::addRow("%s one letter", method) << method << "A" << false;
        QTest::addRow("%s two letters with blanks", method) << method << "  A1 " << false;
        QTest::addRow("%s two letters with control characters", method)
            << method << "\t\nA1\r" << false;
        QTest::addRow("%s three characters", method) << method << "@CODE3" << true;
    }
}

void TestHostile::shortSearchesFindNothing()
{
    QFETCH(QString, method);
    QFETCH(QString, text);
    QFETCH(bool, rows);
    if (!m_demo) {
        TestServer::Options o = quiet();
        o.demoData = true;
        m_demo = std::make_unique<TestServer>(TestServer::Handlers(), o);
    }
    TestServer *server = m_demo.get();
    // Three characters of an item's code find that item.
    if (text == QLatin1String("@CODE3")) {
        appserver::Statement st = server->database().prepare(
            "SELECT FINISHKOD FROM stok WHERE AKTIF = 1 AND LENGTH(FINISHKOD) >= 3"
            " ORDER BY STOKNO LIMIT 1");
        QVERIFY(st.step());
        text = st.qstring(0).left(3);
    }
    QCOMPARE(text.trimmed().size() >= 3, rows);
    const std::string token =
        signInFrom(server->port(), "127.0.0.1", QStringLiteral("BAYI"), "1234");
    QVERIFY(!token.empty());
    TSonucBilgisi record;
    const json record_ = wire::marshal(&record);
    const std::string t = text.toStdString();
    json params;
    if (method == QLatin1String("StokAra"))
        params = {t, "1", 0};
    else if (method == QLatin1String("MobilStokara"))
        params = {t, record_, 0, 1000};
    else
        params = {t, record_};
    Sock s(server->port());
    QVERIFY(s.send(post(kMethodPath + method.toStdString(), json({{"_parameters", params}}).dump(),
                        "Authorization: Bearer " + token + "\r\n")));
    const std::string answer = s.receive(30000);
    QCOMPARE(statusOf(answer), 200);
    const json result = json::parse(bodyOf(answer))["result"].back();
    if (method == QLatin1String("MobilStokara")) {
        QCOMPARE(result.dump().find("TMobilStok\"") != std::string::npos, rows);
        return;
    }
    QVERIFY(result["columns"].size() > 20);
    QCOMPARE(!result["rows"].empty(), rows);
}

void TestHostile::heavySearchesBoundedPerAccount()
{
    // One account sends four searches at once: two run, the others are refused at once with 429
    // EKervoSinir (they do not wait for a worker); another account still searches, and everyone
    // else's calls are answered meanwhile.
    TestServer::Options o = quiet();
    o.demoData = true;
    TestServer server(
        [](appserver::MethodRegistry &r) {
            const appserver::MethodHandler original = *r.find("StokAraKervo");
            r.replace("StokAraKervo",
                      [original](const appserver::CallArgs &args, appserver::CallResult &result,
                                 appserver::Database &db) {
                          std::unique_lock lock(g_held.mutex);
                          ++g_held.running;
                          g_held.changed.notify_all();
                          g_held.changed.wait_for(lock, std::chrono::seconds(30),
                                                  [] { return g_held.released; });
                          --g_held.running;
                          lock.unlock();
                          original(args, result, db);
                      });
        },
        o);
    const std::string bayi = signInFrom(server.port(), "127.0.0.1", QStringLiteral("BAYI"), "1234");
    const std::string bayi3 =
        signInFrom(server.port(), "127.0.0.1", QStringLiteral("BAYI3"), "1234");
    QVERIFY(!bayi.empty() && !bayi3.empty());
    const auto search = [&](const std::string &token) {
        auto s = std::make_unique<Sock>(server.port());
        s->send(post(kMethodPath + "StokAraKervo", searchBody("FREN"),
                     "Authorization: Bearer " + token + "\r\n"));
        return s;
    };
    const auto runningAtLeast = [](int n) {
        std::unique_lock lock(g_held.mutex);
        return g_held.changed.wait_for(lock, std::chrono::seconds(30),
                                       [n] { return g_held.running >= n; });
    };
    std::vector<std::unique_ptr<Sock>> held;
    held.push_back(search(bayi));
    held.push_back(search(bayi));
    QVERIFY(runningAtLeast(2));
    for (int i = 0; i < 2; ++i) {
        const std::string refused = search(bayi)->receive(30000);
        QCOMPARE(statusOf(refused), 429);
        QCOMPARE(json::parse(bodyOf(refused)).value("class", std::string()),
                 std::string("EKervoSinir"));
        QCOMPARE(headerOf(refused, "Retry-After"), std::string("1"));
    }
    held.push_back(search(bayi3));
    QVERIFY(runningAtLeast(3));
    QCOMPARE(echo(server.port()), 200);
    {
        std::lock_guard lock(g_held.mutex);
        g_held.released = true;
    }
    g_held.changed.notify_all();
    for (auto &s : held)
        QCOMPARE(statusOf(s->receive(30000)), 200);
    // Once they are done the account searches again.
    QCOMPARE(statusOf(search(bayi)->receive(30000)), 200);
}

void TestHostile::guessingFromAnotherAddressLocksNobodyOut()
{
    // Twenty wrong passwords for BAYI's computer from 127.0.0.2, spread over two instances on one
    // database: the right password from there is refused as well, while BAYI's own computer on
    // 127.0.0.1 signs in at once, on either instance.
    // The server's clock stands still: however long the sign-ins take, the waits they earn have
    // not run out when the right password is tried.
    const QDateTime now = QDateTime::currentDateTime();
    appserver::setServerClock([now] { return now; });
    const auto clockBack = qScopeGuard([] { appserver::setServerClock({}); });
    TestServer::Options o = quiet();
    o.demoData = true;
    TestServer server(TestServer::Handlers(), o);
    const int second =
        server.connection(server.addInstance())->param(QStringLiteral("Port")).toInt();
    QVERIFY(second > 0 && second != server.port());
    const QString bayi = QStringLiteral("BAYI");
    for (int i = 0; i < 20; ++i)
        QVERIFY(signInFrom(i % 2 ? second : server.port(), "127.0.0.2", bayi, "0000").empty());
    QVERIFY(signInFrom(server.port(), "127.0.0.2", bayi, "1234").empty());
    QVERIFY(signInFrom(second, "127.0.0.2", bayi, "1234").empty());
    QVERIFY(!signInFrom(server.port(), "127.0.0.1", bayi, "1234").empty());
    QVERIFY(!signInFrom(second, "127.0.0.1", bayi, "1234").empty());
    // What was counted, and for which address.
    QVERIFY(*server.database().scalarInt(
                "SELECT COUNT(*) FROM giris_hatalari WHERE ADRES = '127.0.0.2'") >= 1);
    QCOMPARE(*server.database().scalarInt(
                 "SELECT COUNT(*) FROM giris_hatalari WHERE ADRES = '127.0.0.1'"),
             qint64(0));
}

void TestHostile::slowReaderIsReset()
{
    TestServer::Options o = quiet();
    o.limits.writeTimeout = std::chrono::milliseconds(500);
    o.limits.minSendBytesPerSecond = 256 * 1024;
    TestServer server({}, o);
    const std::string text(2 * 1024 * 1024, 'y');
    // A client that takes its answer at once gets it whole.
    {
        Sock s(server.port());
        QVERIFY(s.send(post(kEcho, echoBody(text))));
        const std::string answer = s.receive(30000);
        QCOMPARE(statusOf(answer), 200);
        QVERIFY(bodyOf(answer).size() > text.size());
    }
    // One that takes 256 bytes at a time keeps making progress, but far below the minimum rate:
    // it is reset, and never sees the end of its answer (a plain close would have left the rest
    // with the kernel, to be delivered at its pace for as long as it liked).
    Sock slow(server.port(), nullptr, 4096);
    QVERIFY(slow.send(post(kEcho, echoBody(text))));
    size_t got = 0;
    int error = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        char buffer[256];
        const ssize_t n = ::recv(slow.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            got += size_t(n);
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = errno;
    qInfo("the slow reader took %zu bytes of %zu before it was reset", got, text.size());
    QCOMPARE(error, ECONNRESET);
    QVERIFY(got < text.size());
    QTRY_COMPARE(server.endpoint().connectionCount(), 0);
    QCOMPARE(echo(server.port()), 200);
}

void TestHostile::answersBeingWrittenAreBounded()
{
    // Answers of 3 MiB to clients that take nothing, with a budget of 8 MiB for the answers being
    // written and no minimum rate to speak of: once the budget is full, the slowest of those
    // that have been writing for a second give way to new answers.
    TestServer::Options o = quiet();
    o.limits.writeTimeout = std::chrono::minutes(10);
    o.limits.maxBufferedAnswerBytes = 8 * 1024 * 1024;
    TestServer server({}, o);
    const std::string request = post(kEcho, echoBody(std::string(3 * 1024 * 1024, 'b')));
    auto answering = [](Sock &s) {
        int queued = 0;
        return ::ioctl(s.fd(), FIONREAD, &queued) == 0 && queued > 0;
    };
    std::vector<std::unique_ptr<Sock>> first, later;
    for (int i = 0; i < 2; ++i) {
        first.push_back(std::make_unique<Sock>(server.port(), "127.0.0.2", 4096));
        QVERIFY(first.back()->send(request));
    }
    for (auto &s : first)
        QTRY_VERIFY_WITH_TIMEOUT(answering(*s), 30000);
    QTest::qWait(1200);
    for (int i = 0; i < 2; ++i) {
        later.push_back(std::make_unique<Sock>(server.port(), "127.0.0.3", 4096));
        QVERIFY(later.back()->send(request));
    }
    for (auto &s : first)
        QTRY_VERIFY_WITH_TIMEOUT(s->resetByPeer(), 30000);
    for (auto &s : later)
        QVERIFY(!s->resetByPeer());
    // A client that takes its answer gets it.
    Sock s(server.port());
    QVERIFY(s.send(request));
    QCOMPARE(statusOf(s.receive(30000)), 200);
}

void TestHostile::crowdOfAddressesCannotLockOutOthers()
{
    // 70 addresses, each with as many slowloris connections as one address may hold, fill the
    // server (64 connections here) over and over; a well-behaved client from an address that
    // holds nothing is answered every time, on a new connection each time.
    TestServer::Options o = quiet();
    o.limits.headerTimeout = std::chrono::seconds(60);
    o.limits.maxConnections = 64;
    o.limits.maxConnectionsPerAddress = 4;
    TestServer server({}, o);
    const std::string slowloris = "POST " + kEcho + " HTTP/1.1\r\nHost: x\r\n";
    std::vector<std::unique_ptr<Sock>> crowd;
    auto join = [&](int a) {
        const std::string from =
            "127.0." + std::to_string(1 + a / 200) + "." + std::to_string(1 + a % 200);
        for (int i = 0; i < 4; ++i) {
            crowd.push_back(std::make_unique<Sock>(server.port(), from.c_str()));
            crowd.back()->send(slowloris);
        }
    };
    for (int a = 0; a < 70; ++a)
        join(a);
    QTRY_COMPARE(server.endpoint().connectionCount(), 64);
    for (int round = 0; round < 10; ++round) {
        join(70 + round);
        QTRY_COMPARE(server.endpoint().connectionCount(), 64);
        QCOMPARE(echo(server.port(), "düzgün"), 200);
    }
    int reset = 0;
    for (auto &s : crowd)
        reset += s->resetByPeer() ? 1 : 0;
    qInfo("%d of the crowd's %zu connections were reset", reset, crowd.size());
    QVERIFY(reset >= 10);
}

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
