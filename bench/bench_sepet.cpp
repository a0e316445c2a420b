// The basket's costs: loading a basket of N lines with every column (server query, JSON, client
// decode), placing an order of 10 selected lines, and the client's totals over a large basket.
#include "testserver.h"

#include "basket/sepettoplam.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "wire/sonucbilgisi.h"

#include <benchmark/benchmark.h>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// A function-local static, so the demo server is built once, on the first call, and shared by
// every benchmark in this file.
TestServer &server()
{
    static TestServer s(TestServer::Handlers{}, [] {
        TestServer::Options o;
        o.demoData = true;
        o.logging = false;
        return o;
    }());
    return s;
}

// Replaces the customer's basket with satir lines, each copied from one stock item. Every line is
// selected (SEC = 1), with quantity 2 at 10, discount 2 and net 18. A stock number that does not
// exist inserts no row.
void sepetiDoldur(Database &db, int carino, int satir)
{
    Statement del = db.prepare("DELETE FROM sepet WHERE CARINO = ?");
    del.bind(1, carino);
    del.run();
    Statement st = db.prepare(
        "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
        " INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, SEC, VERENIDNO, TARIH)"
        " SELECT ?, STOKNO, BARKOD, ADI, 2, 10, 20, 2, 9, 18, 1, 1, '2022-11-30T10:00:00'"
        " FROM stok WHERE STOKNO = ?");
    for (int i = 0; i < satir; ++i) {
        // The prepared insert must be reset before it is bound and run again.
        st.reset();
        // Stock numbers cycle 1 to 300, so larger baskets repeat items: i = 300 uses stock number
        // 1 again.
        st.bind(1, carino).bind(2, 1 + i % 300);
        st.run();
    }
}

void BM_SepetVer(benchmark::State &state)
{
    const int satir = int(state.range(0));
    // The basket is filled once, outside the loop, so only SepetVer's query, JSON and decoding are
    // timed.
    sepetiDoldur(server().database(), 1, satir);
    std::unique_ptr<Connection> c = server().connection();
    c->open();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    for (auto _ : state) {
        const LocalTable *t = client.SepetVer(1);
        benchmark::DoNotOptimize(t->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * satir);
}
BENCHMARK(BM_SepetVer)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SiparisKaydet10Satir(benchmark::State &state)
{
    std::unique_ptr<Connection> c = server().connection();
    c->open();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    for (auto _ : state) {
        // Refilling the basket and building the session info are excluded from the timing, so
        // every order starts from a fresh 10-line basket.
        state.PauseTiming();
        sepetiDoldur(server().database(), 1, 10);
        auto b = std::make_unique<TSonucBilgisi>();
        b->SetSirano(1);
        b->SetSIFRE(QStringLiteral("1234"));
        b->SetCARINO(1);
        state.ResumeTiming();
        if (!client.SiparisKaydet(std::move(b), 1, 2, 1, QStringLiteral("m"), 1, 1))
            state.SkipWithError("order refused");
    }
}
BENCHMARK(BM_SiparisKaydet10Satir)->Unit(benchmark::kMicrosecond);

void BM_SepetToplami(benchmark::State &state)
{
    LocalTable t;
    t.defineFields({{QStringLiteral("SEC"), FieldType::Int32},
                    {QStringLiteral("TUTAR"), FieldType::Double},
                    {QStringLiteral("INDIRIMTUTAR"), FieldType::Double}});
    // Every fourth row, starting with row 0, is unselected: 2,500 of 10,000 rows.
    for (int i = 0; i < state.range(0); ++i) {
        const int r = t.appendRow();
        t.setValue(r, 0, i % 4 == 0 ? 0 : 1);
        t.setValue(r, 1, 10.004 + i);
        t.setValue(r, 2, 1.25);
    }
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    for (auto _ : state)
        benchmark::DoNotOptimize(SepetToplamiHesapla(t, tr).genel);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SepetToplami)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
