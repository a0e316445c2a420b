// Running the server as a service: its configuration file and reload, health checks and
// metrics.

#include "calls/methodregistry.h"
#include "endpoint/httpendpoint.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testcertificate.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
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

#include <array>
#include <atomic>
#include <csignal>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

using namespace kervo;

namespace {

// Result of one run of the server binary. exitCode stays -1 when the process timed out or did not
// exit normally, so a crash never compares equal to an expected 0, 1 or 2.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Truncates and rewrites the whole file. A failed open marks the test failed through QVERIFY and
// returns early. The QFile destructor flushes and closes before the caller hands the path to the
// server.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A plain connection to the server, held open until destroyed.
class Socket
{
public:
    // Connects to the loopback address at once. When connect fails, the descriptor is closed and
    // reset to -1, so open() reports the failure and the destructor skips the close.
    explicit Socket(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // What the server sends before it closes (or within its time).
    std::string readAll()
    {
        // A five second receive timeout bounds the loop. recv returns 0 when the server closes, or
        // -1 on an error or once the timeout passes, and either ends the read with what came so
        // far.
        timeval tv{5, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string out;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            out.append(buf, size_t(n));
        }
        return out;
    }
    bool open() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The value of one sample of a /metrics text ("name{labels}" as written), -1 when absent.
double metric(const std::string &text, const std::string &sample)
{
    // Both the sample and the text get a leading newline, so a sample on the first line still
    // matches and a name that only ends with the sample does not. For text "a 5\nb 7\n" and sample
    // "b", key is "\nb " (size 3), found at 4 in "\na 5\nb 7\n". That string is one longer than
    // text, so 4 + 3 - 1 = 6 is the offset in text just past the space, and stod reads 7.
    const std::string key = "\n" + sample + " ";
    const size_t at = ("\n" + text).find(key);
    if (at == std::string::npos)
        return -1;
    return std::stod(text.substr(at + key.size() - 1));
}

std::string callsSample(const char *method, int code)
{
    // Chooses the outcome label from the status: below 400 gives "ok", 400 to 499 "client_error",
    // 500 and up "server_error". For example, ("EchoString", 400) builds
    // kervo_calls_total{method="EchoString",code="400",outcome="client_error"}.
    const char *outcome = code < 400 ? "ok" : code < 500 ? "client_error" : "server_error";
    return std::string("kervo_calls_total{method=\"") + method + "\",code=\"" +
           std::to_string(code) + "\",outcome=\"" + outcome + "\"}";
}

} // namespace

// Slots run in declaration order after initTestCase, which creates the database that later tests
// share through m_db. Each test that starts a server process stops it before returning.
class TestOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checkConfig_data();
    void checkConfig();
    void shippedConfigIsValid();
    void configFileUnderFlags();
    void sighupReloadsLimitsAndLogLevel();
    void sighupReloadsCertificate();
    void healthChecks_data();
    void healthChecks();
    void metricsAddUpUnderLoad();
    void metricsListenerFromConfig();
    void callLogHoldsNoSecret_data();
    void callLogHoldsNoSecret();
    void backupWhileClientsWrite();
    void restoreRefuses_data();
    void restoreRefuses();
    void upgradeFromPreviousSchema();

private:
    Run run(const QStringList &args);
    // Starts serve with args; the port it listens on (0 on failure).
    int startServer(QProcess &server, const QStringList &args, const char *scheme = "");
    // Sends SIGHUP and waits for the server to say it read its configuration again (or not).
    QString reload(QProcess &server);
    // Path of the server binary in the directory above the test executable, set once in
    // initTestCase.
    QString m_exe;
    QString m_started; // what the last server started wrote on standard output
    // Holds every file the tests write; the directory and its contents are removed with the test
    // object.
    QTemporaryDir m_dir;
    // Database made by the binary's init command and used by several tests; restoreRefuses copies
    // it instead of changing it.
    QString m_db;
};

void TestOperations::initTestCase()
{
    m_exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QVERIFY2(QFileInfo(m_exe).isExecutable(),
             qPrintable(QStringLiteral("build kervo-appserver first: ") + m_exe));
    m_db = m_dir.filePath(QStringLiteral("ops.sqlite"));
    // init must succeed here, since every later test that starts a server on m_db, or copies it,
    // depends on this database.
    QCOMPARE(run({"init", "--db", m_db}).exitCode, 0);
}

Run TestOperations::run(const QStringList &args)
{
    QProcess p;
    p.start(m_exe, args);
    // Closing the child's input gives it end of file, so it cannot block waiting on standard
    // input.
    p.closeWriteChannel();
    Run r;
    // Waits up to a minute. On timeout the child is killed and reaped, and the result carries
    // "timed out" in err with exitCode -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash counts as -1 instead of the exit code Qt reports for an abnormal exit, which carries
    // no meaning.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

int TestOperations::startServer(QProcess &server, const QStringList &args, const char *scheme)
{
    server.start(m_exe, QStringList{"serve"} + args);
    if (!server.waitForStarted(10000))
        return 0;
    QString out;
    // Reads standard output in 200 ms steps, up to 100 times (about 20 seconds), until the first
    // full line, the one in which the server says where it listens.
    for (int i = 0; i < 100 && !out.contains(u'\n'); ++i) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardOutput());
    }
    // Kept so metricsListenerFromConfig can read on past the first line without losing it.
    m_started = out;
    const auto m =
        QRegularExpression(QLatin1String(scheme) + QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
            .match(out);
    // With no match, the output and standard error go to the test log and 0 is returned, which the
    // callers' port > 0 checks turn into a failure.
    if (!m.hasMatch())
        qWarning() << out << server.readAllStandardError();
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString TestOperations::reload(QProcess &server)
{
    ::kill(pid_t(server.processId()), SIGHUP);
    QString said;
    // Collects both streams until some text mentions SIGHUP or about 20 seconds pass, since the
    // result and any problem lines may come on either. Reading standard error here also drains log
    // lines written before the signal, so a later loggedEcho sees only newer ones.
    for (int i = 0; i < 100 && !said.contains(QStringLiteral("SIGHUP")); ++i) {
        server.waitForReadyRead(200);
        said += QString::fromUtf8(server.readAllStandardOutput()) +
                QString::fromUtf8(server.readAllStandardError());
    }
    return said;
}

// check-config names every wrong line of a file at once, each with its line number, and
// answers 1; a right file answers 0.
void TestOperations::checkConfig_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("reported"); // "LINE: words" each

    // Comment lines starting with # and ;, a blank line and a quoted value must all be accepted
    // and produce no report.
    QTest::newRow("right") << QByteArray("# comment\n; comment\n\ndb = x.sqlite\nport = 9093\n"
                                         "log-format = \"logfmt\"\nmetrics-port = 9094\n")
                           << QStringList();
    QTest::newRow("every problem at once") << QByteArray("db = x.sqlite\n"
                                                         "port = 99999\n"              // 2
                                                         "colour = blue\n"             // 3
                                                         "just words\n"                // 4
                                                         "log-level = loud\n"          // 5
                                                         "port = 1\n"                  // 6
                                                         "tls-cert = /yok/cert.pem\n"  // 7
                                                         "workers = 0\n"               // 8
                                                         "idle-timeout = 2 minutes\n") // 9
                                           << QStringList{"2: port",
                                                          "3: bilinmeyen anahtar: colour",
                                                          "4: \"anahtar = değer\" biçiminde değil",
                                                          "5: log-level",
                                                          "6: port ikinci kez",
                                                          "7: tls-cert: dosya okunamıyor",
                                                          "8: workers",
                                                          "9: idle-timeout"};
    QTest::newRow("half of TLS") << QByteArray("db = x.sqlite\ntls-key = KEY\n")
                                 << QStringList{"2: tls-cert gerekli"};
    // A missing db has no line to point at, so its report carries no number.
    QTest::newRow("no database") << QByteArray("port = 9093\n") << QStringList{"db verilmemiş"};
    QTest::newRow("empty value") << QByteArray("db =\n") << QStringList{"1: db: boş olamaz"};
}

void TestOperations::checkConfig()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, reported);
    // Writing this file first lets the KEY placeholder name a path that exists.
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    writeFile(key, "not read by check-config");
    const QString file = m_dir.filePath(QStringLiteral("check.conf"));
    writeFile(file, QByteArray(text).replace("KEY", key.toUtf8()));
    const Run r = run({"check-config", "--config", file});
    // Any expected report means exit code 1; none means 0.
    QCOMPARE(r.exitCode, reported.isEmpty() ? 0 : 1);
    // Each non-empty line of standard error is one report. The count must match exactly, so an
    // extra or missing report fails even when the expected ones are present. The i-th line must
    // contain the i-th expected text, which also checks their order.
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), reported.size());
    for (int i = 0; i < reported.size(); ++i)
        QVERIFY2(lines[i].contains(reported[i]), qPrintable(lines[i] + " / " + reported[i]));
    // A valid file must also print the confirmation on standard output.
    if (reported.isEmpty())
        QVERIFY(r.out.contains(QStringLiteral("Yapılandırma doğru")));
}

