// The ERP's stock file imported as "kervo-appserver import stock" imports it, on SQLite and on
// PostgreSQL: 50,000 rows into an empty table (the first night), the same file again (nothing
// changes), and a delta of 500 changed rows. Targets: 50,000 rows within 3 s on SQLite and 10 s
// on PostgreSQL, the delta under 1 s.
//
// PostgreSQL: the server KERVO_TEST_POSTGRES names (a database of the run's own is made there
// and dropped). Without it only the SQLite rows run.
#include "testserver.h"

#include "erp/importer.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kervo;
using namespace kervo::appserver;

namespace {

constexpr int kRows = 50000;

// A stock file as an ERP writes it: ';', decimal commas, Turkish names; every step-th row's price
// and quantity changed by change.
QString stockFile(const QString &path, int step, int change)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("KOD;BARKOD;ADI;DIGERADI;MARKA;MODEL;ANAGRUP;OEMNO;OEM1;KDV;KUR;LISTEFIYATI;MALIYET;"
            "INDIRIM;KALAN;AKTIF\n");
    for (int i = 1; i <= kRows; i += step) {
        const QString row =
            QStringLiteral("KRV.%1.%2;869%3;DEBRİYAJ SETİ %4 ŞANZIMAN;CLUTCH KIT %4;MARKA%5;"
                           "DOBLO %6;GRUP %1;55.%4.1;77-%4;20;TL;%7,%8;%9,50;%10;%11;1\n")
                .arg(i % 30, 2, 10, QChar(u'0'))
                .arg(i, 6, 10, QChar(u'0'))
                .arg(i, 10, 10, QChar(u'0'))
                .arg(i)
                .arg(i % 40)
                .arg(i % 300)
                .arg(i % 1000 + change)
                .arg(i % 100, 2, 10, QChar(u'0'))
                .arg(i % 700)
                .arg(i % 40)
                .arg(i % 17 + change);
        f.write(row.toUtf8());
    }
    return path;
}

struct Setup
{
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<Database> db;
    QString full, delta, delta2;
};

std::unique_ptr<Setup> setUp(bool postgres)
{
    auto s = std::make_unique<Setup>();
    s->database = std::make_unique<TestDatabase>(s->dir.filePath(QStringLiteral("kervo.db")));
    s->db = std::make_unique<Database>(s->database->location());
    createSchema(*s->db);
    s->full = stockFile(s->dir.filePath(QStringLiteral("stok.csv")), 1, 0);
    s->delta = stockFile(s->dir.filePath(QStringLiteral("stok-delta.csv")), 100, 1);
    s->delta2 = stockFile(s->dir.filePath(QStringLiteral("stok-delta2.csv")), 100, 2);
    return s;
}

erp::ImportReport run(Setup &s, const QString &file)
{
    erp::ImportOptions o;
    o.kind = QStringLiteral("stock");
    o.file = file;
    return erp::importFile(*s.db, o);
}

void importStock(benchmark::State &state, bool postgres)
{
    // TestDatabase follows KERVO_TEST_POSTGRES: the SQLite rows run without it.
    if (postgres == TestServer::postgresServer().isEmpty()) {
        state.SkipWithError(postgres ? "KERVO_TEST_POSTGRES is not set"
                                     : "run without KERVO_TEST_POSTGRES for SQLite");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto s = setUp(postgres);
        state.ResumeTiming();
        const erp::ImportReport first = run(*s, s->full);
        state.PauseTiming();
        if (first.added != kRows)
            state.SkipWithError("not every row went in");
        s.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void reimportAndDelta(benchmark::State &state, bool postgres, bool delta)
{
    if (postgres == TestServer::postgresServer().isEmpty()) {
        state.SkipWithError(postgres ? "KERVO_TEST_POSTGRES is not set"
                                     : "run without KERVO_TEST_POSTGRES for SQLite");
        return;
    }
    auto s = setUp(postgres);
    run(*s, s->full);
    int flip = 0;
    for (auto _ : state) {
        // Two deltas in turn, so that every run changes 500 rows.
        const erp::ImportReport r = run(*s, delta ? (flip++ % 2 ? s->delta2 : s->delta) : s->full);
        if (delta && r.changed != 500)
            state.SkipWithError("the delta did not change 500 rows");
    }
}

} // namespace

BENCHMARK_CAPTURE(importStock, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importStock, postgres, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(reimportAndDelta, sqlite_same_file, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(reimportAndDelta, postgres_same_file, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(reimportAndDelta, sqlite_delta_500, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK_CAPTURE(reimportAndDelta, postgres_delta_500, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
