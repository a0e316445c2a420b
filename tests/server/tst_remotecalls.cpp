/*
 * Exercises the call transport between TServerMethods1Client over a Connection and a TestServer's
 * HTTP endpoint. testHandlers installs stub handlers that echo, throw, return out-parameters,
 * objects, streams, tables or malformed results. Global atomics and a mutex-guarded JSON array
 * record what the server side saw, for example which parameters arrived and when a record was
 * destroyed. initTestCase starts one shared server and opens one connection used by most tests; a
 * few tests build their own. The tests cover parameters, address choice, failures to connect,
 * round trips, ownership of results, error mapping, raw protocol errors, surviving bad clients,
 * and the SunucuCagrisi and SekmeYukle helpers driven by FakeSystemServices.
 */
#include "testserver.h"

#include "buildconfig.h"
#include "common/mesajgoster.h"
#include "common/parabicimle.h"
#include "endpoint/httpendpoint.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "server/sunucuadresi.h"

#include <httplib.h>

#include <QPointer>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

using namespace kervo;
using namespace kervo::appserver;
using json = nlohmann::ordered_json;

// Compares two JSON values and shows both texts when they differ.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const json a_ = (actual);                                                                  \
        const json e_ = (expected);                                                                \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));    \
    } while (false)

namespace {

// Counts destroyed CountedRecords. Tests reset it before each measurement.
std::atomic<int> g_recordsDestroyed{0};
// Holds the destroy count at the moment the SepetEkle handler runs. The value -1 means that
// handler has not been served yet.
std::atomic<int> g_destroyedWhenServed{-1};
std::mutex g_lastMutex;
// Written on a server thread by remember() and read on the test thread by lastParams(); both guard
// it with g_lastMutex.
json g_lastParams;
std::atomic<int> g_cikisCalls{0};

// A session record that counts its destruction, to see when the client lets go of it.
struct CountedRecord : TSonucBilgisi
{
    ~CountedRecord() override { ++g_recordsDestroyed; }
};

// Returns the record as a base-class unique_ptr so that client methods can take ownership of it.
// objectParameterIsConsumed then sees the destruction in g_recordsDestroyed.
std::unique_ptr<TSonucBilgisi> countedRecord(qint32 carino, const QString &adi = {})
{
    auto r = std::make_unique<CountedRecord>();
    r->SetCARINO(carino);
    r->SetADI(adi);
    return r;
}

void remember(const CallArgs &args)
{
    // One entry is stored per declared parameter, in ordinal order, so out-parameters appear too,
    // as null in ordinalsFollowDeclaration. The array length therefore equals the declaration
    // count, for example 11 for SepetEkle.
    json all = json::array();
    for (size_t i = 0; i < args.method().params.size(); ++i)
        all.push_back(args.raw(int(i)));
    std::lock_guard lock(g_lastMutex);
    g_lastParams = std::move(all);
}

json lastParams()
{
    std::lock_guard lock(g_lastMutex);
    return g_lastParams;
}

void basketTable(CallResult &result, int rows)
{
    // The check runs before any table is emplaced, so SepetVer(-1) ends as a MethodError with a
    // 500 answer and no partial table.
    if (rows < 0)
        throw MethodError("ERangeError", "Satır sayısı eksi olamaz");
    // The column order fixes the field indices that the tests read back: SIRANO 0, STOKADI 1,
    // TUTAR 2, SEC 3, TARIH 4.
    TableWriter &w = result.table.emplace();
    w.addColumn("SIRANO", ColumnType::Int32);
    w.addColumn("STOKADI", ColumnType::String);
    w.addColumn("TUTAR", ColumnType::Double);
    w.addColumn("SEC", ColumnType::Boolean);
    w.addColumn("TARIH", ColumnType::DateTime);
    for (int i = 0; i < rows; ++i) {
        w.beginRow();
        w.addInt(i + 1);
        // Row 1 always has a null STOKADI, so isNull(1, 1) can be checked.
        if (i == 1)
            w.addNull();
        else
            w.addString(QStringLiteral("ŞANZIMAN YAĞI %1").arg(i));
        // TUTAR is 10.5 × (row + 1). For example, row 2 gives 31.5, and SEC is true on even rows.
        w.addDouble(10.5 * (i + 1));
        w.addBool(i % 2 == 0);
        w.addDateTime("2026-03-15T10:20:30");
        w.endRow();
    }
}

std::string patternBytes(int n)
{
    // Bytes follow a fixed formula so the client can compare exact content: byte i is (7·i + 3) &
    // 0xFF, giving 3, 10, 17 and so on, and wrapping past 255.
    std::string s(size_t(n), '\0');
    for (int i = 0; i < n; ++i)
        s[size_t(i)] = char((i * 7 + 3) & 0xFF);
    return s;
}

// Each handler reads CallArgs by parameter name and fills the value, outs, stream or table of the
// CallResult, or throws. The thrown type chooses the error class the client sees.
void testHandlers(MethodRegistry &r)
{
    r.add("EchoString", [](const CallArgs &a, CallResult &res, Database &) {
        res.value = a.string("Value").toStdString();
    });
    r.add("ReverseString", [](const CallArgs &a, CallResult &, Database &) {
        // A MethodError reaches the client as a 500 answer carrying its own class and message,
        // such as "Stok bulunamadı: STK-9".
        throw MethodError("EStokBulunamadi", "Stok bulunamadı: " + a.string("Value").toStdString());
    });
    r.add("StokAra", [](const CallArgs &, CallResult &, Database &) {
        // A plain std::exception appears as class "Exception" with status 500, as the
        // protocolErrors rows check.
        throw std::runtime_error("disk dolu");
    });
    r.add("KurlariAl", [](const CallArgs &, CallResult &res, Database &) {
        // The outs fill the client's out references in declaration order, here usd and then eur.
        res.outs = {18.65, 19.9};
        res.value = 1;
    });
    r.add("BuyukGetir", [](const CallArgs &a, CallResult &res, Database &) {
        // "YOK" makes the result JSON null, which the client returns as a null pointer.
        if (a.string("idsi") == QStringLiteral("YOK")) {
            res.value = nullptr;
            return;
        }
        TSonucBilgisi s;
        s.SetBILGISAYARID(a.string("idsi"));
        s.SetCARINO(4711);
        s.SetADI(QStringLiteral("ŞÜKRÜ ÇAĞLAR"));
        s.SetMusteriTipi(3);
        s.SetVarmi(true);
        res.value = wire::marshal(&s);
    });
    r.add("SepetEkle", [](const CallArgs &a, CallResult &res, Database &) {
        // The snapshot is taken first, before the object argument is decoded. A value of 1
        // therefore proves the client freed its record before the server handled the call.
        g_destroyedWhenServed = g_recordsDestroyed.load();
        remember(a);
        const auto b = a.object<TSonucBilgisi>("bilgim");
        // An absent object answers -1, which lets the test tell a null parameter apart from a real
        // CARINO.
        res.value = b ? b->CARINO() : -1;
    });
    r.add("SiparisKaydet", [](const CallArgs &a, CallResult &res, Database &) {
        res.value = a.int32("_carino") == 1;
    });
    r.add("ResimVer5", [](const CallArgs &a, CallResult &res, Database &) {
        const int n = a.int32("stokno");
        // The size out-parameter is clamped to 0. A negative count sends no stream, so the client
        // returns a null pointer, while 0 sends an empty stream and the client returns an empty
        // array.
        res.outs = {qint64(std::max(n, 0))};
        if (n >= 0)
            res.stream = patternBytes(n);
    });
    r.add("DosyaIndir", [](const CallArgs &, CallResult &res, Database &) {
        // 5000000000 does not fit in 32 bits, so this checks the int64 out-parameter path; the
        // 3-byte stream is unrelated to the size.
        res.outs = {qint64(5000000000LL)};
        res.stream = "abc";
    });
    r.add("ResimVer6", [](const CallArgs &, CallResult &res, Database &) {
        res.outs = {qint64(4)};
        // The result travels as a JSON value, not a stream. The size out is fixed at 4 whatever
        // count is asked for.
        res.value = json::array({1, 2, 3, "dört"});
    });
    r.add("BelgeIndir2", [](const CallArgs &a, CallResult &res, Database &) {
        remember(a);
        const auto b = a.object<TSonucBilgisi>("bilgi");
        const std::string body = "PDF:" + (b ? b->ADI().toStdString() : std::string("-"));
        // The first out is the body length and the second is a name built from sirano; for
        // example, 12 gives "belge ğüş 12.pdf".
        res.outs = {qint64(body.size()), "belge ğüş " + std::to_string(a.int32("sirano")) + ".pdf"};
        res.stream = body;
    });
    r.add("SepetVer", [](const CallArgs &a, CallResult &res, Database &) {
        basketTable(res, a.int32("carino"));
    });
    r.add("OncekiSiparisler", [](const CallArgs &a, CallResult &res, Database &) {
        basketTable(res, a.int32("carino"));
    });
    // No result at all, so the client's table getter returns null.
    r.add("TeslimVer", [](const CallArgs &, CallResult &, Database &) {});
    r.add("AcilisEkranlarVer", [](const CallArgs &, CallResult &res, Database &) {
        TAcilisEkranlar list;
        for (int i = 1; i <= 2; ++i) {
            auto e = std::make_unique<TAcilisEkran>();
            e->SetSiraNo(i);
            e->SetBaslik(QStringLiteral("Reklam %1").arg(i));
            list.Add(std::move(e));
        }
        res.value = wire::marshal(&list);
    });
    r.add("MobilStokaraAdimli", [](const CallArgs &a, CallResult &res, Database &) {
        const auto b = a.object<TSonucBilgisi>("bilgi");
        TMobilStoklar list;
        auto s = std::make_unique<TMobilStok>();
        // The record's CARINO becomes StokNo, so the object parameter is visible in the result (31
        // in objectsRoundTrip).
        s->SetStokNo(b ? b->CARINO() : 0);
        s->SetAdi(a.string("kod"));
        list.Add(std::move(s));
        res.outs = {true, 42};
        res.value = wire::marshal(&list);
    });
    r.add("CikisGonder", [](const CallArgs &, CallResult &, Database &) { ++g_cikisCalls; });
    r.add("MobilCariBilgisiGetir", [](const CallArgs &, CallResult &res, Database &) {
        TSonucBilgisi wrongClass;
        // The result is marshalled from TSonucBilgisi where the client expects another type, which
        // triggers EWireError on the client.
        res.value = wire::marshal(&wrongClass);
    });
    r.add("CariDurumVer", [](const CallArgs &, CallResult &res, Database &) {
        res.value = json::array({1}); // not a string
    });
    // Stand-ins for the server's methods that answer whoever calls: this file is about the
    // transport; who may call what is tested where the real methods answer (tst_session,
    // tst_yetki).
    for (const MethodDef &def : methodCatalogue())
        r.setAccess(def.name, AccessRule{Entry::Open});
}

TestServer::Options quietOptions()
{
    TestServer::Options o;
    o.registerAll = false; // stable 501 answers for methods without a test handler
    // Request logging is turned off in this server.
    o.logging = false;
    return o;
}

// A port on which nothing listens while the object lives (bound, never listening).
class ClosedPort
{
public:
    // The socket is bound to an ephemeral loopback port but never listens. Connects to it are
    // refused, and the open descriptor keeps the port from being handed to another socket while
    // the object lives.
    ClosedPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        // sin_port was zeroed, so bind picked the port; getsockname reads back which one.
        m_port = ntohs(a.sin_port);
    }
    ~ClosedPort() { ::close(m_fd); }
    int port() const { return m_port; }
    std::unique_ptr<Connection> connection() const
    {
        auto c = std::make_unique<Connection>();
        c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c->setParam(QStringLiteral("Port"), QString::number(m_port));
        return c;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Sends raw bytes to the server and drops the connection, like a client that goes away.
void sendAndDrop(int port, const std::string &bytes)
{
    // Connect failures are ignored. MSG_NOSIGNAL stops a peer that has already closed from raising
    // SIGPIPE and ending the test process.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::close(fd);
}

} // namespace

class TestRemoteCalls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectionParameters();
    void applicationServerAddress();
    void openFailsFastOnClosedPort();
    void closedConnectionRefusesCalls();

