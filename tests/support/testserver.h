#pragma once

#include "calls/methodregistry.h"
#include "console/console.h"
#include "demo/demodata.h"
#include "endpoint/httpendpoint.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kervo {

class Connection;
class TSonucBilgisi;

namespace appserver {
class Database;
class HttpEndpoint;
} // namespace appserver

// A database of its own on the test PostgreSQL server (TestServer::postgresServer()), created
// empty and dropped again with this object. Throws std::runtime_error without a server, and
// appserver::DatabaseError when the server refuses.
class TestPostgresDatabase
{
public:
    TestPostgresDatabase();
    ~TestPostgresDatabase();
    TestPostgresDatabase(const TestPostgresDatabase &) = delete;
    TestPostgresDatabase &operator=(const TestPostgresDatabase &) = delete;
    // "postgresql://user@host:port/name"
    const QString &location() const { return m_location; }

private:
    QString m_name;
    QString m_location;
};

// The database of a test that opens its own: the given SQLite file, or while KERVO_TEST_POSTGRES
// is set a TestPostgresDatabase.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &sqliteFile);
    ~TestDatabase();
    std::string location() const;

private:
    QString m_file;
    std::unique_ptr<TestPostgresDatabase> m_postgres;
};

// A live application server for tests: a temporary SQLite database (or, while KERVO_TEST_POSTGRES
// names a PostgreSQL server as "postgresql://user@host:port/db", a database of its own there,
// dropped at the end) with the schema (and, when asked, the demo data in small counts), every
// business method plus the handlers the test adds (MethodRegistry::add) or puts in the place of the
// server's own (MethodRegistry::replace), served on 127.0.0.1 at a free port. While it lives,
// KERVO_SERVER points at it, so pointAtApplicationServer() and every connection clone reach it.
// Throws std::runtime_error when it cannot start.
class TestServer
{
public:
    struct Options
    {
        bool demoData = false;
        appserver::DemoOptions demo = smallDemo();
        bool registerAll = true; // registerAllMethods before the test's own handlers
        bool logging = true;     // the endpoint's line per call on stderr
        // Speak TLS with this certificate and key (KERVO_SERVER then is "https://..." and
        // connection() asks for TLS); plain HTTP without.
        std::optional<appserver::TlsFiles> tls;
        // The database: SQLite, or PostgreSQL on postgresServer(); by default PostgreSQL when
        // KERVO_TEST_POSTGRES is set.
        enum class Backend { FromEnvironment, Sqlite, Postgres };
        Backend backend = Backend::FromEnvironment;
        // The HTTP layer's limits (timeouts, connection caps) for tests of hostile clients.
        appserver::HttpLimits limits;
        // How often the server's maintenance runs (its own default when zero).
        std::chrono::milliseconds maintenanceInterval{0};
        // Serve the administration console under /yonetim/ as "kervo-appserver serve" does.
        bool console = false;
    };
    static appserver::DemoOptions smallDemo();

    using Handlers = std::function<void(appserver::MethodRegistry &registry)>;

    explicit TestServer(const Handlers &handlers = {});
    TestServer(const Handlers &handlers, const Options &options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    int port() const;
    // The SQLite file, or the address of the PostgreSQL database.
    QString databasePath() const;
    // The PostgreSQL server the tests run on (KERVO_TEST_POSTGRES); empty for SQLite.
    static QString postgresServer();
    // Starts another instance of the server on the same database (as behind a load balancer),
    // on a port of its own; answers its number (1, 2, ...) for connection(instance).
    int addInstance();
    // A new, closed connection pointed at that instance (0: the first one).
    std::unique_ptr<Connection> connection(int instance) const;
    // "127.0.0.1:port" ("https://127.0.0.1:port" with TLS), the value of KERVO_SERVER.
    QString address() const;
    // A database connection of the test's own thread on the server's file (to seed or check
    // rows); opened on first use.
    appserver::Database &database();
    appserver::HttpEndpoint &endpoint();
    // A new, closed connection pointed at this server.
    std::unique_ptr<Connection> connection() const;
    // Stops serving before destruction (for tests of an unreachable server); idempotent.
    void stop();
    // A restart: stops serving and serves again on the same port and database, with a new
    // endpoint (no connection, prepared query or remembered token of the old one is kept).
    void restart();

    // For a database without the demo data: an account of its own, a salesperson of kind 2 with
    // the demo password registered to demoComputerId(user), as whom signIn can sign in (when the
    // server's BuyukGetir answers).
    void addAccount(const QString &user);

    // Signs the connection (and its clones) in as the login does: the name and password as the
    // caller's credentials, then BuyukGetir for the user's demo computer (a closed connection is
    // opened for it and closed again). Answers the session record (nothing secret in it when the
    // server refused).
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
    std::unique_ptr<TestPostgresDatabase> m_postgres;
    std::vector<std::unique_ptr<appserver::HttpEndpoint>> m_instances;
    int m_port = 0;
    bool m_tls = false;
    bool m_logging = true;
    std::optional<appserver::TlsFiles> m_tlsFiles;
    appserver::HttpLimits m_limits;
    std::unique_ptr<appserver::AdminConsole> m_console;
};

} // namespace kervo
