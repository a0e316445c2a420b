// The quick-order check on the full demo data (50,000 items): a list of 200 lines checked in one
// call over loopback HTTP, as the "Hızlı Sipariş" window sends it, with the client's decoding of
// the answer. Three lists: barcodes only (the index of our own codes), OE numbers written as
// the maker prints them (the OE index), and a mixed list with maker's codes and unknown codes
// (one pass over the stock for the codes no index serves). Target: under 300 ms for 200 lines.
#include "testserver.h"

#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kervo;
using appserver::Statement;

namespace {

TestServer &demoServer()
{
    static std::unique_ptr<TestServer> s;
    if (!s) {
        TestServer::Options o;
        o.demoData = true;
        o.logging = false;
        o.demo.stockItems = 50000;
        o.demo.pictures = 10;
        o.demo.originalPrices = 100;
        s = std::make_unique<TestServer>(TestServer::Handlers(), o);
    }
    return *s;
}

enum class Liste { Barkod, Oe, Karisik };

QString liste(Liste tur)
{
    appserver::Database &db = demoServer().database();
    QStringList out;
    Statement st = db.prepare(tur == Liste::Oe ? "SELECT OENO FROM stok_oe WHERE STOKNO % 250 = 7"
                                                 " ORDER BY STOKNO LIMIT 200"
                                               : "SELECT BARKOD, URETICIKODU FROM stok"
                                                 " WHERE STOKNO % 250 = 7 ORDER BY STOKNO");
    int i = 0;
    while (st.step() && out.size() < 200) {
        QString kod = st.qstring(0);
        if (tur == Liste::Karisik && i % 4 == 1)
            kod = st.qstring(1).toLower();
        else if (tur == Liste::Karisik && i % 4 == 3)
            kod = QStringLiteral("YOK-%1").arg(i);
        out << kod + u'\t' + QString::number(1 + i % 5);
        ++i;
    }
    return out.join(u'\n');
}

void check(benchmark::State &state, Liste tur)
{
    TestServer &s = demoServer();
    const QString lines = liste(tur);
    std::unique_ptr<Connection> c = s.connection();
    c->open();
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    int rows = 0;
    for (auto _ : state) {
        const LocalTable *t = client.HizliSiparisKontrol(1, lines); // the client's own
        rows = t->rowCount();
    }
    state.counters["lines"] = double(lines.count(u'\n') + 1);
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("QuickOrderCheck200/barcodes",
                                 [](benchmark::State &s) { check(s, Liste::Barkod); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("QuickOrderCheck200/oe-numbers",
                                 [](benchmark::State &s) { check(s, Liste::Oe); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("QuickOrderCheck200/mixed",
                                 [](benchmark::State &s) { check(s, Liste::Karisik); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