    void scalarsRoundTrip();
    void objectsRoundTrip();
    void objectParameterIsConsumed();
    void tableResult();
    void secondCallFreesFirstResult();
    void streamsAndJsonArrays();
    void ordinalsFollowDeclaration();
    void streamProgressAndAbort();

    void protocolErrors_data();
    void protocolErrors();
    void errorsReachClientAsRemoteError();
    void serverSurvivesBadClients();
    void serverGoneMidSession();
    void endpointRefusesTakenPort();

    void sunucuCagrisiLoadsTable();
    void sunucuCagrisiFailures();
    void sekmeYukle();

private:
    // Created in initTestCase and shared by most tests. cleanupTestCase drops the connection
    // before the server.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Connection> m_connection;
};

void TestRemoteCalls::initTestCase()
{
    m_server = std::make_unique<TestServer>(testHandlers, quietOptions());
    m_connection = m_server->connection();
    m_connection->open();
}

void TestRemoteCalls::cleanupTestCase()
{
    m_connection.reset();
    m_server.reset();
}

void TestRemoteCalls::connectionParameters()
{
    Connection c;
    // The defaults of a freshly made Connection, which is also closed.
    const QList<QPair<QString, QString>> expected = {{"ConnectionName", "DataSnapCONNECTION"},
                                                     {"DriverName", "DataSnap"},
                                                     {"CommunicationProtocol", "tcp/ip"},
                                                     {"HostName", "localhost"},
                                                     {"Port", "9090"},
                                                     {"DatasnapContext", "datasnap/"},
                                                     {"DSProxyPort", "8094"},
                                                     {"Filters", "{}"},
                                                     {"LoginPrompt", "False"}};
    for (const auto &[name, value] : expected)
        QCOMPARE(c.param(name), value);
    QVERIFY(!c.isOpen());

    c.setParam(QStringLiteral("Port"), QStringLiteral("9093"));
    auto clone = c.cloneConnection();
    // A clone copies the parameters but not the open state. Its parameters are independent:
    // changing the clone's HostName leaves the original on "localhost".
    QCOMPARE(clone->params(), c.params());
    QVERIFY(!clone->isOpen());
    clone->setParam(QStringLiteral("HostName"), QStringLiteral("baska"));
    QCOMPARE(c.param(QStringLiteral("HostName")), QStringLiteral("localhost"));

    // A clone of an open connection is closed until opened.
    auto openClone = m_connection->cloneConnection();
    QVERIFY(!openClone->isOpen());
    openClone->open();
    TServerMethods1Client client(*openClone);
    QCOMPARE(client.EchoString(QStringLiteral("klon")), QStringLiteral("klon"));
}

