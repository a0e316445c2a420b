// Stock search speed. Server side: the search over 50,000 items (trigram index lookup, the
// customer's prices, the result table's text) for three-letter texts, and the same call end to
// end over loopback HTTP. Client side: from Enter in the search box to a filled and painted grid
// for a result of 10,000 rows. Targets: under 50 ms for a three-letter search on the server,
// under 150 ms from Enter to the filled grid.
//
// --screenshot-list=<png> and --screenshot-dialog=<png> save pictures of the stock list after a
// search and of the add-to-basket dialog with an item's picture (demo data, 2,000 items).
#include "testserver.h"

#include "app/form1.h"
#include "calls/methodregistry.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/urunsecimi.h"
#include "demo/demodata.h"
#include "methods/area_catalogue.h"
#include "methods/stocksearchcache.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using namespace kervo;
using namespace kervo::appserver;

namespace {

TestServer &demoServer(int items)
{
    static std::map<int, std::unique_ptr<TestServer>> servers;
    auto &s = servers[items];
    if (!s) {
        TestServer::Options o;
        o.demoData = true;
        o.logging = false;
        o.demo.stockItems = items;
        o.demo.pictures = std::min(300, items / 10);
        o.demo.originalPrices = 1000;
        s = std::make_unique<TestServer>(TestServer::Handlers(), o);
    }
    return *s;
}

void pointAt(Connection &c, const TestServer &s)
{
    c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c.setParam(QStringLiteral("Port"), QString::number(s.port()));
}

// The search as the method runs it: index lookup, prices, the table's JSON text; a search asked
// again for the same price group is answered from the kept rows while the stock stays the same
// (stocksearchcache.h). fresh: nothing kept, every search made from the stock.
void serverSearch(benchmark::State &state, const QString &text, int items = 50000,
                  bool fresh = false)
{
    Database db(demoServer(items).databasePath().toStdString());
    int rows = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        if (fresh)
            StockSearchCache::instance().clear();
        TableWriter w;
        rows = writeStockSearch(w, db, text, 10, false, true);
        std::string json = w.finish();
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.counters["rows"] = rows;
    state.counters["bytes"] = double(bytes);
}

// The same through the protocol: session check, search, HTTP, the client's table decoding.
void remoteSearch(benchmark::State &state, const QString &text, int items = 50000)
{
    TestServer &s = demoServer(items);
    std::unique_ptr<Connection> c = s.connection();
    c->open();
    std::unique_ptr<TSonucBilgisi> bilgi = TestServer::signIn(*c, QStringLiteral("BAYI"));
    TServerMethods1Client client(*c);
    int rows = 0;
    for (auto _ : state) {
        auto copy = std::make_unique<TSonucBilgisi>();
        copy->Kopyala(*bilgi);
        LocalTable *t = client.StokAraKervo(text, std::move(copy));
        rows = t->rowCount();
    }
    state.counters["rows"] = rows;
}

// A logged-in main window pointed at a demo server, shown offscreen.
struct Pencere
{
    FakeSystemServices fake;
    TForm1 form;
    explicit Pencere(TestServer &s, const QString &user = QStringLiteral("BAYI"))
    {
        pointAt(form.bagc(), s);
        form.sbilgi().Kopyala(*TestServer::signIn(form.bagc(), user));
        form.SutunlariUyarla();
        form.BilgileriYaz();
        form.resize(1366, 768);
        form.show();
        QCoreApplication::processEvents();
    }
    // Enter in the search box, then until the search's end step has run.
    int ara(const QString &text)
    {
        QEventLoop loop;
        QObject::connect(form.stokAramasi(), &StokAramasi::aramaBitti, &loop, &QEventLoop::quit);
        form.araedit()->setText(text);
        form.Ara();
        loop.exec();
        return form.stokAramasi()->stok()->rowCount();
    }
};

void BM_ClientEnterToFilledGrid(benchmark::State &state)
{
    TestServer &s = demoServer(10000);
    Pencere p(s);
    QTableView *view = p.form.stokAramasi()->grid()->view();
    // Each search opens a new connection, which one of the server's worker threads takes up;
    // the first search on a worker also opens its database connection. Measured is the steady
    // state, with every worker's database open.
    for (int i = 0; i < 24; ++i)
        p.ara(QStringLiteral("KRV"));
    int rows = 0;
    for (auto _ : state) {
        rows = p.ara(QStringLiteral("KRV")); // every code starts with KRV: all 10,000 items
        view->viewport()->repaint();
    }
    state.counters["rows"] = rows;
}

int screenshotList(const QString &path)
{
    TestServer &s = demoServer(2000);
    Pencere p(s);
    p.ara(QStringLiteral("FREN BALATA"));
    p.form.stokAramasi()->grid()->setFocusedRow(2);
    p.form.stokAramasi()->grid()->view()->setFocus();
    QCoreApplication::processEvents();
    return p.form.grab().save(path) ? 0 : 1;
}

int screenshotDialog(const QString &path)
{
    TestServer &s = demoServer(2000);
    Pencere p(s);
    // An item with a picture, in no basket of the dealer.
    Database db(s.databasePath().toStdString());
    Statement st = db.prepare("SELECT s.BARKOD FROM stok s JOIN stok_resim r ON r.STOKNO = s.STOKNO"
                              " WHERE s.KAMPANYALI = 0 AND s.INDIRIM > 0 AND NOT EXISTS"
                              " (SELECT 1 FROM sepet b WHERE b.CARINO = 1 AND b.STOKNO = s.STOKNO)"
                              " ORDER BY s.STOKNO LIMIT 1 OFFSET 3");
    if (!st.step() || p.ara(st.qstring(0)) != 1)
        return 1;
    bool saved = false;
    p.form.urunSecimi()->setDiyalogGosterici([&](Tstokayarinti &d) {
        d.show();
        QCoreApplication::processEvents();
        d.adet()->setValue(2);
        QCoreApplication::processEvents();
        saved = d.grab().save(path);
        return int(QDialog::Rejected);
    });
    p.form.stokAramasi()->grid()->setFocusedRow(0);
    p.form.urunSecimi()->StokSec(*p.form.stokAramasi()->grid(), UrunSecimi::Liste::Stok);
    return saved ? 0 : 1;
}

} // namespace