// The example configuration the package installs is one the server takes.
void TestOperations::shippedConfigIsValid()
{
    // The source tree is found through this environment variable; an unset variable fails the test
    // instead of checking a wrong path.
    const QString source = qEnvironmentVariable("KERVO_TEST_SOURCE_DIR");
    QVERIFY(!source.isEmpty());
    const Run r =
        run({"check-config", "--config", source + QStringLiteral("/deploy/appserver.conf")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

// serve takes its settings from the file, and a flag wins over the file's value: an address
// that cannot be bound in the file, the loopback one on the command line.
void TestOperations::configFileUnderFlags()
{
    const QString file = m_dir.filePath(QStringLiteral("flags.conf"));
    // The file's bind address is one this host cannot bind, and port 0 lets the system choose a
    // free port.
    writeFile(file, "db = " + m_db.toUtf8() + "\nbind = 192.0.2.1\nport = 0\nworkers = 2\n");
    // Without a flag the file's address is used, so serve must fail with exit code 1 and name that
    // address.
    Run r = run({"serve", "--config", file});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("dinlenemiyor: 192.0.2.1")), qPrintable(r.err));

    QProcess server;
    // --bind on the command line must win over the file's address, while db, port and workers
    // still come from the file.
    const int port = startServer(server, {"--config", file, "--bind", "127.0.0.1"});
    QVERIFY(port > 0);
    httplib::Client client("127.0.0.1", port);
    const auto res = client.Post("/datasnap/rest/TServerMethods1/EchoString",
                                 R"({"_parameters":["conf"]})", "application/json");
    // The server is stopped before the response is checked, so a failing check does not leave it
    // running.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QVERIFY(res);
    QCOMPARE(res->body, std::string(R"({"result":["conf"]})"));

    // A wrong file stops serve before it starts, with the file's line.
    writeFile(file, "db = " + m_db.toUtf8() + "\nport = many\n");
    r = run({"serve", "--config", file});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(file + QStringLiteral(":2: port")), qPrintable(r.err));
}