void TestRemoteCalls::applicationServerAddress()
{
    const QByteArray saved = qgetenv("KERVO_SERVER");
    Connection c;
    // With the variable unset, pointAtApplicationServer falls back to the built-in host on port
    // 9093 over https.
    qunsetenv("KERVO_SERVER");
    pointAtApplicationServer(c);
    QCOMPARE(c.param(QStringLiteral("HostName")), QStringLiteral("bayi.kervo-otomotiv.com.tr"));
    QCOMPARE(c.param(QStringLiteral("Port")), QStringLiteral("9093"));
    // The shipped program talks TLS to the distributor's host.
    QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), QStringLiteral("https"));

    qputenv("KERVO_SERVER", "demo.example:1234");
    pointAtApplicationServer(c);
    QCOMPARE(c.param(QStringLiteral("HostName")), QStringLiteral("demo.example"));
    QCOMPARE(c.param(QStringLiteral("Port")), QStringLiteral("1234"));
    QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), QStringLiteral("tcp/ip"));

    // A bracketed IPv6 host is stored without its brackets.
    qputenv("KERVO_SERVER", "[::1]:99");
    pointAtApplicationServer(c);
    QCOMPARE(c.param(QStringLiteral("HostName")), QStringLiteral("::1"));
    QCOMPARE(c.param(QStringLiteral("Port")), QStringLiteral("99"));

    qputenv("KERVO_SERVER", saved);
    pointAtApplicationServer(c);
    // The restored environment is expected to point at the shared test server, so this connection
    // can actually open.
    QCOMPARE(c.param(QStringLiteral("Port")), QString::number(m_server->port()));
    c.open();
    QVERIFY(c.isOpen());
}