BENCHMARK(BM_ClientEnterToFilledGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot-list=", 18) == 0)
            return screenshotList(QString::fromLocal8Bit(argv[i] + 18));
        if (std::strncmp(argv[i], "--screenshot-dialog=", 20) == 0)
            return screenshotDialog(QString::fromLocal8Bit(argv[i] + 20));
    }
    // Three-letter texts of the catalogue's vocabulary, a two-letter one (no index: a scan), two
    // words, and the worst case: a text every item contains.
    for (const char *text : {"FRE", "BAL", "AMO", "DIS", "RUL", "FB", "FREN BALATA", "KRV"}) {
        const QString t = QString::fromUtf8(text);
        benchmark::RegisterBenchmark((std::string("ServerSearch/") + text).c_str(),
                                     [t](benchmark::State &s) { serverSearch(s, t); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ServerSearchFresh/") + text).c_str(),
                                     [t](benchmark::State &s) { serverSearch(s, t, 50000, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("RemoteSearch/") + text).c_str(),
                                     [t](benchmark::State &s) { remoteSearch(s, t); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The parts of the client's 10,000-row search: the server's work, and the call with the
    // client's decoding.
    benchmark::RegisterBenchmark("ServerSearch10k/KRV", [](benchmark::State &s) {
        serverSearch(s, QStringLiteral("KRV"), 10000);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "RemoteSearch10k/KRV",
        [](benchmark::State &s) { remoteSearch(s, QStringLiteral("KRV"), 10000); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