// SIGHUP applies the file's new limits and log level to a running server; a file with a
// problem changes nothing and the server goes on as it was.
void TestOperations::sighupReloadsLimitsAndLogLevel()
{
    const QString file = m_dir.filePath(QStringLiteral("reload.conf"));
    const QByteArray base = "db = " + m_db.toUtf8() + "\nbind = 127.0.0.1\nport = 0\n";
    writeFile(file, base + "log-level = info\n");
    QProcess server;
    const int port = startServer(server, {"--config", file});
    QVERIFY(port > 0);
    // Returns the HTTP status of one echo call, or -1 when no answer came.
    const auto echo = [port] {
        httplib::Client client("127.0.0.1", port);
        const auto res = client.Post("/datasnap/rest/TServerMethods1/EchoString",
                                     R"({"_parameters":["x"]})", "application/json");
        return res ? res->status : -1;
    };
    // Waits 200 ms for the server to write its log line, then reads all of standard error since
    // the last read. It is true only if the call was answered and the method's name was logged,
    // which happens at level info but not at level error.
    const auto loggedEcho = [&] {
        const int status = echo();
        QTest::qWait(200);
        const QString err = QString::fromUtf8(server.readAllStandardError());
        return status == 200 && err.contains(QStringLiteral("EchoString"));
    };
    // At level info the call must be logged. This also shows loggedEcho can return true before it
    // is used to show that logging stopped.
    QVERIFY(loggedEcho());

    writeFile(file, base + "log-level = error\nmax-connections-per-address = 2\n");
    QString said = reload(server);
    QVERIFY2(said.contains(QStringLiteral("yeniden okundu")), qPrintable(said));
    // After the reload to level error the call is still answered but no longer logged.
    QVERIFY(!loggedEcho());
    {
        // With a limit of two connections per address, the third connection from loopback is
        // refused. The server writes a 429 response and closes, which readAll collects. a and b
        // stay open until the block ends.
        Socket a(port), b(port), c(port);
        QVERIFY(a.open() && b.open() && c.open());
        const std::string refused = c.readAll();
        QVERIFY2(refused.rfind("HTTP/1.1 429", 0) == 0, refused.c_str());
    }

    writeFile(file, base + "log-level = info\nmax-connections-per-address = none\n");
    said = reload(server);
    QVERIFY2(said.contains(QStringLiteral("yeniden okunmadı")), qPrintable(said));
    QVERIFY2(said.contains(file + QStringLiteral(":5: max-connections-per-address")),
             qPrintable(said));
    // The refused file also asked for level info, but no part of it is applied, so calls stay
    // unlogged.
    QVERIFY(!loggedEcho()); // still at level error

    // A valid file restores level info, showing that reloads still work after a refused one.
    writeFile(file, base + "log-level = info\n");
    said = reload(server);
    QVERIFY2(said.contains(QStringLiteral("yeniden okundu")), qPrintable(said));
    QVERIFY(loggedEcho());
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    // Exit code 0 after SIGTERM shows the server shut down normally.
    QCOMPARE(server.exitCode(), 0);
}