void TestRemoteCalls::openFailsFastOnClosedPort()
{
    ClosedPort closed;
    auto c = closed.connection();
    try {
        c->open();
        QFAIL("open succeeded on a closed port");
    } catch (const RemoteError &e) {
        // The error comes from the transport, not from an HTTP answer, so the status is 0.
        QCOMPARE(e.className(), QStringLiteral("ETransportError"));
        QCOMPARE(e.httpStatus(), 0);
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(!c->isOpen());

    Connection bad;
    // A port that is not a number also makes open() throw.
    bad.setParam(QStringLiteral("Port"), QStringLiteral("yok"));
    QVERIFY_THROWS_EXCEPTION(RemoteError, bad.open());
}

void TestRemoteCalls::closedConnectionRefusesCalls()
{
    Connection c;
    // On a connection that was never opened, both a raw post and constructing a client throw.
    QVERIFY_THROWS_EXCEPTION(RemoteError, c.post(kServerClass, "EchoString", "{}"));
    QVERIFY_THROWS_EXCEPTION(RemoteError, TServerMethods1Client client(c));

    auto opened = m_server->connection();
    opened->open();
    TServerMethods1Client client(*opened);
    // Closing after the client exists makes its calls throw. Reopening the same Connection makes
    // the same client object work again.
    opened->close();
    QVERIFY_THROWS_EXCEPTION(RemoteError, client.EchoString(QStringLiteral("x")));
    // Opening again makes the same client usable.
    opened->open();
    QCOMPARE(client.EchoString(QStringLiteral("yeniden")), QStringLiteral("yeniden"));
}

void TestRemoteCalls::scalarsRoundTrip()
{
    TServerMethods1Client client(*m_connection);
    // This string exercises JSON escaping and UTF-8: Turkish letters, a quote, a backslash, a
    // newline, a tab and the euro sign.
    const QString turkish = QStringLiteral("Merhaba ĞÜŞİÖÇ ğüşıöç \"tırnak\" \\ \n \t €");
    QCOMPARE(client.EchoString(turkish), turkish);
    QCOMPARE(client.EchoString(QString()), QString());

    double usd = 0, eur = 0;
    QCOMPARE(client.KurlariAl(usd, eur), 1);
    QCOMPARE(usd, 18.65);
    QCOMPARE(eur, 19.9);

    // The handler answers true only when its _carino argument is 1. The two calls differ in that
    // argument, 1 against 9.
    QCOMPARE(client.SiparisKaydet(nullptr, 1, 2, 3, QStringLiteral("not"), 4, 5), true);
    QCOMPARE(client.SiparisKaydet(nullptr, 9, 2, 3, QString(), 4, 5), false);

    // Every in-parameter arrives at its ordinal with its value.
    const qint32 result = client.SepetEkle(
        countedRecord(77), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
        QStringLiteral("BRK-1"), turkish, 2.5, 18.0, -99999999.5, 0.1, 7, 1);
    // 77 is the CARINO of the record passed at ordinal 0. The checks that follow read the
    // parameters the handler stored for this call.
    QCOMPARE(result, 77);
    const json p = lastParams();
    QCOMPARE(p.size(), size_t(11));
    QCOMPARE(p[1].get<qint64>(), qint64(std::numeric_limits<qint32>::min()));
    QCOMPARE(p[2].get<qint64>(), qint64(std::numeric_limits<qint32>::max()));
    QCOMPARE(QString::fromStdString(p[4].get<std::string>()), turkish);
    QCOMPARE(p[5].get<double>(), 2.5);
    QCOMPARE(p[7].get<double>(), -99999999.5);
    // A price no call comes near is refused before the handler.
    QVERIFY_THROWS_EXCEPTION(
        RemoteError, client.SepetEkle(countedRecord(78), 1, 1, {}, {}, 1, 18, -1.0e300, 0, 7, 1));
    QCOMPARE(p[8].get<double>(), 0.1);
    QCOMPARE(p[10].get<int>(), 1);

    // A method with neither out-parameters nor result.
    const int before = g_cikisCalls;
    // The call has no outs and no result; only the handler counter shows that it ran.
    client.CikisGonder(nullptr);
    QCOMPARE(g_cikisCalls.load(), before + 1);

    // int64 out-parameters beyond 32 bits.
    qint64 size = 0;
    QByteArray *bytes = client.DosyaIndir(size);
    QCOMPARE(size, 5000000000LL);
    QVERIFY(bytes);
    QCOMPARE(*bytes, QByteArray("abc"));
}

void TestRemoteCalls::objectsRoundTrip()
{
    TServerMethods1Client client(*m_connection);
    TSonucBilgisi *s = client.BuyukGetir(QStringLiteral("WD-123456"));
    QVERIFY(s);
    QCOMPARE(s->BILGISAYARID(), QStringLiteral("WD-123456"));
    QCOMPARE(s->CARINO(), 4711);
    QCOMPARE(s->ADI(), QStringLiteral("ŞÜKRÜ ÇAĞLAR"));
    QCOMPARE(s->MusteriTipi(), 3);
    QVERIFY(s->Varmi());
    // A null object result is no object.
    QVERIFY(!client.BuyukGetir(QStringLiteral("YOK")));

    TAcilisEkranlar *list = client.AcilisEkranlarVer();
    QVERIFY(list);
    QCOMPARE(list->Count(), 2);
    QCOMPARE(list->Items(1)->Baslik(), QStringLiteral("Reklam 2"));

    bool kalan = false;
    qint32 toplam = 0;
    // The record with CARINO 31 comes back as StokNo 31. kalan and toplam are filled from the
    // handler's outs, true and 42.
    TMobilStoklar *stocks = client.MobilStokaraAdimli(QStringLiteral("FİLTRE"), countedRecord(31),
                                                      0, 10, 1, 5, kalan, toplam);
    QVERIFY(kalan);
    QCOMPARE(toplam, 42);
    QVERIFY(stocks);
    QCOMPARE(stocks->Count(), 1);
    QCOMPARE(stocks->Items(0)->StokNo(), 31);
    QCOMPARE(stocks->Items(0)->Adi(), QStringLiteral("FİLTRE"));
    QCOMPARE(stocks->Items(0)->Birim(), QStringLiteral("ADET"));
}

void TestRemoteCalls::objectParameterIsConsumed()
{
    TServerMethods1Client client(*m_connection);
    g_recordsDestroyed = 0;
    std::unique_ptr<TSonucBilgisi> record = countedRecord(5);
    QCOMPARE(client.SepetEkle(std::move(record), 1, 2, {}, {}, 1, 18, 10, 0, 3, 0), 5);
    // The client takes ownership of the record, so the caller's pointer is left empty.
    QVERIFY(!record);
    // Destroyed as soon as it was marshalled, before the server even answered.
    QCOMPARE(g_destroyedWhenServed.load(), 1);
    QCOMPARE(g_recordsDestroyed.load(), 1);

    // An absent object goes out as null at its ordinal.
    QCOMPARE(client.SepetEkle(nullptr, 1, 2, {}, {}, 1, 18, 10, 0, 3, 0), -1);
    QVERIFY(lastParams()[0].is_null());

    // Consumed even when the call cannot be made.
    auto c = m_server->connection();
    c->open();
    TServerMethods1Client other(*c);
    // The connection is closed after the client was built, so the call throws, yet the record
    // passed in is still destroyed.
    c->close();
    g_recordsDestroyed = 0;
    QVERIFY_THROWS_EXCEPTION(RemoteError, other.SepetHepsiniSil(countedRecord(1)));
    QCOMPARE(g_recordsDestroyed.load(), 1);

    // The callback-kind method is refused on the client, and its object is consumed too.
    g_recordsDestroyed = 0;
    try {
        // The method takes a callback and is refused on the client with ENotSupported before
        // anything is sent. Its record is destroyed anyway.
        client.MobilStokaraGeri(QStringLiteral("x"), countedRecord(1), 0, 1,
                                [](const json &v) { return v; });
        QFAIL("a callback method was sent");
    } catch (const RemoteError &e) {
        QCOMPARE(e.className(), QStringLiteral("ENotSupported"));
    }
    QCOMPARE(g_recordsDestroyed.load(), 1);
}

void TestRemoteCalls::tableResult()
{
    TServerMethods1Client client(*m_connection);
    // Getters take (row, column). For example, asInt(2, 0) is row 2's SIRANO, which is 3, and
    // asDouble(2, 2) is 10.5 × 3, which is 31.5.
    LocalTable *t = client.SepetVer(3);
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->fieldCount(), 5);
    QCOMPARE(t->field(2).name, QStringLiteral("TUTAR"));
    QCOMPARE(t->field(2).type, FieldType::Double);
    QCOMPARE(t->asInt(2, 0), 3);
    QCOMPARE(t->asString(0, 1), QStringLiteral("ŞANZIMAN YAĞI 0"));
    QVERIFY(t->isNull(1, 1));
    QCOMPARE(t->asDouble(2, 2), 31.5);
    QCOMPARE(t->asBool(0, 3), true);
    QCOMPARE(t->asDateTime(0, 4), QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));

    // A zero-row answer still yields a table that has all five columns.
    LocalTable *empty = client.SepetVer(0);
    QVERIFY(empty);
    QCOMPARE(empty->rowCount(), 0);
    QCOMPARE(empty->fieldCount(), 5);
    // The server sent no table at all.
    QVERIFY(!client.TeslimVer());
}

