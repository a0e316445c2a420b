#include "testserver.h"
#include "methods/methods.h"

#include "calls/accounts.h"
#include "calls/servertime.h"
#include "endpoint/httpendpoint.h"
#include "platform/rpc/connection.h"
#include "server/servermethods1client.h"
#include "server/sunucuadresi.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <atomic>

#include <stdexcept>

namespace kervo {

appserver::DemoOptions TestServer::smallDemo()
{
    appserver::DemoOptions o;
    o.stockItems = 300;
    o.pictures = 10;
    o.passwordCost = appserver::PasswordCost::Minimal;
    return o;
}

TestServer::TestServer(const Handlers &handlers)
    : TestServer(handlers, Options())
{
}

TestServer::TestServer(const Handlers &handlers, const Options &options)
{
    if (!m_dir.isValid())
        throw std::runtime_error("TestServer: no temporary folder");
    m_databasePath = m_dir.filePath(QStringLiteral("kervo-test.db"));
    using Backend = Options::Backend;
    if (options.backend == Backend::Postgres ||
        (options.backend == Backend::FromEnvironment && !postgresServer().isEmpty())) {
        m_postgres = std::make_unique<TestPostgresDatabase>();
        // With PostgreSQL, its address replaces the SQLite file path.
        m_databasePath = m_postgres->location();
    }
    {
        appserver::Database db(m_databasePath.toStdString());
        appserver::createSchema(db);
        if (options.demoData)
            appserver::loadDemoData(db, options.demo);
    }
    // All methods are registered before the test's handlers, so those handlers can replace them.
    if (options.registerAll)
        appserver::registerAllMethods(m_registry);
    if (handlers)
        handlers(m_registry);

    m_tls = options.tls.has_value();
    m_tlsFiles = options.tls;
    m_logging = options.logging;
    m_limits = options.limits;
    m_endpoint = std::make_unique<appserver::HttpEndpoint>(m_databasePath.toStdString(), m_registry,
                                                           options.tls, m_limits);
    m_endpoint->setLogging(options.logging);
    if (options.maintenanceInterval.count() > 0)
        m_endpoint->setMaintenanceInterval(options.maintenanceInterval);
    if (options.console) {
        m_console = std::make_unique<appserver::AdminConsole>(
            appserver::ConsoleOptions{options.tls.has_value()});
        m_endpoint->addPathHandler(appserver::AdminConsole::kPrefix,
                                   [console = m_console.get()](const appserver::HttpRequest &req,
                                                               appserver::HttpResponse &res,
                                                               appserver::Database &db) {
                                       console->handle(req, res, db);
                                   });
    }
    // Port 0 lets the system pick a free port, which m_port reads back.
    if (!m_endpoint->start("127.0.0.1", 0))
        throw std::runtime_error("TestServer: the endpoint could not start");
    m_port = m_endpoint->port();

    // The old value is saved only when it is set, so the destructor knows whether to restore it or
    // unset it.
    if (qEnvironmentVariableIsSet("KERVO_SERVER"))
        m_previousServer = qgetenv("KERVO_SERVER");
    qputenv("KERVO_SERVER", address().toUtf8());
}

TestServer::~TestServer()
{
    stop();
    m_database.reset();
    m_instances.clear();
    m_endpoint.reset();
    // The PostgreSQL database is dropped last, once no endpoint or m_database holds a connection
    // to it.
    m_postgres.reset();
    if (m_previousServer)
        qputenv("KERVO_SERVER", *m_previousServer);
    else
        qunsetenv("KERVO_SERVER");
}

int TestServer::port() const
{
    return m_port;
}

QString TestServer::databasePath() const
{
    return m_databasePath;
}

QString TestServer::address() const
{
    return (m_tls ? QStringLiteral("https://") : QString()) +
           QStringLiteral("127.0.0.1:%1").arg(m_port);
}

appserver::Database &TestServer::database()
{
    // The handle opens lazily on the calling thread.
    if (!m_database)
        m_database = std::make_unique<appserver::Database>(m_databasePath.toStdString());
    return *m_database;
}

appserver::HttpEndpoint &TestServer::endpoint()
{
    return *m_endpoint;
}

std::unique_ptr<Connection> TestServer::connection() const
{
    auto c = std::make_unique<Connection>();
    c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->setParam(QStringLiteral("Port"), QString::number(m_port));
    if (m_tls)
        c->setParam(QStringLiteral("CommunicationProtocol"), QStringLiteral("https"));
    return c;
}

void TestServer::stop()
{
    for (auto &e : m_instances)
        e->stop();
    if (m_endpoint)
        m_endpoint->stop();
}

QString TestServer::postgresServer()
{
    return qEnvironmentVariable("KERVO_TEST_POSTGRES");
}

TestPostgresDatabase::TestPostgresDatabase()
{
    const QString server = TestServer::postgresServer();
    if (server.isEmpty())
        throw std::runtime_error("TestPostgresDatabase: KERVO_TEST_POSTGRES is not set");
    // The process id and a counter shared within the process keep names distinct. For example, the
    // second database in pid 4242 is kervo_test_4242_2.
    static std::atomic<int> serial{0};
    m_name =
        QStringLiteral("kervo_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    appserver::Database admin(server.toStdString());
    // A database with the same name is dropped first, in case an earlier run left it behind.
    admin.exec("DROP DATABASE IF EXISTS " + m_name.toStdString() + " WITH (FORCE)");
    admin.exec("CREATE DATABASE " + m_name.toStdString());
    // The address of the server with this database's name in place of the one it names.
    const qsizetype scheme = server.indexOf(QStringLiteral("://"));
    const qsizetype slash = server.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
    const qsizetype query = server.indexOf(u'?');
    const QString head =
        slash >= 0 ? server.left(slash) : (query >= 0 ? server.left(query) : server);
    m_location = head + u'/' + m_name + (query < 0 ? QString() : server.mid(query));
}

TestDatabase::TestDatabase(const QString &sqliteFile)
    : m_file(sqliteFile)
{
    if (!TestServer::postgresServer().isEmpty())
        m_postgres = std::make_unique<TestPostgresDatabase>();
}

TestDatabase::~TestDatabase() = default;

std::string TestDatabase::location() const
{
    return (m_postgres ? m_postgres->location() : m_file).toStdString();
}

TestPostgresDatabase::~TestPostgresDatabase()
{
    // Errors are only logged, so no exception leaves the destructor.
    try {
        appserver::Database admin(TestServer::postgresServer().toStdString());
        admin.exec("DROP DATABASE IF EXISTS " + m_name.toStdString() + " WITH (FORCE)");
    } catch (const std::exception &e) {
        qWarning("TestPostgresDatabase: %s", e.what());
    }
}

int TestServer::addInstance()
{
    auto endpoint = std::make_unique<appserver::HttpEndpoint>(m_databasePath.toStdString(),
                                                              m_registry, m_tlsFiles);
    endpoint->setLogging(m_logging);
    if (!endpoint->start("127.0.0.1", 0))
        throw std::runtime_error("TestServer: another instance could not start");
    m_instances.push_back(std::move(endpoint));
    // The number is the instance's position plus one, so the first extra instance is 1.
    return int(m_instances.size());
}

std::unique_ptr<Connection> TestServer::connection(int instance) const
{
    auto c = connection();
    // Zero or a negative value keeps the main port. A number past the last instance makes at()
    // throw std::out_of_range.
    if (instance > 0)
        c->setParam(QStringLiteral("Port"),
                    QString::number(m_instances.at(size_t(instance - 1))->port()));
    return c;
}

void TestServer::restart()
{
    stop();
    // The old endpoint, already stopped, is destroyed by this assignment, and the new one binds
    // the same m_port.
    m_endpoint = std::make_unique<appserver::HttpEndpoint>(m_databasePath.toStdString(), m_registry,
                                                           m_tlsFiles, m_limits);
    m_endpoint->setLogging(m_logging);
    if (!m_endpoint->start("127.0.0.1", m_port))
        throw std::runtime_error("TestServer: the endpoint could not start again");
}

} // namespace kervo

namespace kervo {

void TestServer::addAccount(const QString &user)
{
    appserver::Database &db = database();
    // ON CONFLICT DO NOTHING lets repeated calls share salesperson 1, which the account refers to.
    db.exec("INSERT INTO saticilar (SATICINO, ADI) VALUES (1, 'TEST') ON CONFLICT DO NOTHING");
    appserver::NewAccount a;
    a.name = user;
    a.kind = 2;
    a.salesperson = 1;
    a.computerId = appserver::demoComputerId(user);
    appserver::addAccount(
        db, a, appserver::hashPassword(appserver::kDemoPassword, appserver::PasswordCost::Minimal),
        appserver::nowIso());
}

std::unique_ptr<TSonucBilgisi> TestServer::signIn(Connection &connection, const QString &user,
                                                  const QString &password)
{
    // Credentials left over from an earlier sign-in are cleared first.
    connection.identity().clear();
    connection.identity().setCredentials(user, password);
    // A connection that was closed is opened only for the call and closed again, so it ends in the
    // state it was found.
    const bool wasOpen = connection.isOpen();
    if (!wasOpen)
        connection.open();
    auto record = std::make_unique<TSonucBilgisi>();
    {
        TServerMethods1Client client(connection);
        // Without an answer, the record stays default-constructed.
        if (const TSonucBilgisi *answer = client.BuyukGetir(appserver::demoComputerId(user)))
            record->Kopyala(*answer);
    }
    if (!wasOpen)
        connection.close();
    return record;
}

} // namespace kervo
