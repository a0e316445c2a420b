// Figures of the list grid on a large result: 100,000 rows x 30 columns filled, attached, sorted,
// filtered, summed in the footer and painted. Run with --screenshot=FILE to render a sample grid
// with every cell kind into an image instead.
#include "platform/grid/datagrid.h"
#include "platform/grid/gridcolumnmodel.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace kervo;

namespace {

// Every benchmark grid holds this many rows; the incremental search benchmark uses kRows - 1, row
// 99,999, as its target.
constexpr int kRows = 100000;
// Ten names, so each row's pick of next() % 10 puts each brand in roughly a tenth of the rows; the
// header filters on BOSCH and VALEO select such a subset.
const char *const kBrands[] = {"BOSCH",     "VALEO", "MAHLE", "SACHS", "FEBI",
                               "LEMFÖRDER", "ŞAHİN", "GATES", "NGK",   "DELPHI"};

// 30 columns: 12 texts, 10 money values, 5 integers, 3 dates.
QList<LocalTable::Field> fields()
{
    // Order sets the column indexes: T0..T11 are 0..11, M0..M9 are 12..21, N0..N4 are 22..26 and
    // D0..D2 are 27..29, so setValue(row, 12, ...) further down writes M0.
    QList<LocalTable::Field> f;
    for (int i = 0; i < 12; ++i)
        f << LocalTable::Field{QStringLiteral("T%1").arg(i), FieldType::String, {}};
    for (int i = 0; i < 10; ++i)
        f << LocalTable::Field{QStringLiteral("M%1").arg(i), FieldType::Double,
                               QStringLiteral("#,###,##0.00")};
    for (int i = 0; i < 5; ++i)
        f << LocalTable::Field{QStringLiteral("N%1").arg(i), FieldType::Int32, {}};
    for (int i = 0; i < 3; ++i)
        f << LocalTable::Field{QStringLiteral("D%1").arg(i), FieldType::DateTime, {}};
    return f;
}

void fill(LocalTable &t, int rows)
{
    t.defineFields(fields());
    t.reserveRows(rows);
    // A fixed seed gives the same 100,000 rows on every run and in every Grid. The step is a
    // 32-bit linear congruential generator, and the shift drops its low 8 bits, so each value lies
    // in 0..16,777,215.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    char text[64];
    // Base date 2024-01-01 00:00 in the table's naive milliseconds; dates are offset from it in
    // whole days.
    const qint64 day = LocalTable::naiveMsecs(QDate(2024, 1, 1), QTime(0, 0));
    for (int r = 0; r < rows; ++r) {
        t.beginRow();
        for (int c = 0; c < 12; ++c) {
            // Column 2 (T2) holds only the brand names, which the filter benchmarks rely on.
            if (c == 2) {
                t.appendText(kBrands[next() % 10]);
                continue;
            }
            // Column 1 gives a Turkish part name with six digits; any other column c gives "K"
            // plus c in two digits, a dash and seven digits, e.g. c = 3 gives "K03-0012345". The
            // 64-byte buffer holds either form, and snprintf's return value is the byte length of
            // the view.
            const int n =
                std::snprintf(text, sizeof text, c == 1 ? "PARÇA %06u ŞAFT KEÇESİ" : "K%02d-%07u",
                              c == 1 ? next() % 1000000 : c, next() % 10000000);
            t.appendText(std::string_view(text, size_t(n)));
        }
        // Money values 0.00..99,999.99 in steps of one hundredth.
        for (int c = 0; c < 10; ++c)
            t.appendDouble((next() % 10000000) / 100.0);
        for (int c = 0; c < 5; ++c)
            t.appendInt(next() % 1000);
        // Dates fall on midnights within 999 days after day (86,400,000 ms per day).
        for (int c = 0; c < 3; ++c)
            t.appendDateTime(day + qint64(next() % 1000) * 86400000);
        t.endRow();
    }
}

QList<GridColumn> columns()
{
    QList<GridColumn> cols;
    for (const LocalTable::Field &f : fields()) {
        GridColumn c{.field = f.name, .caption = f.name, .weight = 1};
        if (f.name == QLatin1String("T0"))
            c.footer = FooterKind::Count;
        if (f.name.startsWith(QLatin1Char('M'))) {
            c.kind = CellKind::Money;
            if (f.name < QLatin1String("M5"))
                c.footer = FooterKind::Sum;
        }
        cols << c;
    }
    return cols;
}

// Members are built in declaration order and destroyed in reverse, so the grid goes before the
// table it was given with setTable, and the services exist before either.
struct Grid
{
    FakeSystemServices services;
    LocalTable table;
    DataGrid grid;
    // The table is filled before setTable and the grid is shown before events are processed, so
    // every benchmark starts on an attached, shown grid of the full 100,000 rows.
    Grid()
    {
        fill(table, kRows);
        grid.setColumns(columns());
        grid.setRowHeight(40);
        grid.setHeaderHeight(40);
        grid.setAlternatingRowColors(QColor(0xE0, 0xE8, 0xF1), QColor(0xED, 0xF5, 0xFF));
        grid.setTable(&table);
        grid.resize(1366, 768);
        grid.show();
        QCoreApplication::processEvents();
    }
};

void BM_FillTable(benchmark::State &state)
{
    for (auto _ : state) {
        LocalTable t;
        fill(t, kRows);
        benchmark::DoNotOptimize(t.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillTable)->Unit(benchmark::kMillisecond);

// Each iteration reloads the 100,000 rows already attached, which measures the grid's own load
// work without refilling the table.
void BM_AttachTable(benchmark::State &state)
{
    Grid g;
    for (auto _ : state) {
        g.grid.beginLoad();
        g.grid.endLoad();
        benchmark::DoNotOptimize(g.grid.shownRowCount());
    }
}
BENCHMARK(BM_AttachTable)->Unit(benchmark::kMillisecond);

// The direction flips each iteration, so no iteration asks for the order the grid already shows.
void BM_SortMoneyColumn(benchmark::State &state)
{
    Grid g;
    bool ascending = true;
    for (auto _ : state) {
        g.grid.sortBy(QStringLiteral("M3"), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortMoneyColumn)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State &state)
{
    Grid g;
    bool ascending = true;
    for (auto _ : state) {
        g.grid.sortBy(QStringLiteral("T1"), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortTextColumn)->Unit(benchmark::kMillisecond);

// The first sort of a text column after its data changed: every row is collated once.
void BM_SortTextColumnAfterChange(benchmark::State &state)
{
    Grid g;
    bool ascending = true;
    for (auto _ : state) {
        // Row 0's T1 switches between "A" and "Z", so the column's data differs before every sort.
        g.table.setValue(0, 1, ascending ? QStringLiteral("A") : QStringLiteral("Z"));
        g.grid.sortBy(QStringLiteral("T1"), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortTextColumnAfterChange)->Unit(benchmark::kMillisecond);

// The filter is cleared in the same iteration, so each filter starts again from all rows.
void BM_HeaderFilter(benchmark::State &state)
{
    Grid g;
    for (auto _ : state) {
        g.grid.setColumnFilter(QStringLiteral("T2"), QStringLiteral("BOSCH"));
        g.grid.clearFilter();
    }
}
BENCHMARK(BM_HeaderFilter)->Unit(benchmark::kMillisecond);

void BM_FilterValueList(benchmark::State &state)
{
    Grid g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.grid.filterValues(QStringLiteral("T2")));
}
BENCHMARK(BM_FilterValueList)->Unit(benchmark::kMillisecond);

// A changed cell makes the footer recompute its count and five sums once.
void BM_FooterRecompute(benchmark::State &state)
{
    Grid g;
    double v = 0;
    for (auto _ : state) {
        // Column 12 is M0, a summed money column; v grows by one, so every iteration writes a new
        // value.
        g.table.setValue(0, 12, v += 1);
        benchmark::DoNotOptimize(g.grid.footerText(QStringLiteral("M0")));
    }
}
BENCHMARK(BM_FooterRecompute)->Unit(benchmark::kMillisecond);

void BM_FooterRecomputeFiltered(benchmark::State &state)
{
    Grid g;
    g.grid.setColumnFilter(QStringLiteral("T2"), QStringLiteral("VALEO"));
    // Maps the first shown row back to its table row, so the written cell belongs to a VALEO row
    // that passes the filter.
    const int shown = g.grid.tableRowAt(0);
    double v = 0;
    for (auto _ : state) {
        g.table.setValue(shown, 12, v += 1);
        benchmark::DoNotOptimize(g.grid.footerText(QStringLiteral("M0")));
    }
}
BENCHMARK(BM_FooterRecomputeFiltered)->Unit(benchmark::kMillisecond);

// Scrolling a page and painting the whole grid (rows, header and footer) off screen.
void BM_ScrollAndPaintPage(benchmark::State &state)
{
    Grid g;
    // The grid is sorted once before the loop, so every page is painted from a sorted view.
    g.grid.sortBy(QStringLiteral("M3"));
    // The image matches the grid's 1366 x 768 size, so one render covers the whole widget.
    QImage image(g.grid.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = g.grid.view()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // Steps down a page at a time and wraps back near the top once it passes the scroll bar's
        // maximum.
        value = (value + bar->pageStep()) % bar->maximum();
        bar->setValue(value);
        g.grid.render(&image);
    }
}
BENCHMARK(BM_ScrollAndPaintPage)->Unit(benchmark::kMillisecond);

// Typing into the focused column when the only match is the last row.
void BM_IncrementalSearchToLastRow(benchmark::State &state)
{
    Grid g;
    // All other T0 values start "K00-", so typing "ZZZZ" matches only the last row.
    g.table.setValue(kRows - 1, 0, QStringLiteral("ZZZZ-1"));
    g.grid.setFocusedRow(0);
    g.grid.setFocusedField(QStringLiteral("T0"));
    const QString last = g.table.asString(kRows - 1, 0);
    for (auto _ : state) {
        g.grid.clearSearch();
        g.grid.setFocusedRow(0);
        // The four characters go in as key text with Qt::Key_unknown, so the grid sees only the
        // typed text.
        for (int i = 0; i < 4; ++i) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, last.mid(i, 1));
            QCoreApplication::sendEvent(g.grid.view(), &key);
        }
        // The timed search must move the focus from row 0 to row 99,999; otherwise the benchmark
        // is marked as failed.
        if (g.grid.focusedRow() != kRows - 1)
            state.SkipWithError("the search did not reach the last row");
    }
}
BENCHMARK(BM_IncrementalSearchToLastRow)->Unit(benchmark::kMillisecond);

// --- sample grid for a visual check

QIcon dot(const QColor &color)
{
    // A 32 x 32 round marker on a transparent pixmap; the gradient's centre sits up and left of
    // the circle's centre, and its inner colour is the lighter one.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(12, 11), 16);
    g.setColorAt(0, color.lighter(150));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(QPen(color.darker(130), 1.5));
    p.drawEllipse(QRectF(5, 5, 22, 22));
    return QIcon(pm);
}

// A sheet whose top right corner is cut from (42,4) to (54,16), with a coloured band carrying the
// label across its lower part.
QIcon page(const QColor &band, const QString &label)
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(12, 4);
    sheet.lineTo(42, 4);
    sheet.lineTo(54, 16);
    sheet.lineTo(54, 60);
    sheet.lineTo(12, 60);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x90, 0x9c, 0xad), 2));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(4, 30, 44, 20), 3, 3);
    QFont f;
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 30, 44, 20), Qt::AlignCenter, label);
    return QIcon(pm);
}