void TestRemoteCalls::secondCallFreesFirstResult()
{
    // QPointer turns null when the client deletes a result, which shows that the client owns one
    // result per method slot and frees it.
    QPointer<LocalTable> first, second, other;
    {
        TServerMethods1Client client(*m_connection);
        QCOMPARE(client.executions(Method::SepetVer), 0);
        first = client.SepetVer(2);
        other = client.OncekiSiparisler(1);
        // The second SepetVer deletes the first result, and executions counts both calls of that
        // method.
        second = client.SepetVer(4);
        QCOMPARE(client.executions(Method::SepetVer), 2);
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QCOMPARE(second->rowCount(), 4);
        // Another method's slot keeps its own result.
        QVERIFY(!other.isNull());
        QCOMPARE(other->rowCount(), 1);
        // A failed execution frees the previous result as well.
        first = client.SepetVer(2);
        // The handler throws before building a table, giving a 500 answer and a RemoteError. The
        // previous SepetVer result is freed anyway.
        QVERIFY_THROWS_EXCEPTION(RemoteError, client.SepetVer(-1)); // 500 from the writer
        QVERIFY(first.isNull());
    }
    // Destroying the client frees the results it still holds, including the OncekiSiparisler
    // table.
    QVERIFY(other.isNull());
}

void TestRemoteCalls::streamsAndJsonArrays()
{
    TServerMethods1Client client(*m_connection);
    qint64 boy = -1;
    QByteArray *picture = client.ResimVer5(100000, boy);
    QCOMPARE(boy, 100000);
    QVERIFY(picture);
    QCOMPARE(picture->size(), 100000);
    // All 100000 bytes must match patternBytes exactly, so every byte of the stream is checked.
    QCOMPARE(*picture, QByteArray::fromStdString(patternBytes(100000)));

    // A negative count produces no stream, so the result is null and the size out is the clamped
    // 0.
    QByteArray *none = client.ResimVer5(-1, boy);
    QVERIFY(!none);
    QCOMPARE(boy, 0);

    QByteArray *empty = client.ResimVer5(0, boy);
    QVERIFY(empty);
    QVERIFY(empty->isEmpty());

    // The size out is the handler's fixed 4, not the requested 5.
    json *array = client.ResimVer6(5, boy);
    QCOMPARE(boy, 4);
    QVERIFY(array);
    COMPARE_JSON(*array, json::array({1, 2, 3, "dört"}));
}

void TestRemoteCalls::ordinalsFollowDeclaration()
{
    TServerMethods1Client client(*m_connection);
    qint64 size = 0;
    QString adi;
    // The out-parameters go out as null at ordinals 1 and 2, and the object goes at ordinal 3 as a
    // typed JSON object. The handler then builds "PDF:AYŞE" from the object's ADI.
    QByteArray *doc = client.BelgeIndir2(12, size, adi, countedRecord(1, QStringLiteral("AYŞE")));
    const json p = lastParams();
    QCOMPARE(p.size(), size_t(4));
    COMPARE_JSON(p[0], 12);
    QVERIFY(p[1].is_null());
    QVERIFY(p[2].is_null());
    COMPARE_JSON(p[3]["type"], "baglantiu.TSonucBilgisi");
    QVERIFY(doc);
    QCOMPARE(QString::fromUtf8(*doc), QStringLiteral("PDF:AYŞE"));
    // The size out equals the byte length of the UTF-8 body, which is larger than its character
    // count.
    QCOMPARE(size, qint64(doc->size()));
    QCOMPARE(adi, QStringLiteral("belge ğüş 12.pdf"));
}

void TestRemoteCalls::streamProgressAndAbort()
{
    TServerMethods1Client client(*m_connection);
    QList<QPair<qint64, qint64>> reports;
    // The callback receives the bytes received so far and the total, and returning true lets the
    // download continue.
    client.setProgress([&](qint64 received, qint64 total) {
        reports.append({received, total});
        return true;
    });
    qint64 boy = 0;
    QByteArray *picture = client.ResimVer5(3 * 1024 * 1024, boy);
    QVERIFY(picture);
    QVERIFY(!reports.isEmpty());
    // The final report equals the full 3 MiB for both values, and the loop below requires the
    // received count to grow strictly.
    QCOMPARE(reports.last().first, qint64(3 * 1024 * 1024));
    QCOMPARE(reports.last().second, qint64(3 * 1024 * 1024));
    for (int i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].first > reports[i - 1].first);

    // Returning false stops the download, which the client reports as EAbort.
    client.setProgress([](qint64, qint64) { return false; });
    try {
        client.ResimVer5(3 * 1024 * 1024, boy);
        QFAIL("the download was not aborted");
    } catch (const RemoteError &e) {
        QCOMPARE(e.className(), QStringLiteral("EAbort"));
    }
    // Clearing the callback and making another call shows the aborted transfer left the connection
    // usable.
    client.setProgress({});
    // The connection recovers for the next call.
    QCOMPARE(client.EchoString(QStringLiteral("sonra")), QStringLiteral("sonra"));
}

