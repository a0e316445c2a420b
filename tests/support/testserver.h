#pragma once

#include "demodata.h"
#include "methodregistry.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace kervo {

class Connection;
class TSonucBilgisi;

namespace appserver {
class Database;
class HttpEndpoint;
} // namespace appserver

// A live application server for tests: a temporary SQLite database with the schema (and, when
// asked, the demo data in small counts), every business method plus the handlers the test adds
// (MethodRegistry::add) or puts in the place of the server's own (MethodRegistry::replace),
// served on 127.0.0.1 at a free port. While it lives, KERVO_SERVER points at it,
// so pointAtApplicationServer() and every connection clone reach it. Throws std::runtime_error
// when it cannot start.
class TestServer
{
public:
    struct Options
    {
        bool demoData = false;
        appserver::DemoOptions demo = smallDemo();
        bool registerAll = true; // registerAllMethods before the test's own handlers
        bool logging = true;     // the endpoint's line per call on stderr
    };
    static appserver::DemoOptions smallDemo();

    using Handlers = std::function<void(appserver::MethodRegistry &registry)>;

    explicit TestServer(const Handlers &handlers = {});
    TestServer(const Handlers &handlers, const Options &options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    int port() const;
    QString databasePath() const;
    // "127.0.0.1:port", the value of KERVO_SERVER.
    QString address() const;
    // A database connection of the test's own thread on the server's file (to seed or check
    // rows); opened on first use.
    appserver::Database &database();
    // A new, closed connection pointed at this server.
    std::unique_ptr<Connection> connection() const;
    // Stops serving before destruction (for tests of an unreachable server); idempotent.
    void stop();

    // Signs the open connection (and its clones) in as the login does: the name and password
    // as the caller's credentials, then BuyukGetir for the user's demo computer. Answers the
    // session record (nothing secret in it when the server refused).
    static std::unique_ptr<TSonucBilgisi>
    signIn(Connection &connection, const QString &user,
           const QString &password = appserver::kDemoPassword);

private:
    QTemporaryDir m_dir;
    QString m_databasePath;
    appserver::MethodRegistry m_registry;
    std::unique_ptr<appserver::HttpEndpoint> m_endpoint;
    std::unique_ptr<appserver::Database> m_database;
    std::optional<QByteArray> m_previousServer;
    int m_port = 0;
};

} // namespace kervo