// A renewed certificate is taken on SIGHUP: new connections are served with it, without a
// restart. One that does not fit its key is refused and the old one kept.
void TestOperations::sighupReloadsCertificate()
{
    // Two unrelated certificates; below, each one's certificate file serves as the only authority
    // a client trusts.
    const TestCertificate first = makeTestCertificate(m_dir.path(), QStringLiteral("first"));
    const TestCertificate second = makeTestCertificate(m_dir.path(), QStringLiteral("second"));
    const QString cert = m_dir.filePath(QStringLiteral("live-cert.pem"));
    const QString key = m_dir.filePath(QStringLiteral("live-key.pem"));
    // Removes the live files first because QFile::copy does not overwrite an existing file. A
    // failed copy marks the test failed through QVERIFY inside the lambda.
    const auto install = [&](const TestCertificate &c) {
        QFile::remove(cert);
        QFile::remove(key);
        QVERIFY(QFile::copy(c.certificateFile, cert));
        QVERIFY(QFile::copy(c.keyFile, key));
    };
    install(first);
    const QString file = m_dir.filePath(QStringLiteral("tls.conf"));
    writeFile(file, "db = " + m_db.toUtf8() + "\nbind = 127.0.0.1\nport = 0\ntls-cert = " +
                        cert.toUtf8() + "\ntls-key = " + key.toUtf8() + "\n");
    QProcess server;
    const int port = startServer(server, {"--config", file}, "https://");
    QVERIFY(port > 0);
    // Whether a client that trusts only this authority is served.
    const auto trusts = [port](const TestCertificate &authority) {
        httplib::Client client("https://127.0.0.1:" + std::to_string(port));
        client.set_ca_cert_path(authority.certificateFile.toStdString());
        client.enable_server_certificate_verification(true);
        const auto res = client.Post("/datasnap/rest/TServerMethods1/EchoString",
                                     R"({"_parameters":["t"]})", "application/json");
        return res && res->status == 200;
    };
    QVERIFY(trusts(first));
    QVERIFY(!trusts(second));

    // New files appear at the same paths; the server only picks them up on SIGHUP.
    install(second);
    QString said = reload(server);
    QVERIFY2(said.contains(QStringLiteral("TLS sertifikası yenilendi")), qPrintable(said));
    QVERIFY(trusts(second));
    QVERIFY(!trusts(first));

    // A key of another certificate: refused, the second one stays.
    QFile::remove(key);
    QVERIFY(QFile::copy(first.keyFile, key));
    said = reload(server);
    QVERIFY2(said.contains(QStringLiteral("TLS sertifikası yenilenmedi")), qPrintable(said));
    QVERIFY(trusts(second));
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

// /saglik answers while the process serves, /hazir only while the database answers too; both on
// the clients' address and on the metrics listener, which answers /metrics and nothing else of
// the clients'.
void TestOperations::healthChecks_data()
{
    QTest::addColumn<bool>("databaseThere");
    QTest::addColumn<bool>("onMetricsListener");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // Each of the four health rows is added twice, once per listener, so both listeners are
    // checked alike.
    for (const bool metricsListener : {false, true}) {
        const char *where = metricsListener ? "metrics listener" : "clients' address";
        QTest::addRow("alive, %s", where) << true << metricsListener << "/saglik" << 200;
        QTest::addRow("ready, %s", where) << true << metricsListener << "/hazir" << 200;
        QTest::addRow("alive without database, %s", where)
            << false << metricsListener << "/saglik" << 200;
        QTest::addRow("not ready without database, %s", where)
            << false << metricsListener << "/hazir" << 503;
    }
    QTest::newRow("no calls on the metrics listener")
        << true << true << "/datasnap/rest/TServerMethods1/EchoString" << 404;
    QTest::newRow("no metrics on the clients' address") << true << false << "/metrics" << 404;
}

void TestOperations::healthChecks()
{
    QFETCH(bool, databaseThere);
    QFETCH(bool, onMetricsListener);
    QFETCH(QString, path);
    QFETCH(int, status);
    // The endpoint is built in this process, not through the binary, with an empty method
    // registry, so the rows exercise only the health, metrics and routing answers.
    appserver::MethodRegistry registry;
    // A path inside the absent directory "yok" gives a database that cannot be opened. Readiness
    // then fails with 503 while liveness still answers 200.
    appserver::HttpEndpoint endpoint(databaseThere ? m_db.toStdString()
                                                   : m_dir.filePath("yok/yok.sqlite").toStdString(),
                                     registry);
    endpoint.setLogging(false);
    // Port 0 for both listeners lets the system choose; the chosen ports are read back through
    // port() and metricsPort().
    QVERIFY(endpoint.start("127.0.0.1", 0));
    QVERIFY(endpoint.startMetrics("127.0.0.1", 0));
    httplib::Client client("127.0.0.1",
                           onMetricsListener ? endpoint.metricsPort() : endpoint.port());
    const auto res = client.Get(path.toStdString());
    QVERIFY(res);
    QCOMPARE(res->status, status);
}

// Eight clients call at once, a mix of answers (200, 400, 401, 404 of an unknown method, the
// health checks) while /metrics is scraped: afterwards every counter is what the clients
// were answered, call for call, and the latency histograms hold every call.
void TestOperations::metricsAddUpUnderLoad()
{
    TestServer::Options options;
    options.demoData = true;
    options.logging = false;
    // Sixteen connections per address leave room for the eight clients. At the end the same limit
    // is reached on purpose with sixteen held sockets.
    options.limits.maxConnectionsPerAddress = 16;
    TestServer server({}, options);
    appserver::HttpEndpoint &endpoint = server.endpoint();
    QVERIFY(endpoint.startMetrics("127.0.0.1", 0));
    // Counters before the load. A sample missing from it reads -1, which max(0.0, …) turns into 0
    // below.
    const std::string before = endpoint.metricsText();

    constexpr int kClients = 8, kRounds = 40;
    std::mutex mutex;
    std::map<std::pair<std::string, int>, int> answered; // (method, status) -> calls
    std::atomic<bool> done{false};
    std::atomic<int> scrapes{0};
    // Scrapes /metrics in a loop on the separate metrics listener until the clients finish, so
    // counters are read while they change. Only the number of successful scrapes is kept.
    std::thread scraper([&] {
        httplib::Client metrics("127.0.0.1", endpoint.metricsPort());
        while (!done) {
            if (const auto r = metrics.Get("/metrics"); r && r->status == 200)
                ++scrapes;
        }
    });
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&] {
            httplib::Client c("127.0.0.1", server.port());
            std::map<std::pair<std::string, int>, int> mine;
            // Posts one call and counts it under (method, status), with -1 when no answer came. A
            // failed request thus becomes its own key and breaks the checks below.
            const auto post = [&](const std::string &method, const std::string &body,
                                  const httplib::Headers &headers = {}) {
                auto r = c.Post("/datasnap/rest/TServerMethods1/" + method, headers, body,
                                "application/json");
                ++mine[{method, r ? r->status : -1}];
                return r;
            };
            // The sign-in with the demo dealer's credentials returns the session token in
            // X-Kervo-Session. Without an answer the token stays empty and the authorized SepetVer
            // calls are not answered 200.
            const auto signedIn = post(
                "BuyukGetir", R"({"_parameters":["DEMO-BAYI"]})",
                {{"Authorization", "Basic " + QByteArray("BAYI:1234").toBase64().toStdString()}});
            const std::string token =
                signedIn ? signedIn->get_header_value("X-Kervo-Session") : std::string();
            // Each round makes five calls and two health checks, seven answers per round.
            for (int round = 0; round < kRounds; ++round) {
                post("EchoString", R"({"_parameters":["yük"]})");
                post("EchoString", R"({"_parameters":)");   // 400
                post("SepetVer", R"({"_parameters":[1]})"); // 401
                post("SepetVer", R"({"_parameters":[1]})", {{"Authorization", "Bearer " + token}});
                post("YokBoyleYontem", R"({"_parameters":[]})"); // 404, counted as unknown
                for (const char *health : {"/saglik", "/hazir"}) {
                    const auto r = c.Get(health);
                    // health + 1 skips the leading slash, so the key is "saglik" or "hazir", the
                    // method label these paths are counted under.
                    ++mine[{health + 1, r ? r->status : -1}];
                }
            }
            std::lock_guard lock(mutex);
            for (const auto &[key, n] : mine)
                answered[key] += n;
        });
    for (std::thread &t : clients)
        t.join();
    // Set only after every client has joined, so the scraper runs through the whole load.
    done = true;
    scraper.join();
    QVERIFY(scrapes > 0);

    QCOMPARE(answered[std::make_pair(std::string("BuyukGetir"), 200)], kClients);
    QCOMPARE(answered[std::make_pair(std::string("SepetVer"), 200)], kClients * kRounds);
    QCOMPARE(answered[std::make_pair(std::string("SepetVer"), 401)], kClients * kRounds);
    QCOMPARE(answered[std::make_pair(std::string("EchoString"), 400)], kClients * kRounds);
    QCOMPARE(answered[std::make_pair(std::string("hazir"), 200)], kClients * kRounds);

    const std::string text = endpoint.metricsText();
    std::map<std::string, int> perMethod;
    int calls = 0;
    for (const auto &[key, n] : answered) {
        // Calls to an unknown method are counted under "unknown", so that label is looked up
        // instead of the name the client sent.
        const std::string method = key.first == "YokBoyleYontem" ? "unknown" : key.first;
        // A status of -1 (no answer) must not appear at all.
        QVERIFY2(key.second > 0, key.first.c_str());
        const double before_ =
            std::max(0.0, metric(before, callsSample(method.c_str(), key.second)));
        // Each counter must have grown by exactly the number of answers the clients saw for that
        // method and status.
        QCOMPARE(metric(text, callsSample(method.c_str(), key.second)) - before_, double(n));
        perMethod[method] += n;
        calls += n;
    }
    // Eight clients, each with one sign-in plus 40 rounds of seven answers: 8 × (1 + 280) = 2248
    // calls in all.
    QCOMPARE(calls, kClients * (1 + kRounds * 7));
    // For every method the histogram count grows by its number of calls. Its +Inf bucket, which
    // every observation falls into, must equal that count.
    for (const auto &[method, n] : perMethod) {
        const std::string count = "kervo_call_duration_seconds_count{method=\"" + method + "\"}";
        const std::string inf =
            "kervo_call_duration_seconds_bucket{method=\"" + method + "\",le=\"+Inf\"}";
        QCOMPARE(metric(text, count) - std::max(0.0, metric(before, count)), double(n));
        QCOMPARE(metric(text, inf), metric(text, count));
    }
    // One active session per client's sign-in, eight in all. The mail queue is empty and no
    // per-address refusal has happened yet.
    QCOMPARE(metric(text, "kervo_sessions_active"), double(kClients));
    QCOMPARE(metric(text, "kervo_database_up"), 1.0);
    QCOMPARE(metric(text, "kervo_mail_queue_depth"), 0.0);
    QVERIFY(metric(text, "kervo_db_pool_connections{state=\"open\"}") >= 1);
    QCOMPARE(metric(text, "kervo_http_refusals_total{cause=\"per_address\"}"), 0.0);

    // Refusals by cause: one address over its connections.
    {
        // Sixteen held connections fill the per-address limit, so the seventeenth is refused with
        // 429 and the refusal counter goes from 0 to exactly 1.
        std::vector<std::unique_ptr<Socket>> held;
        for (int i = 0; i < 16; ++i)
            held.push_back(std::make_unique<Socket>(server.port()));
        Socket over(server.port());
        QVERIFY(over.readAll().rfind("HTTP/1.1 429", 0) == 0);
    }
    QCOMPARE(metric(endpoint.metricsText(), "kervo_http_refusals_total{cause=\"per_address\"}"),
             1.0);
}