void TestRemoteCalls::protocolErrors_data()
{
    // Each row gives a path, a raw body, the expected status and the error class. Unparsable JSON
    // or a wrong body shape gives EJSONException, and a wrong parameter count gives
    // EDSParameterCount. Kind mismatches give EDSParameterKind, routing misses give 404, and
    // handler throws give 500. Methods without a handler give 501, and oversized bodies give 413.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("className");

    const QString rest = QStringLiteral("/datasnap/rest/TServerMethods1/");
    QTest::newRow("malformed JSON")
        << rest + "EchoString" << QByteArray("{\"_parameters\":[") << 400 << "EJSONException";
    QTest::newRow("body not object")
        << rest + "EchoString" << QByteArray("[\"a\"]") << 400 << "EJSONException";
    QTest::newRow("no _parameters")
        << rest + "EchoString" << QByteArray("{}") << 400 << "EJSONException";
    QTest::newRow("_parameters not array")
        << rest + "EchoString" << QByteArray("{\"_parameters\":\"a\"}") << 400 << "EJSONException";
    QTest::newRow("empty body") << rest + "EchoString" << QByteArray() << 400 << "EJSONException";
    QTest::newRow("too few") << rest + "EchoString" << QByteArray("{\"_parameters\":[]}") << 400
                             << "EDSParameterCount";
    QTest::newRow("too many") << rest + "EchoString"
                              << QByteArray("{\"_parameters\":[\"a\",\"b\"]}") << 400
                              << "EDSParameterCount";
    QTest::newRow("number for string")
        << rest + "EchoString" << QByteArray("{\"_parameters\":[5]}") << 400 << "EDSParameterKind";
    QTest::newRow("null for string")
        << rest + "EchoString" << QByteArray("{\"_parameters\":[null]}") << 400
        << "EDSParameterKind";
    // 4294967296 is 2^32, which lies outside the int32 range.
    QTest::newRow("int32 overflow")
        << rest + "SepetVer" << QByteArray("{\"_parameters\":[4294967296]}") << 400
        << "EDSParameterKind";
    QTest::newRow("fraction for int32")
        << rest + "SepetVer" << QByteArray("{\"_parameters\":[1.5]}") << 400 << "EDSParameterKind";
    QTest::newRow("string for double")
        << rest + "CariEkstreVer2" << QByteArray("{\"_parameters\":[1,\"2\",3]}") << 400
        << "EDSParameterKind";
    // The second parameter of ResimVer5 is an out-parameter, so the server requires null there.
    QTest::newRow("out not null") << rest + "ResimVer5" << QByteArray("{\"_parameters\":[1,5]}")
                                  << 400 << "EDSParameterKind";
    QTest::newRow("object of other class")
        << rest + "StokAraKervo"
        << QByteArray("{\"_parameters\":[\"a\",{\"type\":\"baglantiu.TTusSonuclari\",\"id\":1,"
                      "\"fields\":{}}]}")
        << 400 << "EDSParameterKind";
    QTest::newRow("object field of wrong kind")
        << rest + "StokAraKervo"
        << QByteArray("{\"_parameters\":[\"a\",{\"type\":\"baglantiu.TSonucBilgisi\",\"fields\":{"
                      "\"FCARINO\":\"x\"}}]}")
        << 400 << "EDSParameterKind";
    QTest::newRow("object not object")
        << rest + "StokAraKervo" << QByteArray("{\"_parameters\":[\"a\",[1]]}") << 400
        << "EDSParameterKind";
    // Two hundred thousand nested brackets are rejected as malformed JSON with an ordinary 400
    // answer.
    QTest::newRow("deep nesting") << rest + "EchoString"
                                  << QByteArray("{\"_parameters\":[") + QByteArray(200000, '[') +
                                         QByteArray(200000, ']') + "]}"
                                  << 400 << "EJSONException";
    QTest::newRow("unknown method") << rest + "YokBoyle" << QByteArray("{\"_parameters\":[]}")
                                    << 404 << "EDSServerMethodNotFound";
    QTest::newRow("unknown class")
        << QStringLiteral("/datasnap/rest/TServerMethods2/EchoString")
        << QByteArray("{\"_parameters\":[\"a\"]}") << 404 << "EDSServerMethodNotFound";
    QTest::newRow("other path") << QStringLiteral("/index.html") << QByteArray("{}") << 404
                                << "EHTTPError";
    QTest::newRow("method raised")
        << rest + "ReverseString" << QByteArray("{\"_parameters\":[\"STK-9\"]}") << 500
        << "EStokBulunamadi";
    QTest::newRow("method failed")
        << rest + "StokAra" << QByteArray("{\"_parameters\":[\"a\",\"1\",2]}") << 500
        << "Exception";
    // DosyaListesi has no test handler, and with registerAll false it answers 501.
    QTest::newRow("not implemented")
        << rest + "DosyaListesi" << QByteArray("{\"_parameters\":[]}") << 501 << "ENotImplemented";
    QTest::newRow("callback") << rest + "MobilStokaraGeri"
                              << QByteArray("{\"_parameters\":[\"a\",null,1,2,null]}") << 501
                              << "ENotSupported";
    // This 9 MiB body exceeds the 8 MiB limit named in the row, while the 7 MiB row below is
    // accepted and echoed back.
    QTest::newRow("body over 8 MiB")
        << rest + "EchoString"
        << QByteArray("{\"_parameters\":[\"") + QByteArray(9 * 1024 * 1024, 'a') + "\"]}" << 413
        << "EPayloadTooLarge";
    QTest::newRow("large string is fine")
        << rest + "EchoString"
        << QByteArray("{\"_parameters\":[\"") + QByteArray(7 * 1024 * 1024, 'a') + "\"]}" << 200
        << QString();
}