// An arrow whose shaft and two sides meet at (20,26), over an open tray drawn in a second colour.
QIcon downloadGlyph()
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x6f, 0xd1), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(20, 6, 20, 26);
    p.drawLine(12, 18, 20, 26);
    p.drawLine(28, 18, 20, 26);
    p.setPen(QPen(QColor(0x5b, 0x6b, 0x7f), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygon({QPoint(7, 26), QPoint(7, 34), QPoint(33, 34), QPoint(33, 26)}));
    return QIcon(pm);
}

// Returns 0 when the image was saved and 1 otherwise; main returns this value as the exit code.
int screenshot(const QString &path)
{
    FakeSystemServices services;
    LocalTable t;
    // The field order gives the indexes 0..7 that the setValue calls below use.
    t.defineFields({{"SEC", FieldType::Int32, {}},
                    {"TUR", FieldType::Int32, {}},
                    {"ACIKLAMA", FieldType::String, {}},
                    {"MARKA", FieldType::String, {}},
                    {"MIKTAR", FieldType::Int32, {}},
                    {"NETTUTAR", FieldType::Double, QStringLiteral("#,###,##0.00")},
                    {"DURUM", FieldType::Int32, {}},
                    {"ILERI", FieldType::Int32, {}}});
    struct Row
    {
        int sec, tur;
        const char *aciklama, *marka;
        int miktar;
        double tutar;
        int durum, ileri;
    };
    const Row rows[] = {
        {1, 4, "2026 Fiyat Listesi", "BOSCH", 12, 18450.75, 1, 100},
        {0, 6, "Kampanyalı Ürünler Mart", "VALEO", 4, 2310.0, 3, 64},
        {1, 3, "Bayi Sözleşmesi Formu", "MAHLE", 1, 845.5, 0, 0},
        {1, 2, "Ürün Kataloğu Görselleri", "SACHS", 30, 96120.4, 1, 27},
        {0, 5, "Yeni Ürün Sunumu", "FEBI", 6, 4102.25, 2, 0},
        {1, 1, "Muadil Parça Veritabanı", "LEMFÖRDER", 2, 1290.0, 5, 100},
        {0, 4, "İade ve Garanti Şartları", "ŞAHİN", 9, 15874.6, 4, 0},
        {1, 6, "Stok Durum Raporu", "GATES", 15, 7420.0, 1, 88},
        {0, 0, "Kurulum Notları", "NGK", 3, 612.3, 3, 0},
    };
    for (const Row &r : rows) {
        const int i = t.appendRow();
        t.setValue(i, 0, r.sec);
        t.setValue(i, 1, r.tur);
        t.setValue(i, 2, QString::fromUtf8(r.aciklama));
        t.setValue(i, 3, QString::fromUtf8(r.marka));
        t.setValue(i, 4, r.miktar);
        t.setValue(i, 5, r.tutar);
        t.setValue(i, 6, r.durum);
        t.setValue(i, 7, r.ileri);
    }
    // Indexed by the TUR value: the rows use 0..6, matching the seven icons and the seven
    // iconTexts of the Tür column.
    const QList<QIcon> types{
        page(QColor(0x7f, 0x8c, 0x9d), "?"),   page(QColor(0x8e, 0x44, 0xad), "MDB"),
        page(QColor(0x16, 0xa0, 0x85), "IMG"), page(QColor(0x29, 0x6f, 0xd1), "DOC"),
        page(QColor(0xd0, 0x3b, 0x2f), "PDF"), page(QColor(0xe6, 0x7e, 0x22), "PPT"),
        page(QColor(0x1e, 0x8e, 0x4e), "XLS")};
    // Six markers for the DURUM values 0..5, matching the six iconTexts of the Durum column.
    const QList<QIcon> states{dot(QColor(0xd0, 0x3b, 0x2f)), dot(QColor(0x2e, 0x9d, 0x58)),
                              dot(QColor(0xf0, 0x9a, 0x1a)), dot(QColor(0x29, 0x6f, 0xd1)),
                              dot(QColor(0x8e, 0x44, 0xad)), dot(QColor(0xe8, 0xc5, 0x1c))};

    DataGrid grid;
    grid.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    grid.setColumns({
        {.field = "SEC", .caption = "Seç", .width = 44, .kind = CellKind::CheckBox},
        {.field = "TUR",
         .caption = "Tür",
         .width = 62,
         .kind = CellKind::Icon,
         .icons = types,
         .iconTexts = {"Diğer", "Veritabanı", "Resim", "Belge", "PDF", "Sunum", "Tablo"},
         .iconSize = {32, 32}},
        {.field = "ACIKLAMA",
         .caption = "Dosya Açıklama",
         .width = 250,
         .footer = FooterKind::Count},
        {.field = "MARKA", .caption = "Marka", .width = 110},
        {.field = "MIKTAR", .caption = "Miktar", .width = 80, .footer = FooterKind::Sum},
        {.field = "NETTUTAR",
         .caption = "Net Tutar",
         .width = 120,
         .kind = CellKind::Money,
         .footer = FooterKind::Sum},
        {.field = "DURUM",
         .caption = "Durum",
         .width = 70,
         .kind = CellKind::Icon,
         .icons = states,
         .iconTexts = {"Yok", "Var", "Telefon Açınız", "Yolda", "Özel Sipariş",
                       "Tedarik Sürecinde"},
         .iconSize = {20, 20}},
        {.field = "INDIR",
         .caption = "İndir",
         .width = 113,
         .kind = CellKind::Button,
         .filterable = false,
         .buttonIcon = downloadGlyph(),
         .buttonText = "İndir"},
        {.field = "ILERI", .width = 180, .kind = CellKind::Progress, .filterable = false},
    });
    grid.setRowHeight(40);
    grid.setHeaderHeight(40);
    grid.setAlternatingRowColors(QColor(0xE0, 0xE8, 0xF1), QColor(0xED, 0xF5, 0xFF));
    grid.setTable(&t);
    grid.resize(1080, 470);
    grid.show();
    // The SEC filter is set and cleared again, so the image shows all nine rows sorted by net
    // amount, largest first.
    grid.sortBy(QStringLiteral("NETTUTAR"), Qt::DescendingOrder);
    grid.setColumnFilter(QStringLiteral("SEC"), QStringLiteral("1"));
    grid.clearFilter();
    grid.setFocus();
    // Row 3 and ACIKLAMA take the focus, so the typed text searches the description column.
    grid.setFocusedRow(3);
    grid.setFocusedField(QStringLiteral("ACIKLAMA"));
    QCoreApplication::processEvents();
    // A typed "ürün" marks what the incremental search matched.
    for (QChar ch : QStringLiteral("ürün")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(grid.view(), &key);
    }
    QCoreApplication::processEvents();
    return grid.grab().save(path) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // An offscreen platform is set only when none was chosen, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked before benchmark::Initialize, so --screenshot never reaches the benchmark library;
    // 13 is the length of "--screenshot=".
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            return screenshot(QString::fromLocal8Bit(argv[i] + 13));
    }
    benchmark::Initialize(&argc, argv);
    // Any argument the library does not know ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
