// The server on SQLite and on PostgreSQL side by side, in one run, on the same demo data (50,000
// items unless KERVO_BENCH_ITEMS says otherwise): the stock search as the method runs it (index
// lookup, prices, the table's text) for three-letter and longer texts, placing an order of 10
// basket lines over HTTP, a small call with the session checked (one client), and calls per
// second of 8 clients against one instance and against two instances on the one database.
// Targets: the three-letter search on PostgreSQL within 2x of SQLite; two instances serving more
// calls per second than one.
//
// PostgreSQL: the server KERVO_TEST_POSTGRES names (postgresql://user@host:port/db; a database
// of the run's own is made there and dropped). Without it only the SQLite rows run.
#include "testserver.h"

#include "methods/area_catalogue.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "wire/sonucbilgisi.h"
#include "wire/tablewriter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace kervo;
using namespace kervo::appserver;

namespace {

using Backend = TestServer::Options::Backend;

const char *name(Backend b)
{
    return b == Backend::Postgres ? "postgres" : "sqlite";
}

int itemCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KERVO_BENCH_ITEMS", &ok);
    return ok && n > 0 ? n : 50000;
}

TestServer &server(Backend backend)
{
    static std::map<Backend, std::unique_ptr<TestServer>> servers;
    auto &s = servers[backend];
    if (!s) {
        TestServer::Options o;
        o.demoData = true;
        o.logging = false;
        o.backend = backend;
        o.demo.stockItems = itemCount();
        o.demo.pictures = 50;
        o.demo.originalPrices = 1000;
        s = std::make_unique<TestServer>(TestServer::Handlers(), o);
        s->addInstance();
    }
    return *s;
}

std::unique_ptr<TSonucBilgisi> bayiKaydi()
{
    auto b = std::make_unique<TSonucBilgisi>();
    b->SetSirano(1);
    b->SetSIFRE(QStringLiteral("1234"));
    b->SetCARINO(1);
    return b;
}

void StockSearch(benchmark::State &state, Backend backend, const QString &text)
{
    Database db(server(backend).databasePath().toStdString());
    int rows = 0;
    for (auto _ : state) {
        wire::TableWriter w;
        rows = writeStockSearch(w, db, text, 10, false, true);
        std::string json = w.finish();
        benchmark::DoNotOptimize(json);
    }
    state.counters["rows"] = rows;
}

void PlaceOrder(benchmark::State &state, Backend backend)
{
    TestServer &s = server(backend);
    std::unique_ptr<Connection> c = s.connection();
    c->open();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    Statement fill = s.database().prepare(
        "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
        " INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, SEC, VERENIDNO, TARIH)"
        " SELECT 1, STOKNO, BARKOD, ADI, 2, 10, 20, 2, 9, 18, 1, 1, '2026-12-12T10:00:00'"
        " FROM stok WHERE STOKNO <= 10");
    for (auto _ : state) {
        state.PauseTiming();
        s.database().exec("DELETE FROM sepet WHERE CARINO = 1");
        fill.reset();
        fill.run();
        state.ResumeTiming();
        if (!client.SiparisKaydet(bayiKaydi(), 1, 2, 1, QStringLiteral("m"), 1, 1))
            state.SkipWithError("order refused");
    }
}

// A small call that reads the database: the caller's session, then its customer's basket
// (emptied by the orders before).
void SmallCall(benchmark::State &state, Backend backend)
{
    TestServer &s = server(backend);
    std::unique_ptr<Connection> c = s.connection();
    c->open();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    for (auto _ : state)
        benchmark::DoNotOptimize(client.SepetVer(1)->rowCount());
    state.SetItemsProcessed(state.iterations());
}

// Each benchmark thread is one client with a keep-alive connection of its own, to instance
// (thread % instances).
void CallsPerSecond(benchmark::State &state, Backend backend)
{
    const int instances = int(state.range(0));
    TestServer &s = server(backend);
    std::unique_ptr<Connection> c = s.connection(state.thread_index() % instances);
    c->open();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    for (auto _ : state)
        benchmark::DoNotOptimize(client.SepetVer(1)->rowCount());
    state.SetItemsProcessed(state.iterations());
}

void registerAll(Backend b)
{
    const std::string n = name(b);
    for (const char *text : {"FRE", "BAL", "KIT", "FREN BALATA", "DISK ON"})
        benchmark::RegisterBenchmark(("StockSearch/" + n + "/" + text).c_str(), StockSearch, b,
                                     QString::fromLatin1(text))
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PlaceOrder10Lines/" + n).c_str(), PlaceOrder, b)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("SmallCall/" + n).c_str(), SmallCall, b)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("CallsPerSecond8Clients/" + n).c_str(), CallsPerSecond, b)
        ->ArgName("instances")
        ->Arg(1)
        ->Arg(2)
        ->Threads(8)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The servers are made before any benchmark runs (the calls per second run on 8 threads).
    server(Backend::Sqlite);
    registerAll(Backend::Sqlite);
    if (!TestServer::postgresServer().isEmpty()) {
        server(Backend::Postgres);
        registerAll(Backend::Postgres);
    } else
        std::fprintf(stderr, "KERVO_TEST_POSTGRES yok: yalnızca SQLite ölçülüyor\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
