#include "testserver.h"

#include "admin.h"
#include "database.h"
#include "httpendpoint.h"
#include "platform/rpc/connection.h"
#include "schema.h"
#include "server/servermethods1client.h"
#include "server/sunucuadresi.h"
#include "servertime.h"
#include "wire/sonucbilgisi.h"

#include <QtGlobal>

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
    {
        appserver::Database db(m_databasePath.toStdString());
        appserver::createSchema(db);
        if (options.demoData)
            appserver::loadDemoData(db, options.demo);
    }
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
    if (!m_endpoint->start("127.0.0.1", 0))
        throw std::runtime_error("TestServer: the endpoint could not start");
    m_port = m_endpoint->port();

    if (qEnvironmentVariableIsSet("KERVO_SERVER"))
        m_previousServer = qgetenv("KERVO_SERVER");
    qputenv("KERVO_SERVER", address().toUtf8());
}

TestServer::~TestServer()
{
    stop();
    m_database.reset();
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
    if (m_endpoint)
        m_endpoint->stop();
}

void TestServer::restart()
{
    stop();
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
    connection.identity().clear();
    connection.identity().setCredentials(user, password);
    const bool wasOpen = connection.isOpen();
    if (!wasOpen)
        connection.open();
    auto record = std::make_unique<TSonucBilgisi>();
    {
        TServerMethods1Client client(connection);
        if (const TSonucBilgisi *answer = client.BuyukGetir(appserver::demoComputerId(user)))
            record->Kopyala(*answer);
    }
    if (!wasOpen)
        connection.close();
    return record;
}

} // namespace kervo