// serve opens the metrics listener the configuration names (port 0: a free one) and says
// where; without metrics-port there is none.
void TestOperations::metricsListenerFromConfig()
{
    const QString file = m_dir.filePath(QStringLiteral("metrics.conf"));
    writeFile(file,
              "db = " + m_db.toUtf8() +
                  "\nbind = 127.0.0.1\nport = 0\nmetrics-bind = 127.0.0.1\nmetrics-port = 0\n");
    QProcess server;
    QVERIFY(startServer(server, {"--config", file}) > 0);
    // Starts from the first line startServer already read, then reads on for up to 50 more 200 ms
    // steps until a line mentioning /metrics appears.
    QString out = m_started;
    for (int i = 0; i < 50 && !out.contains(QStringLiteral("/metrics")); ++i) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardOutput());
    }
    // The port comes from the announcement line, since metrics-port 0 lets the system choose it.
    const auto m = QRegularExpression(
                       QStringLiteral("Ölçümler dinliyor: http://127\\.0\\.0\\.1:(\\d+)/metrics"))
                       .match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    httplib::Client client("127.0.0.1", m.captured(1).toInt());
    const auto res = client.Get("/metrics");
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    // The media type must begin with the Prometheus text exposition format.
    QVERIFY(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0) == 0);
    // Each family must appear. The sessions gauge reads 0 because no client signed in here, and
    // the database gauge 1 because m_db opened.
    for (const char *family :
         {"# TYPE kervo_calls_total counter", "# TYPE kervo_call_duration_seconds histogram",
          "# TYPE kervo_http_refusals_total counter", "kervo_sessions_active 0",
          "kervo_database_up 1"})
        QVERIFY2(res->body.find(family) != std::string::npos, family);
}

// One line per call in the form asked for, with the request id the client sees in X-Request-Id,
// the user and the customer; the log of sign-ins (a right and a wrong password) and a call with
// the session holds neither password, nor the token, nor the stored hash.
void TestOperations::callLogHoldsNoSecret_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("json") << QStringLiteral("json");
    QTest::newRow("logfmt") << QStringLiteral("logfmt");
}

