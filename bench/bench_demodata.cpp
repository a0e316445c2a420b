// Loading the full demo data (50,000 stock items, 300 pictures, 150 customers) into a new
// database, as `kervo-appserver init --demo` does; reports the file size as a counter. Target: a
// few seconds. Also the cost of the stock search index on its own.
#include "demo/demodata.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kervo::appserver;

namespace {

void BM_FullDemoData(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    double bytes = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("demo%1.sqlite").arg(++run));
        {
            Database db(path.toStdString());
            loadDemoData(db);
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        state.PauseTiming();
        bytes = double(QFileInfo(path).size());
        state.ResumeTiming();
    }
    state.counters["database_MB"] = bytes / 1e6;
}
BENCHMARK(BM_FullDemoData)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RebuildStockSearchIndex(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("index.sqlite")).toStdString());
    DemoOptions o;
    o.pictures = 0;
    o.customers = 6;
    loadDemoData(db, o);
    for (auto _ : state)
        db.exec("INSERT INTO stok_ara(stok_ara) VALUES ('rebuild')");
}
BENCHMARK(BM_RebuildStockSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // image plugins for the pictures
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