// The raw exchange: every failure is a JSON body with message and class, under its status.
void TestRemoteCalls::protocolErrors()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, className);

    httplib::Client http("127.0.0.1", m_server->port());
    // The longer read timeout leaves room for the multi-megabyte bodies and the deeply nested
    // JSON.
    http.set_read_timeout(std::chrono::seconds(30));
    const auto res = http.Post(path.toStdString(), body.toStdString(), "application/json");
    QVERIFY2(res, httplib::to_string(res.error()).c_str());
    QCOMPARE(res->status, status);
    // The body is parsed without exceptions. A body that is not JSON yields a discarded value,
    // which then fails is_object.
    const json answer = json::parse(res->body, nullptr, false);
    QVERIFY(answer.is_object());
    if (status == 200) {
        QCOMPARE(answer["result"][0].get<std::string>().size(), size_t(7 * 1024 * 1024));
        return;
    }
    QCOMPARE(QString::fromStdString(answer.value("class", std::string())), className);
    QVERIFY(!answer.value("error", std::string()).empty());
}

void TestRemoteCalls::errorsReachClientAsRemoteError()
{
    TServerMethods1Client client(*m_connection);
    // Returns an empty string when the class, status and message all match, and otherwise a
    // description. The QCOMPARE against QString() then prints what actually arrived.
    auto expect = [](const std::function<void()> &call, const QString &className, int status) {
        try {
            call();
        } catch (const RemoteError &e) {
            if (e.className() != className || e.httpStatus() != status || e.message().isEmpty())
                return QStringLiteral("got %1 %2: %3")
                    .arg(e.className())
                    .arg(e.httpStatus())
                    .arg(e.message());
            return QString();
        }
        return QStringLiteral("no error");
    };
    QCOMPARE(expect([&] { client.ReverseString(QStringLiteral("STK-9")); }, "EStokBulunamadi", 500),
             QString());
    QCOMPARE(expect([&] { client.StokAra({}, {}, 0); }, "Exception", 500), QString());
    QCOMPARE(expect([&] { client.DosyaListesi(); }, "ENotImplemented", 501), QString());
    QCOMPARE(expect([&] { client.EchoString(QString(9 * 1024 * 1024, QLatin1Char('x'))); },
                    "EPayloadTooLarge", 413),
             QString());
    // A raw post hands back the HTTP answer instead of throwing, so a 404 can be checked directly.
    const HttpAnswer notFound =
        m_connection->post(kServerClass, "YokBoyle", "{\"_parameters\":[]}");
    QCOMPARE(notFound.status, 404);
    // A non-finite double cannot travel: the server refuses the null it becomes.
    QCOMPARE(expect([&] { client.CariEkstreVer2(1, std::numeric_limits<double>::quiet_NaN(), 0); },
                    "EDSParameterKind", 400),
             QString());
    // Answers of the wrong shape.
    QCOMPARE(expect([&] { client.MobilCariBilgisiGetir(1, {}); }, "EWireError", 0), QString());
    QCOMPARE(expect([&] { client.CariDurumVer(1); }, "EWireError", 0), QString());
    // The message of a server error arrives as the server wrote it.
    try {
        client.ReverseString(QStringLiteral("STK-9"));
        QFAIL("the server's error was not raised");
    } catch (const RemoteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stok bulunamadı: STK-9"));
    }
    // After all that, the connection still works.
    QCOMPARE(client.EchoString(QStringLiteral("hâlâ")), QStringLiteral("hâlâ"));
}