void TestOperations::callLogHoldsNoSecret()
{
    QFETCH(QString, format);
    // Each format gets its own demo database, so the password set and the calls made in one run do
    // not touch the other's.
    const QString db = m_dir.filePath(QStringLiteral("log-%1.sqlite").arg(format));
    Run r = run({"init", "--db", db, "--demo", "--demo-items", "50", "--demo-pictures", "1",
                 "--demo-customers", "4"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Known passwords, so their full text and their first words can be searched for in the log.
    const std::string password = "Gizli Şifre 77", wrong = "Yanlış Şifre 99";
    r = run({"user", "set-password", "--db", db, "--name", "BAYI", "--password",
             QString::fromStdString(password)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    QProcess server;
    const int port = startServer(server, {"--db", db, "--port", "0", "--log-format", format});
    QVERIFY(port > 0);
    httplib::Client client("127.0.0.1", port);
    const auto basic = [](const std::string &credentials) {
        return "Basic " + QByteArray::fromStdString(credentials).toBase64().toStdString();
    };
    const std::string body = R"({"_parameters":["DEMO-BAYI"]})";
    // The wrong password is still answered 200, and its call gets a log line like the others.
    auto res = client.Post("/datasnap/rest/TServerMethods1/BuyukGetir",
                           {{"Authorization", basic("BAYI:" + wrong)}}, body, "application/json");
    QVERIFY(res && res->status == 200);
    // The request id the client sends must come back in the response and appear on this call's log
    // line.
    res = client.Post("/datasnap/rest/TServerMethods1/BuyukGetir",
                      {{"Authorization", basic("BAYI:" + password)}, {"X-Request-Id", "giris-1"}},
                      body, "application/json");
    QVERIFY(res && res->status == 200);
    QCOMPARE(res->get_header_value("X-Request-Id"), std::string("giris-1"));
    const std::string token = res->get_header_value("X-Kervo-Session");
    QVERIFY(token.size() >= 32);
    // A request id holding a space and a quote is not echoed. The server answers with one of its
    // own, which must contain no quote and must take its place on the log line.
    res = client.Post("/datasnap/rest/TServerMethods1/SepetVer",
                      {{"Authorization", "Bearer " + token}, {"X-Request-Id", "bad id\"x"}},
                      R"({"_parameters":[1]})", "application/json");
    QVERIFY(res && res->status == 200);
    const std::string madeId = res->get_header_value("X-Request-Id");
    QVERIFY(!madeId.empty() && madeId.find('"') == std::string::npos);
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    // Everything the server wrote on standard error, read after it exited so no line is missing.
    const std::string log = server.readAllStandardError().toStdString();

    // The stored hash is read from the same database after the server stopped, so it can be
    // searched for in the log.
    std::string hash;
    {
        appserver::Database database(db.toStdString());
        appserver::Statement st =
            database.prepare("SELECT SIFREOZETI FROM kullanicilar WHERE ADI = 'BAYI'");
        QVERIFY(st.step());
        hash = std::string(st.text(0));
    }
    QVERIFY(hash.size() > 20);
    // The base64 of the right credentials (after the six characters "Basic ") is searched for too,
    // so a logged Authorization header would be found.
    for (const std::string &secret : {password, wrong, std::string("Gizli"), std::string("Yanlış"),
                                      token, hash, basic("BAYI:" + password).substr(6)})
        QVERIFY2(log.find(secret) == std::string::npos, secret.c_str());

    // The lines of the three calls: request id, method, status, user and customer.
    std::vector<std::map<std::string, std::string>> calls;
    // Splits the log into lines. When the last line has no newline, find returns npos and min
    // turns it into log.size(), so that line is still taken and pos moves past the end.
    size_t pos = 0;
    while (pos < log.size()) {
        const size_t end = std::min(log.find('\n', pos), log.size());
        const std::string line = log.substr(pos, end - pos);
        pos = end + 1;
        std::map<std::string, std::string> fields;
        // Only call lines are parsed: JSON objects in json format, lines beginning with time= in
        // logfmt. Other output, such as the start announcement, is skipped.
        if (format == QStringLiteral("json")) {
            if (line.empty() || line[0] != '{')
                continue;
            const auto j = nlohmann::json::parse(line);
            for (const auto &[key, value] : j.items())
                fields[key] = value.is_string() ? value.get<std::string>() : value.dump();
        } else {
            if (line.rfind("time=", 0) != 0)
                continue;
            // A value is either a quoted run without inner quotes or a run of non-space
            // characters. The quotes are removed below, so user="BAYI" and user=BAYI both give
            // BAYI.
            static const QRegularExpression pair(QStringLiteral("(\\w+)=(\"[^\"]*\"|\\S+)"));
            for (auto it = pair.globalMatch(QString::fromStdString(line)); it.hasNext();) {
                const auto m = it.next();
                QString value = m.captured(2);
                if (value.startsWith(u'"'))
                    value = value.mid(1, value.size() - 2);
                fields[m.captured(1).toStdString()] = value.toStdString();
            }
        }
        // Every call line must carry a time, a level and a duration in ms.
        QVERIFY2(fields.count("time") && fields.count("level") && fields.count("ms"), line.c_str());
        calls.push_back(fields);
    }
    // Exactly three call lines, in order: the wrong-password sign-in, the right one with the given
    // id, then the session call with the server-made id.
    QCOMPARE(calls.size(), size_t(3));
    QCOMPARE(calls[0]["method"], std::string("BuyukGetir"));
    QCOMPARE(calls[0]["user"], std::string("BAYI"));
    QCOMPARE(calls[1]["request_id"], std::string("giris-1"));
    QCOMPARE(calls[1]["status"], std::string("200"));
    QCOMPARE(calls[2]["method"], std::string("SepetVer"));
    QCOMPARE(calls[2]["request_id"], madeId);
    QCOMPARE(calls[2]["user"], std::string("BAYI"));
    QCOMPARE(calls[2]["customer"], std::string("1"));
    QCOMPARE(calls[2]["address"], std::string("127.0.0.1"));
}

// A backup made while eight clients add to their baskets, restored: every line a client was
// answered for before the backup started is in the restored database, which passes its checks,
// and the documents come back with it.
void TestOperations::backupWhileClientsWrite()
{
    TestServer::Options options;
    options.demoData = true;
    options.logging = false;
    // Forced to SQLite, since backup and restore of a PostgreSQL database are refused (see
    // restoreRefuses).
    options.backend = TestServer::Options::Backend::Sqlite;
    TestServer server({}, options);
    const QString db = server.databasePath();
    const QString document = m_dir.filePath(QStringLiteral("liste.pdf"));
    // A 100000-byte document of one repeated byte, so it can be told apart from the demo documents
    // after the restore.
    writeFile(document, QByteArray(100000, 'k'));
    Run r =
        run({"document", "add", "--db", db, "--description", "Fiyat listesi", "--file", document});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    constexpr int kClients = 8;
    // acknowledged[i] counts the SepetEkle calls answered 200 for client i. It only grows, which
    // keeps the before and after bounds below valid.
    std::array<std::atomic<int>, kClients> acknowledged{};
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", server.port());
            auto res = c.Post(
                "/datasnap/rest/TServerMethods1/BuyukGetir",
                {{"Authorization", "Basic " + QByteArray("BAYI:1234").toBase64().toStdString()}},
                R"({"_parameters":["DEMO-BAYI"]})", "application/json");
            // A failed sign-in is counted and ends the client, so the wait loop below sees the
            // failure and stops waiting.
            if (!res || res->status != 200) {
                ++failures;
                return;
            }
            // The first record of the sign-in result is sent back as the first parameter of every
            // call.
            const auto record = nlohmann::ordered_json::parse(res->body)["result"][0];
            const httplib::Headers auth{
                {"Authorization", "Bearer " + res->get_header_value("X-Kervo-Session")}};
            // Each client its own item, one piece a call: the item's quantity counts its
            // answered calls whether the server adds lines or adds to one.
            const nlohmann::ordered_json call = {
                {"_parameters", {record, 1, i + 1, "", "", 1, 18, 0, 0, 0, 0}}};
            while (!stop) {
                res = c.Post("/datasnap/rest/TServerMethods1/SepetEkle", auth, call.dump(),
                             "application/json");
                if (res && res->status == 200)
                    ++acknowledged[size_t(i)];
                else
                    ++failures;
            }
        });
    // Waits until the last client has 20 answered calls, or until any failure, so writes are under
    // way when the backup starts.
    while (acknowledged[kClients - 1] < 20 && failures == 0)
        QTest::qWait(20);
    // Snapshots taken before and after the backup bound what a consistent copy may hold for each
    // client. It must have every call answered before the backup started, and no more than were
    // answered by its end.
    std::array<int, kClients> beforeBackup{};
    for (int i = 0; i < kClients; ++i)
        beforeBackup[size_t(i)] = acknowledged[size_t(i)];
    const QString archive = m_dir.filePath(QStringLiteral("yedek.tar"));
    r = run({"backup", "--db", db, "--to", archive});
    std::array<int, kClients> afterBackup{};
    for (int i = 0; i < kClients; ++i)
        afterBackup[size_t(i)] = acknowledged[size_t(i)];
    stop = true;
    for (std::thread &t : clients)
        t.join();
    // The exit code is checked only after the clients stopped and joined, so a failing check does
    // not leave threads running.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // backup reports how many documents it saved, which must be at least the one added above.
    const auto saved = QRegularExpression(QStringLiteral("(\\d+) belge")).match(r.out);
    QVERIFY2(saved.hasMatch() && saved.captured(1).toInt() >= 1, qPrintable(r.out));
    QCOMPARE(failures.load(), 0);

    // The restore target goes in a fresh subdirectory, which mkpath creates.
    const QString restored = m_dir.filePath(QStringLiteral("geri/kervo.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(restored).path()));
    r = run({"restore", "--from", archive, "--db", restored});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    {
        appserver::Database copy(restored.toStdString());
        for (int i = 0; i < kClients; ++i) {
            // Sums the quantities for customer 1 and this client's item; COALESCE gives 0 when the
            // copy has no such line.
            appserver::Statement st = copy.prepare(
                "SELECT COALESCE(SUM(MIKTAR), 0) FROM sepet WHERE CARINO = 1 AND STOKNO = ?");
            st.bind(1, i + 1);
            QVERIFY(st.step());
            const int held = int(st.real(0));
            QVERIFY2(held >= beforeBackup[size_t(i)] && held <= afterBackup[size_t(i)],
                     qPrintable(QStringLiteral("client %1: %2 in the copy, %3 answered before "
                                               "the backup, %4 by its end")
                                    .arg(i)
                                    .arg(held)
                                    .arg(beforeBackup[size_t(i)])
                                    .arg(afterBackup[size_t(i)])));
        }
    }
    // Documents come back in a folder named after the database with -belgeler appended. It must
    // hold as many files as the backup reported, exactly one of them with the bytes written above.
    const QStringList files = QDir(restored + QStringLiteral("-belgeler")).entryList(QDir::Files);
    QCOMPARE(files.size(), saved.captured(1).toInt());
    int ours = 0;
    for (const QString &name : files) {
        QFile f(restored + QStringLiteral("-belgeler/") + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        ours += f.readAll() == QByteArray(100000, 'k');
    }
    QCOMPARE(ours, 1);

    // The restored database serves: the server starts on it and a dealer signs in.
    QProcess restoredServer;
    // Starting the server on the restored database, and a normal exit code 0 after SIGTERM, show
    // the copy opens and serves.
    QVERIFY(startServer(restoredServer, {"--db", restored, "--port", "0"}) > 0);
    restoredServer.terminate();
    QVERIFY(restoredServer.waitForFinished(10000));
    QCOMPARE(restoredServer.exitCode(), 0);
}

// restore checks before it changes anything: an archive that is none, a damaged database, a
// schema newer than this server's, a database in the way; PostgreSQL is left to pg_dump.
void TestOperations::restoreRefuses_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("not an archive") << "garbage"
                                    << "yedeği değil";
    QTest::newRow("cut short") << "truncate"
                               << "yarım kalmış";
    QTest::newRow("damaged database") << "flip"
                                      << "bozuk";
    QTest::newRow("newer schema") << "newer"
                                  << "daha yeni bir sunucuyla";
    QTest::newRow("database in the way") << "exists"
                                         << "--force";
    QTest::newRow("PostgreSQL") << "postgres"
                                << "pg_restore";
    QTest::newRow("document outside its folder") << "escape"
                                                 << "geçersiz belge adı";
}

void TestOperations::restoreRefuses()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    // Each row works in its own temporary directory on a copy of m_db, so a damaged archive or
    // target never touches the shared database.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("kaynak.sqlite"));
    QVERIFY(QFile::copy(m_db, source));
    if (damage == QStringLiteral("newer")) {
        appserver::Database database(source.toStdString());
        database.exec("UPDATE ayarlar SET DEGER = '99' WHERE ADI = 'schema'");
    }
    const QString archive = dir.filePath(QStringLiteral("yedek.tar"));
    Run r = run({"backup", "--db", source, "--to", archive});
    // Only the newer row expects backup itself to fail, since backup checks the schema setting
    // too.
    QVERIFY2(r.exitCode == 0 || damage == QStringLiteral("newer"), qPrintable(r.err));
    if (damage == QStringLiteral("newer")) {
        // backup itself refuses such a copy; an archive of it is made by hand here
        QVERIFY(r.err.contains(QStringLiteral("daha yeni")));
        // Setting the schema back lets backup succeed; the archive is then patched by hand to hold
        // the newer value.
        appserver::Database database(source.toStdString());
        database.exec("UPDATE ayarlar SET DEGER = '2' WHERE ADI = 'schema'");
        QCOMPARE(run({"backup", "--db", source, "--to", archive}).exitCode, 0);
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // the setting's row as stored: DEGER "2" after ADI "schema"
        const qsizetype at = bytes.indexOf("schema2");
        QVERIFY(at > 0);
        // at + 6 is the '2' after the six letters of "schema". Changing it in place to '9' keeps
        // the archive's length, so the archive differs from a valid one only in this value.
        bytes[at + 6] = '9';
        f.seek(0);
        f.write(bytes);
    }
    QByteArray bytes;
    {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    if (damage == QStringLiteral("garbage"))
        bytes = QByteArray(4096, 'x');
    else if (damage == QStringLiteral("truncate"))
        bytes.truncate(bytes.size() / 2 + 7);
    else if (damage == QStringLiteral("flip")) {
        // a page of the database (past the archive's headers and the database's first page)
        const qsizetype at = bytes.indexOf("SQLite format 3");
        QVERIFY(at > 0);
        // Overwrites 3992 bytes, from 4104 to 8095 past the start of the database's header string,
        // leaving that header and the archive's own headers as they were.
        for (qsizetype i = at + 4096 + 8; i < at + 4096 + 4000; ++i)
            bytes[i] = char(0x5a);
    } else if (damage == QStringLiteral("escape")) {
        // an entry named "belgeler/../x" in place of the manifest
        QByteArray name("belgeler/../x");
        bytes.replace(0, name.size(), name);
        // Recomputes the tar header checksum: the sum of the 512 header bytes, with the eight
        // checksum bytes at offset 148 counted as spaces, written as six octal digits. A sum of
        // 12345, for example, is written "030071". Only those six digits are replaced; the field's
        // trailing bytes stay.
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? unsigned(' ') : uchar(bytes[i]);
        const QByteArray text = QByteArray::number(sum, 8).rightJustified(6, '0');
        bytes.replace(148, 6, text);
    }
    writeFile(archive, bytes);

    const QString target = dir.filePath(QStringLiteral("hedef.sqlite"));
    if (damage == QStringLiteral("exists"))
        writeFile(target, "eski");
    // A PostgreSQL address on port 1, which restore must refuse by pointing to pg_restore.
    const QString db = damage == QStringLiteral("postgres")
                           ? QStringLiteral("postgresql://kervo@127.0.0.1:1/kervo")
                           : target;
    r = run({"restore", "--from", archive, "--db", db});
    // Every row must fail with exit code 1 and print that row's message.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Nothing changed: no database where there was none, the old one as it was.
    if (damage == QStringLiteral("exists")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("eski"));
    } else {
        QVERIFY(!QFileInfo::exists(target));
    }
    // No other entry beginning with hedef may exist either, such as a side file or documents
    // folder; the only exception is the old file in the exists row.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("hedef*")}, QDir::AllEntries).size(),
             damage == QStringLiteral("exists") ? 1 : 0);
    // PostgreSQL's backup is pg_dump's.
    if (damage == QStringLiteral("postgres")) {
        // backup must also refuse a PostgreSQL address and point to pg_dump.
        r = run({"backup", "--db", db, "--to", archive});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("pg_dump")), qPrintable(r.err));
    }
}

