// Small remote calls on one open keep-alive connection over loopback: what one call costs end
// to end (client marshalling, HTTP, server dispatch with the caller's session token checked,
// answer). Target: well under 1 ms per call.
#include "methods/areas.h"
#include "testserver.h"

#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"

#include <benchmark/benchmark.h>

using namespace kervo;
using namespace kervo::appserver;

namespace {

const QString kUser = QStringLiteral("BENCH");

TestServer &server()
{
    static TestServer s(
        [](MethodRegistry &r) {
            registerSystemMethods(r); // EchoString, and the sign-in
            r.add("KayanYaziGetir", [](const CallArgs &, CallResult &res, Database &) {
                res.value = "Merhaba ğüşıöç";
            });
            r.add("SepetVer", [](const CallArgs &a, CallResult &res, Database &) {
                TableWriter &w = res.table.emplace();
                w.addColumn("SIRANO", ColumnType::Int32);
                w.addColumn("STOKADI", ColumnType::String);
                w.addColumn("TUTAR", ColumnType::Double);
                for (int i = 0; i < a.int32("carino"); ++i) {
                    w.beginRow();
                    w.addInt(i);
                    w.addString("ŞANZIMAN YAĞI");
                    w.addDouble(i * 1.5);
                    w.endRow();
                }
            });
            // The number sent is a row count here, not a customer.
            r.setAccess("SepetVer", AccessRule{});
        },
        [] {
            TestServer::Options o;
            o.registerAll = false;
            o.logging = false;
            return o;
        }());
    static const bool withAccount = [] {
        s.addAccount(kUser);
        return true;
    }();
    (void)withAccount;
    return s;
}

// An open connection to the server, signed in.
std::unique_ptr<Connection> signedIn()
{
    auto connection = server().connection();
    connection->open();
    TestServer::signIn(*connection, kUser);
    return connection;
}

void BM_EchoStringKeepAlive(benchmark::State &state)
{
    auto connection = signedIn();
    TServerMethods1Client client(*connection);
    const QString text = QStringLiteral("Merhaba ğüşıöç");
    for (auto _ : state) {
        const QString answer = client.EchoString(text);
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_EchoStringKeepAlive)->Unit(benchmark::kMicrosecond);

// The same small call on a method that is no open one.
void BM_SmallCallKeepAlive(benchmark::State &state)
{
    auto connection = signedIn();
    TServerMethods1Client client(*connection);
    for (auto _ : state) {
        const QString answer = client.KayanYaziGetir();
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SmallCallKeepAlive)->Unit(benchmark::kMicrosecond);

// The call pattern of the screens: clone, open (a fresh TCP connection), client, call, close.
void BM_EchoStringFreshConnection(benchmark::State &state)
{
    auto templateConnection = signedIn();
    templateConnection->close();
    const QString text = QStringLiteral("Merhaba");
    for (auto _ : state) {
        auto clone = templateConnection->cloneConnection();
        clone->open();
        TServerMethods1Client client(*clone);
        benchmark::DoNotOptimize(client.EchoString(text));
        clone->close();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_EchoStringFreshConnection)->Unit(benchmark::kMicrosecond);

void BM_TableCall(benchmark::State &state)
{
    auto connection = signedIn();
    TServerMethods1Client client(*connection);
    for (auto _ : state)
        benchmark::DoNotOptimize(client.SepetVer(int(state.range(0)))->rowCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TableCall)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
