// Decoding a result table of 10,000 rows x 32 columns into a LocalTable, against what simdjson
// alone needs to parse the same bytes. The target is a ratio of at most 2.5.
#include "platform/rpc/resulttable.h"
#include "platform/table/localtable.h"
#include "wire/tablewriter.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <string>

using namespace kervo;
using wire::ColumnType;

namespace {

constexpr int kRows = 10000;

// A stock-list-like table: 8 int32, 2 int64, 10 double, 2 boolean, 8 string, 2 datetime.
std::string makeTable()
{
    // 32 columns. The counter c keeps running across the groups, so the names go I0 to I9, D10 to
    // D19, B20 and B21, S22 to S29, then T30 and T31.
    wire::TableWriter w;
    const ColumnType layout[] = {ColumnType::Int32, ColumnType::Int32, ColumnType::Int32,
                                 ColumnType::Int32, ColumnType::Int32, ColumnType::Int32,
                                 ColumnType::Int32, ColumnType::Int32, ColumnType::Int64,
                                 ColumnType::Int64};
    int c = 0;
    for (ColumnType t : layout)
        w.addColumn("I" + std::to_string(c++), t);
    for (int i = 0; i < 10; ++i)
        w.addColumn("D" + std::to_string(c++), ColumnType::Double);
    for (int i = 0; i < 2; ++i)
        w.addColumn("B" + std::to_string(c++), ColumnType::Boolean);
    for (int i = 0; i < 8; ++i)
        w.addColumn("S" + std::to_string(c++), ColumnType::String);
    for (int i = 0; i < 2; ++i)
        w.addColumn("T" + std::to_string(c++), ColumnType::DateTime);

    // Each row fills the columns in the order they were added.
    for (int r = 0; r < kRows; ++r) {
        w.beginRow();
        for (int i = 0; i < 8; ++i)
            w.addInt(r * 31 + i);
        // 5000000000 + r is beyond the 32-bit range, so the first int64 column cannot fit an
        // int32.
        w.addInt(5000000000LL + r);
        w.addInt(r);
        // Double values repeat every 997 rows and differ by 0.01 between columns.
        for (int i = 0; i < 10; ++i)
            w.addDouble((r % 997) * 1.37 + i * 0.01);
        w.addBool(r % 2 == 0);
        w.addBool(r % 3 == 0);
        w.addString("FREN BALATASI ÖN TK-" + std::to_string(r));
        w.addString("BOSCH");
        w.addString("0986494" + std::to_string(r % 1000));
        // Every tenth row has a null in the fourth string column, so the decoding of nulls is part
        // of the measure.
        if (r % 10 == 0)
            w.addNull();
        else
            w.addString("Özel kod");
        w.addString("ADET");
        w.addString("FİLTRE GRUBU");
        w.addString("OEM " + std::to_string(r * 7));
        // Non-ASCII letters and escaped quotes make the string decoding do unescaping and UTF-8
        // work.
        w.addString("Açıklama metni, \"tırnaklı\" ve uzunca bir satır");
        w.addDateTime("2026-03-15T10:20:30");
        // A date with no time sits beside a full date and time.
        w.addDateTime("2025-12-01");
        w.endRow();
    }
    std::string json = w.finish();
    // Grows the capacity by simdjson's padding without changing the size, since simdjson reads
    // past the end of the text.
    json.reserve(json.size() + simdjson::SIMDJSON_PADDING);
    return json;
}

// Builds the table once; later calls return the same text.
const std::string &tableText()
{
    static std::string text = makeTable();
    return text;
}

void BM_SimdjsonParseOnly(benchmark::State &state)
{
    std::string json = tableText();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // The false argument tells simdjson not to copy the input into a padded buffer of its own.
        // A nonzero error from get() skips the benchmark.
        if (parser.parse(json.data(), json.size(), false).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    // Feeds the byte count to the framework so that it reports throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_SimdjsonParseOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeIntoLocalTable(benchmark::State &state)
{
    std::string json = tableText();
    for (auto _ : state) {
        // A new table each iteration, so every decode starts from an empty LocalTable.
        LocalTable table;
        decodeResultTable(json, table);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_DecodeIntoLocalTable)->Unit(benchmark::kMillisecond);

// Both in one loop, so that the ratio compares like with like (same heat, same moment).
void BM_DecodeToParseRatio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    std::string json = tableText();
    simdjson::dom::parser parser;
    double parseSeconds = 0, decodeSeconds = 0;
    for (auto _ : state) {
        // Both steps are timed by hand within one iteration and summed separately.
        const auto t0 = Clock::now();
        simdjson::dom::element root;
        if (parser.parse(json.data(), json.size(), false).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        const auto t1 = Clock::now();
        LocalTable table;
        decodeResultTable(json, table);
        benchmark::DoNotOptimize(table.rowCount());
        const auto t2 = Clock::now();
        parseSeconds += std::chrono::duration<double>(t1 - t0).count();
        decodeSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["parse_ms"] = parseSeconds * 1000 / double(state.iterations());
    state.counters["decode_ms"] = decodeSeconds * 1000 / double(state.iterations());
    // The ratio of total decode time to total parse time. For example, parse 4 ms and decode 9 ms
    // give 2.25, under the 2.5 target.
    state.counters["ratio"] = decodeSeconds / parseSeconds;
    state.counters["MB"] = double(json.size()) / 1e6;
}
BENCHMARK(BM_DecodeToParseRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