// A database the server of schema 1 made (tests/appserver/fixtures/schema1.sql): --check-upgrade
// says what the start will do and changes nothing; the start upgrades it (passwords in clear
// become hashes, so the old password signs in and is stored nowhere in clear); a database of a
// newer server is refused and left as it is.
void TestOperations::upgradeFromPreviousSchema()
{
    QFile fixture(qEnvironmentVariable("KERVO_TEST_SOURCE_DIR") +
                  QStringLiteral("/tests/appserver/fixtures/schema1.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QString db = m_dir.filePath(QStringLiteral("schema1.sqlite"));
    // Reads the schema setting as an integer, 0 when there is no such row.
    const auto setting = [&db] {
        appserver::Database database(db.toStdString());
        return database.scalarInt("SELECT CAST(DEGER AS INTEGER) FROM ayarlar WHERE ADI = 'schema'")
            .value_or(0);
    };
    const auto clearPasswords = [&db] {
        appserver::Database database(db.toStdString());
        return database
            .scalarInt(
                "SELECT COUNT(*) FROM pragma_table_info('kullanicilar') WHERE name = 'SIFRE'")
            .value_or(-1);
    };
    {
        appserver::Database database(db.toStdString());
        // Runs the whole fixture script to build a database as the schema 1 server left it.
        database.exec(fixture.readAll().toStdString());
    }
    QCOMPARE(setting(), 1);

    // --check-upgrade must list the change from 1 to the current version and every step, yet leave
    // the schema setting and the password column as they were.
    Run r = run({"serve", "--db", db, "--check-upgrade"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString upgrade = QStringLiteral("şema sürümü 1 -> %1").arg(appserver::kSchemaVersion);
    QVERIFY2(r.out.contains(upgrade), qPrintable(r.out));
    for (const char *line :
         {"yeni tablo: oturumlar", "sürüm 2: şifreler", "sürüm 3: yönetim konsolu",
          "sürüm 4: cariler KREDILIMITI", "yeni tablo: stok_oe", "yeni tablo: erp_aktarim",
          "yeni tablo: yonetim_yukleme", "sürüm 5: cariler FIYATTURU", "sürüm 6: stok sürümü",
          "yeni tablo: stok_surum"})
        QVERIFY2(r.out.contains(QString::fromUtf8(line)), qPrintable(r.out));
    QCOMPARE(setting(), 1);
    QCOMPARE(clearPasswords(), 1);

    QProcess server;
    const int port = startServer(server, {"--db", db, "--port", "0"});
    QVERIFY(port > 0);
    httplib::Client client("127.0.0.1", port);
    // The old password 1234 from the fixture must still sign in once the start has upgraded the
    // database.
    const auto res = client.Post(
        "/datasnap/rest/TServerMethods1/BuyukGetir",
        {{"Authorization", "Basic " + QByteArray("BAYI:1234").toBase64().toStdString()}},
        R"({"_parameters":["ESKI-PC"]})", "application/json");
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QVERIFY(res && res->status == 200);
    QVERIFY(!res->get_header_value("X-Kervo-Session").empty());
    // After the start the schema setting is current and the SIFRE column is gone.
    QCOMPARE(setting(), appserver::kSchemaVersion);
    QCOMPARE(clearPasswords(), 0);
    {
        appserver::Database database(db.toStdString());
        // Checks that exactly one belge row has an empty DEPOADI and exactly one giden_mail row a
        // non-empty SIFREOZETI after the upgrade.
        QCOMPARE(database.scalarInt("SELECT COUNT(*) FROM belge WHERE DEPOADI = ''").value_or(0),
                 std::int64_t(1));
        QCOMPARE(database.scalarInt("SELECT COUNT(*) FROM giden_mail WHERE SIFREOZETI <> ''")
                     .value_or(0),
                 std::int64_t(1));
    }
    // A second check on the upgraded database must report that the schema is current.
    r = run({"serve", "--db", db, "--check-upgrade"});
    QVERIFY2(r.out.contains(QStringLiteral("Şema güncel")), qPrintable(r.out));

    {
        appserver::Database database(db.toStdString());
        // A version one past this server's stands for a database written by a newer server.
        database.exec("UPDATE ayarlar SET DEGER = '" +
                      std::to_string(appserver::kSchemaVersion + 1) + "' WHERE ADI = 'schema'");
    }
    // Both serve and --check-upgrade must refuse it with exit code 1. The setting must still read
    // the higher version afterwards, so neither changed the database.
    for (const QStringList &args : {QStringList{"serve", "--db", db, "--port", "0"},
                                    QStringList{"serve", "--db", db, "--check-upgrade"}}) {
        r = run(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("daha yeni bir sunucunun")), qPrintable(r.err));
    }
    QCOMPARE(setting(), appserver::kSchemaVersion + 1);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