void TestRemoteCalls::serverSurvivesBadClients()
{
    const int port = m_server->port();
    // The header block has no terminating blank line, so sending it alone leaves the request
    // unfinished.
    const std::string head = "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\n"
                             "Host: 127.0.0.1\r\nContent-Type: application/json\r\n";
    // Two rounds of seven broken requests, each dropped right after sending. They are a truncated
    // body, headers only, garbage, a negative length, an oversized length, a bad chunk, and 20000
    // bytes with no line end.
    for (int i = 0; i < 2; ++i) {
        sendAndDrop(port, head + "Content-Length: 100000\r\n\r\n{\"_parameters\":[\"ya");
        sendAndDrop(port, head);
        sendAndDrop(port, "GARBAGE \x01\x02\x03\r\n\r\n");
        sendAndDrop(port, head + "Content-Length: -5\r\n\r\n");
        sendAndDrop(port, head + "Content-Length: 99999999999999999999\r\n\r\n");
        sendAndDrop(port, head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n");
        sendAndDrop(port, std::string(20000, 'A'));
    }
    // Invalid UTF-8 in a string parameter is answered, not fatal.
    httplib::Client http("127.0.0.1", port);
    // The bytes 0xFF and 0xFE never occur in valid UTF-8.
    const auto res = http.Post("/datasnap/rest/TServerMethods1/EchoString",
                               std::string("{\"_parameters\":[\"\xff\xfe\"]}"), "application/json");
    QVERIFY(res);
    QCOMPARE(res->status, 400); // a body that is not UTF-8 is malformed

    TServerMethods1Client client(*m_connection);
    // The shared connection still gets an answer after all the broken requests.
    QCOMPARE(client.EchoString(QStringLiteral("ayakta")), QStringLiteral("ayakta"));
}

void TestRemoteCalls::serverGoneMidSession()
{
    TestServer other(testHandlers, quietOptions());
    auto c = other.connection();
    c->open();
    TServerMethods1Client client(*c);
    QCOMPARE(client.EchoString(QStringLiteral("bir")), QStringLiteral("bir"));
    // Once the server is stopped, the next call fails in transport rather than with an HTTP
    // status.
    other.stop();
    try {
        client.EchoString(QStringLiteral("iki"));
        QFAIL("a call to a stopped server succeeded");
    } catch (const RemoteError &e) {
        QCOMPARE(e.className(), QStringLiteral("ETransportError"));
    }
}

void TestRemoteCalls::endpointRefusesTakenPort()
{
    MethodRegistry registry;
    // A second endpoint with an empty registry, pointed at the shared server's database.
    HttpEndpoint second(m_server->databasePath().toStdString(), registry);
    // Starting on a port that is already taken fails and leaves the endpoint stopped. Port 0 then
    // picks a free port, and a second start while serving is refused. Calling stop() twice is
    // harmless.
    QVERIFY(!second.start("127.0.0.1", m_server->port()));
    QVERIFY(!second.isRunning());
    QVERIFY(second.start("127.0.0.1", 0));
    QVERIFY(second.port() > 0);
    QVERIFY(second.port() != m_server->port());
    QVERIFY(!second.start("127.0.0.1", 0)); // serves already
    second.stop();
    second.stop();
    QVERIFY(!second.isRunning());
}

void TestRemoteCalls::sunucuCagrisiLoadsTable()
{
    // The fake collects the messages that would be shown and the sleep time, so an empty message
    // list means nothing was reported.
    FakeSystemServices fake;
    LocalTable target;
    // The target starts with an ESKI column and one row. After loading, both are replaced by the
    // answer's five columns and five rows.
    target.defineFields({{"ESKI", FieldType::String, {}}});
    target.appendRow();
    int seenRows = -1;
    bool heldDuringStep = false;
    // The after-step sees the loaded rows while the table's controls are disabled, and they are
    // enabled again afterwards. TUTAR gets kParaBicimi as its display format, and the first field
    // gets none.
    const bool ok = SunucuCagrisi(
        *m_connection, 0, [](TServerMethods1Client &c) { return c.SepetVer(5); }, &target,
        [&](LocalTable &t) {
            seenRows = t.rowCount();
            heldDuringStep = t.controlsDisabled();
        });
    QVERIFY(ok);
    QCOMPARE(seenRows, 5);
    QVERIFY(heldDuringStep);
    QVERIFY(!target.controlsDisabled());
    QCOMPARE(target.rowCount(), 5);
    QCOMPARE(target.fieldCount(), 5);
    QCOMPARE(target.fieldIndex(QStringLiteral("ESKI")), -1);
    QCOMPARE(target.asString(4, 1), QStringLiteral("ŞANZIMAN YAĞI 4"));
    QCOMPARE(target.field(target.fieldIndex(QStringLiteral("TUTAR"))).displayFormat, kParaBicimi);
    QVERIFY(target.field(0).displayFormat.isEmpty());
    QVERIFY(fake.messages.isEmpty());
    // The template itself stays as it was: the call ran on a clone.
    QVERIFY(m_connection->isOpen());

    // A call without a table to load.
    QString echoed;
    // A call that returns nullptr has no table to load and still counts as success.
    QVERIFY(SunucuCagrisi(*m_connection, 0, [&](TServerMethods1Client &c) {
        echoed = c.EchoString(QStringLiteral("tek"));
        return nullptr;
    }));
    QCOMPARE(echoed, QStringLiteral("tek"));
}

void TestRemoteCalls::sunucuCagrisiFailures()
{
    FakeSystemServices fake;
    ClosedPort closed;
    auto unreachable = closed.connection();
    bool called = false;
    auto call = [&](TServerMethods1Client &c) {
        called = true;
        return c.SepetVer(1);
    };

    LocalTable target;
    // The call never runs and flag 0 reports no message. The fake's sleptMs shows 11 × 500 = 5500
    // ms of waiting that was recorded instead of really slept.
    QVERIFY(!SunucuCagrisi(*unreachable, 0, call, &target));
    QVERIFY(!called);
    QVERIFY(fake.messages.isEmpty());
    QCOMPARE(fake.sleptMs, qint64(11 * 500));

    // With flag 1 BaglantiAc's own message is the report, once.
    QVERIFY(!SunucuCagrisi(*unreachable, 1, call, &target, {}, false));
    QCOMPARE(fake.messageTexts(), QStringList{baglantiKurulamiyorMesaji()});
    QCOMPARE(fake.messages[0].kind, MessageKind::Error);

    // A server error: guarded it is the error result, unguarded it goes through.
    auto failing = [](TServerMethods1Client &c) -> LocalTable * {
        c.ReverseString(QStringLiteral("x"));
        return nullptr;
    };
    // Guarded by default, the server error becomes a false result. With false as the last
    // argument, the RemoteError propagates instead.
    QVERIFY(!SunucuCagrisi(*m_connection, 0, failing, &target));
    QVERIFY_THROWS_EXCEPTION(RemoteError,
                             SunucuCagrisi(*m_connection, 0, failing, &target, {}, false));
    // A failing after-step still resumes the table's refreshing.
    QVERIFY(!SunucuCagrisi(
        *m_connection, 0, [](TServerMethods1Client &c) { return c.SepetVer(2); }, &target,
        [](LocalTable &) { throw std::runtime_error("adım"); }));
    // The after-step threw, yet the table's controls were re-enabled.
    QVERIFY(!target.controlsDisabled());
    // Still only the message from the flag-1 call, so the flag-0 failures since then added none.
    QCOMPARE(fake.messages.size(), 1);
}

void TestRemoteCalls::sekmeYukle()
{
    FakeSystemServices fake;
    QObject context;
    LocalTable table;
    ClosedPort closed;
    auto unreachable = closed.connection();

    struct Case
    {
        const Connection *connection;
        bool throws;
        bool expectFailure;
    };
    // The cases are a reachable server that should succeed, a closed port, and a task that throws.
    // The last two both expect failure and the connection message.
    const Case cases[] = {{m_connection.get(), false, false},
                          {unreachable.get(), false, true},
                          {m_connection.get(), true, true}};
    for (const Case &c : cases) {
        fake.messages.clear();
        QStringList steps;
        bool done = false;
        bool failed = false;
        // The first step runs at once, as the immediate "once" check shows. The task's outcome is
        // delivered later, and QTRY_VERIFY spins the event loop until the finishing step has set
        // done.
        SekmeYukle(
            &context, [&] { steps << "once"; },
            [&, c] {
                if (c.throws)
                    throw std::runtime_error("görev");
                return SunucuCagrisi(
                    *c.connection, 0, [](TServerMethods1Client &cl) { return cl.SepetVer(3); },
                    &table);
            },
            [&](bool hata) {
                steps << "bitti";
                failed = hata;
                done = true;
                // The message comes after the tab's own finishing step.
                QVERIFY(fake.messages.isEmpty());
            });
        QCOMPARE(steps, QStringList{"once"});
        QTRY_VERIFY(done);
        QCOMPARE(steps, (QStringList{"once", "bitti"}));
        QCOMPARE(failed, c.expectFailure);
        QCOMPARE(fake.messageTexts(),
                 c.expectFailure ? QStringList{baglantiKurulamiyorMesaji()} : QStringList());
        // Only the successful case loads the three rows into the table.
        if (!c.expectFailure)
            QCOMPARE(table.rowCount(), 3);
    }
}

QTEST_GUILESS_MAIN(TestRemoteCalls)
#include "tst_remotecalls.moc"
