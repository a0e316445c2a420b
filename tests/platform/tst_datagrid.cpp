/*
 * Exercises DataGrid over a LocalTable. The grid builds a column model, a table model and a proxy
 * model; the tests drive it with mouse and key events and its public setters, then read the result
 * back through shownTableRows, the focus calls and footerText. Fixture fills five stock rows whose
 * prices, dates and Turkish texts sort differently as text and as values, declares the columns,
 * attaches the table and by default shows the grid. A QAbstractItemModelTester watches each of the
 * three models, so an inconsistent model signal fails whichever test is running. The width tests
 * call GenislikDagit and stretchToWidth directly, and the export tests read the written workbook
 * back with the unzip tool.
 */
#include "common/genislikdagit.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridcolumnmodel.h"
#include "platform/grid/gridfilterpopup.h"
#include "platform/grid/gridheaderview.h"
#include "platform/grid/gridproxymodel.h"
#include "platform/grid/xlsxexport.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/table/localtablemodel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace kervo;

namespace {

// Five stock rows whose money, date and Turkish texts sort differently as text and as values.
void fillStock(LocalTable &t)
{
    // The order here fixes the field indexes that setValue uses below: BARKOD 0, ADI 1, MARKA 2,
    // FIYAT 3, MIKTAR 4, TARIH 5, DURUM 6, GIZLI 7. FIYAT carries the money picture that its
    // display text is formatted with.
    t.defineFields({{"BARKOD", FieldType::String, {}},
                    {"ADI", FieldType::String, {}},
                    {"MARKA", FieldType::String, {}},
                    {"FIYAT", FieldType::Double, QStringLiteral("#,###,##0.00")},
                    {"MIKTAR", FieldType::Int32, {}},
                    {"TARIH", FieldType::DateTime, {}},
                    {"DURUM", FieldType::Int32, {}},
                    {"GIZLI", FieldType::String, {}}});
    struct Row
    {
        const char *barkod;
        const char *adi;
        const char *marka;
        double fiyat;
        int miktar;
        QDate tarih;
        int durum;
    };
    // The table order is B100, B020, B003, B400, B050, and every test states its expected orders
    // in terms of it. Prices 0.5 to 1234.5 sort differently as text ("1,234.50" before "10.00").
    const Row rows[] = {
        {"B100", "ŞAFT KEÇESİ", "BOSCH", 1234.5, 3, {2026, 1, 5}, 1},
        {"B020", "İNCE CONTA", "VALEO", 9.99, 10, {2025, 12, 31}, 0},
        {"B003", "IŞIK GRUBU", "BOSCH", 100.0, 1, {2026, 2, 1}, 3},
        {"B400", "ÇAMURLUK", "", 0.5, 7, {2026, 1, 20}, 5},
        {"B050", "CIVATA", "MAHLE", 10.0, 2, {2026, 3, 1}, 1},
    };
    for (const Row &r : rows) {
        const int i = t.appendRow();
        t.setValue(i, 0, QString::fromUtf8(r.barkod));
        t.setValue(i, 1, QString::fromUtf8(r.adi));
        // B400 has no brand, so its MARKA cell is never set. That makes it the only blank in the
        // column, the row that "(Boşlar)" finds.
        if (*r.marka)
            t.setValue(i, 2, QString::fromUtf8(r.marka));
        t.setValue(i, 3, r.fiyat);
        t.setValue(i, 4, r.miktar);
        // Dates are stored at midnight, so sorting and export depend on the day only.
        t.setValue(i, 5, QDateTime(r.tarih, QTime(0, 0)));
        t.setValue(i, 6, r.durum);
        t.setValue(i, 7, QStringLiteral("x"));
    }
}

// TARIH is shown but not offered in the chooser. STOK_STOKNO names no table field, so it is an
// empty, hidden, unoffered column. DURUM values index iconTexts: 0 is "Yok", 1 is "Var", 3 is
// "Yolda" and 5 is "Tedarik Sürecinde".
QList<GridColumn> stockColumns()
{
    return {
        {.field = "BARKOD", .caption = "Barkod", .weight = 2, .footer = FooterKind::Count},
        {.field = "ADI", .caption = "Açıklama", .weight = 3},
        {.field = "MARKA", .caption = "Marka", .weight = 2},
        {.field = "FIYAT",
         .caption = "Fiyatı",
         .weight = 2,
         .kind = CellKind::Money,
         .footer = FooterKind::Sum},
        {.field = "MIKTAR", .caption = "Miktar", .weight = 1, .footer = FooterKind::Sum},
        {.field = "TARIH", .caption = "Tarih", .weight = 1, .offered = false},
        {.field = "DURUM",
         .caption = "Durum",
         .weight = 1,
         .kind = CellKind::Icon,
         .iconTexts = {"Yok", "Var", "Telefon Açınız", "Yolda", "Özel Sipariş",
                       "Tedarik Sürecinde"}},
        {.field = "STOK_STOKNO", .weight = 1, .visible = false, .offered = false},
    };
}

// A shown grid over the stock rows, every model it builds watched by a model tester.
struct Fixture
{
    // Members are built in declaration order, so services exists before grid is constructed and
    // outlives it.
    FakeSystemServices services;
    LocalTable table;
    DataGrid grid;
    // The testers are declared after grid, so the models they watch already exist when they
    // attach. They are destroyed before the grid takes its models away.
    QAbstractItemModelTester tableTester{grid.tableModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester columnTester{grid.columnModel(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{grid.proxyModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Pass false for tests that only query models and filters; those work without a shown view.
    explicit Fixture(bool show = true)
    {
        fillStock(table);
        grid.setColumns(stockColumns());
        grid.setTable(&table);
        grid.resize(1000, 400);
        if (show) {
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
        }
    }
    int column(const QString &field) const { return grid.columnModel()->columnOf(field); }
    QStringList shownTexts(const QString &field) const
    {
        QStringList texts;
        // shownTableRows gives table row indexes in display order. The texts come from the table
        // itself, so they follow sort and filter without the grid's formatting.
        for (int r : grid.shownTableRows())
            texts << table.asString(r, table.fieldIndex(field));
        return texts;
    }
    // shownRow is a proxy row, i.e. a position after sort and filter; it is not a table row.
    void clickRow(int shownRow, const QString &field, bool dbl = false)
    {
        QTableView *v = grid.view();
        const QRect rect = v->visualRect(grid.proxyModel()->index(shownRow, column(field)));
        // A real double click is a click, then the double-click event.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
        if (dbl)
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // A '\b' becomes Backspace. Any other character is sent as Key_unknown carrying that character
    // as its text, so Turkish letters reach the grid as text even without a key code for them.
    void type(const QString &text)
    {
        for (QChar ch : text) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(grid.view(), Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, grid.view(), Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
        }
    }
};

// Prints one member of the archive to standard output with "unzip -p". A run that does not start
// or does not finish within ten seconds gives an empty array.
QByteArray unzip(const QString &file, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!p.waitForFinished(10000))
        return {};
    return p.readAllStandardOutput();
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void declaredColumnsAndTableFields();
    void sortsOnTypedValues();
    void sortsNumbersWithEmptiesAndChanges();
    void headerFilterThroughValueList();
    void filterValuesFollowOtherFilters();
    void incrementalSearch_data();
    void incrementalSearch();
    void footerSumsCountsAndCache();
    void customFooterAsAccountStatement();
    void chooserListsOnlyOfferedColumns();
    void focusedRowUnderSortAndFilter();
    void cellSignalsAndPopupMenu();
    void rowColours();
    void pictureCellsWithoutHeader();
    void bestFitAndStretch();
    void detachAndReattachKeepSettings();
    void weightsDistributeWidth_data();
    void weightsDistributeWidth();
    void weightsShareWhatFloorsLeave_data();
    void weightsShareWhatFloorsLeave();
    void valuesNeverCut_data();
    void valuesNeverCut();
    void keyboardEnterAndTab();
    void exportWritesTypedCells();
    void xlsxFileName_data();
    void xlsxFileName();
    void failedExportLeavesNothing();
};

void TestDataGrid::declaredColumnsAndTableFields()
{
    Fixture f;
    // Declared order and captions; an undeclared field (GIZLI) is not a column; a declared field
    // the table lacks is an empty column.
    QCOMPARE(f.grid.visibleFields(),
             QStringList({"BARKOD", "ADI", "MARKA", "FIYAT", "MIKTAR", "TARIH", "DURUM"}));
    QVERIFY(!f.grid.hasColumn("GIZLI"));
    // A column declared without a caption shows its field name.
    QCOMPARE(f.grid.columnCaption("STOK_STOKNO"), QStringLiteral("STOK_STOKNO"));
    QCOMPARE(f.grid.proxyModel()->headerData(f.column("ADI"), Qt::Horizontal),
             QVariant(QStringLiteral("Açıklama")));
    QCOMPARE(f.grid.proxyModel()->index(0, f.column("STOK_STOKNO")).data(), QVariant(QString()));
    // Money cells format with the money picture; icon cells stand for their value's name.
    QCOMPARE(f.grid.proxyModel()->index(0, f.column("FIYAT")).data().toString(),
             QStringLiteral("1,234.50"));
    QCOMPARE(f.grid.proxyModel()->index(2, f.column("DURUM")).data().toString(),
             QStringLiteral("Yolda"));
    // The display role gives the icon's name while the edit role keeps the stored number, so
    // filters and sorts can work on either.
    QCOMPARE(f.grid.proxyModel()->index(2, f.column("DURUM")).data(Qt::EditRole), QVariant(3));

    // Read-only unless a screen says otherwise.
    const QModelIndex cell = f.grid.proxyModel()->index(0, f.column("ADI"));
    // The index taken before setReadOnly stays valid, because flags are read afresh on each call.
    QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
    f.grid.setReadOnly(false);
    QVERIFY(cell.flags() & Qt::ItemIsEditable);
    // With no sort active, proxy row 0 is table row 0, so the edit lands in field 1 (ADI) of the
    // first row.
    QVERIFY(f.grid.proxyModel()->setData(cell, QStringLiteral("YENİ")));
    QCOMPARE(f.table.asString(0, 1), QStringLiteral("YENİ"));

    // Undeclared fields are appended after the declared ones, each captioned with its field name.
    f.grid.setShowAllFields(true);
    QVERIFY(f.grid.hasColumn("GIZLI"));
    QCOMPARE(f.grid.visibleFields().last(), QStringLiteral("GIZLI"));
    QCOMPARE(f.grid.columnCaption("GIZLI"), QStringLiteral("GIZLI"));
}

void TestDataGrid::sortsOnTypedValues()
{
    Fixture f;
    // Header click sorts by the number, not by its text "1,234.50" < "10.00" < "9.99".
    QHeaderView *h = f.grid.view()->horizontalHeader();
    const int fiyat = f.column("FIYAT");
    // The click lands 10 pixels into FIYAT's section at the header's mid height. The first click
    // sorts ascending and the second descending.
    const QPoint inSection(h->sectionViewportPosition(fiyat) + 10, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, inSection);
    // Ascending by value: 0.5 (B400), 9.99 (B020), 10 (B050), 100 (B003), 1234.5 (B100).
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B400", "B020", "B050", "B003", "B100"}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, inSection);
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B100", "B003", "B050", "B020", "B400"}));

    // Dates as dates, texts by Turkish collation (C < Ç < I < İ < Ş).
    f.grid.sortBy("TARIH");
    // 2025-12-31 (B020), 2026-01-05 (B100), 01-20 (B400), 02-01 (B003), 03-01 (B050).
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B020", "B100", "B400", "B003", "B050"}));
    f.grid.sortBy("ADI");
    // CIVATA, ÇAMURLUK, IŞIK GRUBU, İNCE CONTA, ŞAFT KEÇESİ.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B050", "B400", "B003", "B020", "B100"}));

    // A grid with sorting switched off keeps the table's order and ignores header clicks.
    f.grid.setSortingAllowed(false);
    // Turning sorting off drops the active ADI sort and goes straight back to table order.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B100", "B020", "B003", "B400", "B050"}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, inSection);
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B100", "B020", "B003", "B400", "B050"}));
}

void TestDataGrid::sortsNumbersWithEmptiesAndChanges()
{
    Fixture f;
    // An empty price and a negative one (a credit): the empty cell first, then by value.
    f.table.setNull(2, 3);        // B003
    f.table.setValue(4, 3, -5.0); // B050
    f.grid.sortBy("FIYAT");
    // Null (B003), then -5 (B050), 0.5 (B400), 9.99 (B020), 1234.5 (B100).
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B003", "B050", "B400", "B020", "B100"}));
    // A changed cell sorts by its new value, not by the one read for the last sort.
    f.table.setValue(0, 3, 0.1); // B100
    f.grid.sortBy("FIYAT");
    // B100 now holds 0.1, so it moves between -5 and 0.5.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B003", "B050", "B100", "B400", "B020"}));
    // The same for an integer column, and back to the money column after it.
    f.grid.sortBy("MIKTAR");
    // Quantities 1 (B003), 2 (B050), 3 (B100), 7 (B400), 10 (B020).
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B003", "B050", "B100", "B400", "B020"}));
    f.table.setValue(1, 4, 0); // B020
    f.grid.sortBy("MIKTAR", Qt::DescendingOrder);
    // B020 is now 0, so it ends the descending order: 7, 3, 2, 1, 0.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B400", "B100", "B050", "B003", "B020"}));
    f.grid.sortBy("FIYAT", Qt::DescendingOrder);
    // Descending puts the null price last: 9.99, 0.5, 0.1, -5, then null.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B020", "B400", "B100", "B050", "B003"}));
}

void TestDataGrid::headerFilterThroughValueList()
{
    Fixture f;
    auto *header = f.grid.header();
    const int marka = f.column("MARKA");
    // The filter button has its own rectangle inside the MARKA section. A press there opens the
    // value list instead of sorting.
    const QRect button = header->filterButtonRect(marka);
    QVERIFY(button.isValid());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    auto *popup = f.grid.findChild<GridFilterPopup *>();
    QVERIFY(popup);
    QListWidget *list = popup->list();
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    // Two fixed entries come first. The distinct brands follow in order, and B400's blank is
    // covered by "(Boşlar)" rather than listed.
    QCOMPARE(items, QStringList({"(Tümü)", "(Boşlar)", "BOSCH", "MAHLE", "VALEO"}));
    // The press on the button opened the list; it did not sort.
    QCOMPARE(f.grid.sortField(), QString());

    // Item 2 is BOSCH. Choosing it closes the popup and keeps B100 and B003 in table order.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    QVERIFY(!popup->isVisible());
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B100", "B003"}));
    QVERIFY(f.grid.isColumnFiltered("MARKA"));

    // The empty cells, then "(Tümü)" clears the column's filter.
    popup = qobject_cast<GridFilterPopup *>(f.grid.showFilterPopup("MARKA"));
    QVERIFY(popup);
    list = popup->list();
    // A reopened popup preselects the column's active filter value.
    QCOMPARE(list->currentItem()->text(), QStringLiteral("BOSCH"));
    // Item 1, "(Boşlar)", replaces the BOSCH filter rather than adding to it, so only B400 is
    // left.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B400"}));

    popup = qobject_cast<GridFilterPopup *>(f.grid.showFilterPopup("MARKA"));
    list = popup->list();
    QCOMPARE(list->currentItem()->text(), QStringLiteral("(Boşlar)"));
    // Item 0, "(Tümü)", removes the column's filter. No other column is filtered, so the whole
    // grid is unfiltered.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(!f.grid.isFiltered());
    QCOMPARE(f.grid.shownRowCount(), 5);
}

void TestDataGrid::filterValuesFollowOtherFilters()
{
    // An unshown grid is enough here: value lists and filters need no view.
    Fixture f(false);
    // Values in value order (numbers as numbers), among the rows other filters keep.
    QCOMPARE(f.grid.filterValues("FIYAT"),
             QStringList({"0.50", "9.99", "10.00", "100.00", "1,234.50"}));
    f.grid.setColumnFilter("MARKA", "BOSCH");
    // With MARKA at BOSCH, only B003 (100) and B100 (1234.5) feed the price list.
    QCOMPARE(f.grid.filterValues("FIYAT"), QStringList({"100.00", "1,234.50"}));
    // A column's own filter does not narrow its own list.
    QCOMPARE(f.grid.filterValues("MARKA"), QStringList({"BOSCH", "MAHLE", "VALEO"}));
    f.grid.setColumnFilter("FIYAT", "100.00");
    // Filters on different columns combine: BOSCH and 100.00 leave only B003.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B003"}));
    // Icon columns filter by the names of their values.
    f.grid.clearFilter();
    QCOMPARE(f.grid.filterValues("DURUM"),
             QStringList({"Yok", "Var", "Yolda", "Tedarik Sürecinde"}));
    f.grid.setColumnFilter("DURUM", "Var");
    // "Var" is value 1, which B100 and B050 hold.
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"B100", "B050"}));
}

void TestDataGrid::incrementalSearch_data()
{
    // typed is the keystrokes, expectedBarkod the row that should end focused, and expectedSearch
    // the search text the grid keeps. A letter that makes the search match no row is dropped and
    // leaves the search as it was.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedBarkod");
    QTest::addColumn<QString>("expectedSearch");
    // Rows in table order: ŞAFT KEÇESİ, İNCE CONTA, IŞIK GRUBU, ÇAMURLUK, CIVATA.
    QTest::newRow("lower dotted i finds İ") << "in"
                                            << "B020"
                                            << "in";
    QTest::newRow("dotless ı finds I") << "ış"
                                       << "B003"
                                       << "ış";
    // "I" matches IŞIK GRUBU. No ADI starts with "IN", because İNCE begins with dotted İ, so "N"
    // is refused.
    QTest::newRow("capital I is not İ") << "IN"
                                        << "B003"
                                        << "I";
    QTest::newRow("ş and ç") << "şaft k"
                             << "B100"
                             << "şaft k";
    QTest::newRow("ç is not c") << "ça"
                                << "B400"
                                << "ça";
    QTest::newRow("c stays c") << "cı"
                               << "B050"
                               << "cı";
    // "c" finds CIVATA rather than İNCE CONTA, which holds a C further in, so matching starts at
    // the text's beginning. "ci" would need Cİ, so "i" is refused.
    QTest::newRow("i does not match I") << "ci"
                                        << "B050"
                                        << "c";
    QTest::newRow("unmatched letter is refused") << "cıx"
                                                 << "B050"
                                                 << "cı";
    // Two backspaces empty the search. "cı" then starts afresh from the top and finds CIVATA.
    QTest::newRow("backspace starts over") << "şa\b\bcı"
                                           << "B050"
                                           << "cı";
    // "şa" becomes "ş" after the backspace, then "x" is refused. ŞAFT KEÇESİ stays focused.
    QTest::newRow("backspace shortens") << "şa\bx"
                                        << "B100"
                                        << "ş";
}

void TestDataGrid::incrementalSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, expectedBarkod);
    QFETCH(QString, expectedSearch);
    Fixture f;
    f.clickRow(0, "ADI"); // the focused column decides where the search looks
    f.type(typed);
    // focusedValue reads the focused table row, so a barcode check is enough to identify which row
    // the search landed on.
    QCOMPARE(f.grid.focusedValue("BARKOD").toString(), expectedBarkod);
    QCOMPARE(f.grid.searchText(), expectedSearch);
    // Typing moves the focused row only; the focused column stays ADI.
    QCOMPARE(f.grid.focusedField(), QStringLiteral("ADI"));
}

void TestDataGrid::footerSumsCountsAndCache()
{
    Fixture f;
    f.grid.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(f.grid.footerText("BARKOD"), QStringLiteral("5"));
    // 1234.5 + 9.99 + 100 + 0.5 + 10 = 1354.99, written with Turkish separators. ADI has no
    // footer, so its text is empty.
    QCOMPARE(f.grid.footerText("FIYAT"), QStringLiteral("1.354,99"));
    QCOMPARE(f.grid.footerText("MIKTAR"), QStringLiteral("23"));
    QCOMPARE(f.grid.footerText("ADI"), QString());
    // Summaries cover the rows the grid shows.
    f.grid.setColumnFilter("MARKA", "BOSCH");
    QCOMPARE(f.grid.footerText("BARKOD"), QStringLiteral("2"));
    // The BOSCH rows only: 1234.5 + 100 = 1334.5 and quantities 3 + 1 = 4.
    QCOMPARE(f.grid.footerText("FIYAT"), QStringLiteral("1.334,50"));
    QCOMPARE(f.grid.footerText("MIKTAR"), QStringLiteral("4"));
    // A changed cell changes the sum.
    f.table.setValue(0, 4, 30);
    // B100's quantity goes from 3 to 30, so the shown BOSCH sum becomes 30 + 1 = 31 with no call
    // from the test.
    QCOMPARE(f.grid.footerText("MIKTAR"), QStringLiteral("31"));
    // An empty grid counts 0 and has no sums.
    f.grid.setColumnFilter("MARKA", "YOK");
    QCOMPARE(f.grid.footerText("BARKOD"), QStringLiteral("0"));
    // With no row shown, the count reads "0" but a sum is empty rather than zero.
    QCOMPARE(f.grid.footerText("FIYAT"), QString());
}

void TestDataGrid::customFooterAsAccountStatement()
{
    FakeSystemServices services;
    LocalTable t;
    t.defineFields({{"TARIH", FieldType::DateTime, {}},
                    {"BORC", FieldType::Double, QStringLiteral("#,###,##0.00")},
                    {"ALACAK", FieldType::Double, QStringLiteral("#,###,##0.00")},
                    {"BAKIYE", FieldType::Double, QStringLiteral("#,###,##0.00")},
                    {"D", FieldType::String, {}}});
    // Debits total 100 and credits 30 + 70 + 10 = 110. BAKIYE and D hold no values; their footers
    // come only from the custom functions.
    const double moves[][2] = {{100, 0}, {0, 30}, {0, 70}, {0, 10}};
    for (const auto &m : moves) {
        const int r = t.appendRow();
        t.setValue(r, 1, m[0]);
        t.setValue(r, 2, m[1]);
    }
    int calls = 0;
    // net counts its calls by reference. Each custom footer holds its own copy of the lambda, yet
    // both copies share the one counter.
    const auto net = [&calls](const GridFooterValues &v) {
        ++calls;
        return v.sum("BORC") - v.sum("ALACAK");
    };
    DataGrid grid;
    QAbstractItemModelTester tester(grid.proxyModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    grid.setColumns({
        {.field = "TARIH", .caption = "Tarih"},
        {.field = "BORC", .caption = "Borç", .footer = FooterKind::Sum},
        {.field = "ALACAK", .caption = "Alacak", .footer = FooterKind::Sum},
        {.field = "BAKIYE",
         .caption = "Bakiye",
         .footer = FooterKind::Custom,
         .footerText =
             [net](const GridFooterValues &v) {
                 // Net is 100 - 110 = -10, formatted in the grid's Turkish locale as "-10,00".
                 return v.number(net(v), QStringLiteral("#,###,##0.00"));
             }},
        {.field = "D",
         .caption = "D",
         .footer = FooterKind::Custom,
         .footerText =
             [net](const GridFooterValues &v) {
                 const double d = net(v);
                 return d == 0  ? QStringLiteral(" ")
                        : d > 0 ? QStringLiteral("B")
                                : QStringLiteral("A");
             }},
    });
    grid.setTable(&t);
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.footerText("BORC"), QStringLiteral("100,00"));
    QCOMPARE(grid.footerText("ALACAK"), QStringLiteral("110,00"));
    QCOMPARE(grid.footerText("BAKIYE"), QStringLiteral("-10,00"));
    QCOMPARE(grid.footerText("D"), QStringLiteral("A"));

    // Repaints and scrolling read the cache; they never walk the table again.
    const int afterFirst = calls;
    // One evaluation for each of the two custom footers.
    QCOMPARE(afterFirst, 2);
    for (int i = 0; i < 3; ++i) {
        grid.grab();
        grid.view()->verticalScrollBar()->setValue(i);
        QCoreApplication::processEvents();
    }
    QCOMPARE(calls, afterFirst);
    // A data change recomputes once.
    t.setValue(3, 2, 0.0);
    grid.grab();
    QCOMPARE(grid.footerText("BAKIYE"), QStringLiteral("0,00"));
    QCOMPARE(grid.footerText("D"), QStringLiteral(" "));
    QCOMPARE(calls, afterFirst + 2);

    // An empty statement: no sums, net 0 and a blank mark.
    t.emptyTable();
    QCOMPARE(grid.footerText("BORC"), QString());
    QCOMPARE(grid.footerText("BAKIYE"), QStringLiteral("0,00"));
    QCOMPARE(grid.footerText("D"), QStringLiteral(" "));
}

void TestDataGrid::chooserListsOnlyOfferedColumns()
{
    Fixture f;
    f.grid.setColumnOffered("DURUM", false);
    // DURUM is switched off here. TARIH and STOK_STOKNO were declared unoffered, so five captions
    // remain.
    const QStringList expected{"Barkod", "Açıklama", "Marka", "Fiyatı", "Miktar"};
    QCOMPARE(f.grid.chooserCaptions(), expected);
    QWidget *chooser = f.grid.showColumnChooser();
    QCOMPARE(chooser->objectName(), QStringLiteral("columnChooser"));
    auto *list = chooser->findChild<QListWidget *>(QStringLiteral("columnChooserList"));
    QVERIFY(list);
    QStringList listed;
    for (int i = 0; i < list->count(); ++i)
        listed << list->item(i)->text();
    QCOMPARE(listed, expected);
    // Unticking "Marka" hides it; ticking shows it again at its place.
    QListWidgetItem *marka = list->item(2);
    QCOMPARE(marka->checkState(), Qt::Checked);
    marka->setCheckState(Qt::Unchecked);
    QVERIFY(!f.grid.isColumnVisible("MARKA"));
    QVERIFY(!f.grid.visibleFields().contains("MARKA"));
    marka->setCheckState(Qt::Checked);
    // The column returns at its declared position, not at the end.
    QCOMPARE(f.grid.visibleFields().at(2), QStringLiteral("MARKA"));
}

void TestDataGrid::focusedRowUnderSortAndFilter()
{
    Fixture f;
    QSignalSpy focused(&f.grid, &DataGrid::focusedRowChanged);
    f.grid.sortBy("FIYAT", Qt::DescendingOrder);
    // Descending price puts B100 first and B003 second; B003 is table row 2.
    f.clickRow(1, "MARKA"); // second shown row: IŞIK GRUBU, table row 2
    // focusedRow answers in table rows, whatever the shown position.
    QCOMPARE(f.grid.focusedRow(), 2);
    QCOMPARE(f.grid.focusedValue("ADI").toString(), QStringLiteral("IŞIK GRUBU"));
    QCOMPARE(f.grid.focusedCaption(), QStringLiteral("Marka"));
    QCOMPARE(focused.last().at(0).toInt(), 2);

    f.grid.setColumnFilter("MARKA", "BOSCH");
    // The BOSCH filter leaves B100 and B003, with B100 first.
    f.clickRow(0, "BARKOD"); // shown first now: ŞAFT KEÇESİ, table row 0
    QCOMPARE(f.grid.focusedRow(), 0);
    QCOMPARE(f.grid.focusedField(), QStringLiteral("BARKOD"));
    // A filter that drops the focused row leaves no focused row.
    f.grid.setColumnFilter("MARKA", "VALEO");
    // VALEO keeps only B020, which drops B100 from view, so the focus is cleared and -1 is
    // signalled.
    QCOMPARE(f.grid.focusedRow(), -1);
    QCOMPARE(focused.last().at(0).toInt(), -1);
    // Only shown rows can be focused: B020 (table row 1) is shown, while B100 (row 0) is filtered
    // out.
    QVERIFY(f.grid.setFocusedRow(1));
    QVERIFY(!f.grid.setFocusedRow(0));
    QCOMPARE(f.grid.tableRowAt(0), 1);
}

void TestDataGrid::cellSignalsAndPopupMenu()
{
    Fixture f;
    LocalTable docs;
    docs.defineFields({{"SIRANO", FieldType::Int32, {}},
                       {"ACIKLAMA", FieldType::String, {}},
                       {"ILERI", FieldType::Int32, {}}});
    for (int i = 0; i < 3; ++i) {
        const int r = docs.appendRow();
        docs.setValue(r, 0, 10 + i);
        docs.setValue(r, 1, QStringLiteral("Belge %1").arg(i));
        docs.setValue(r, 2, i * 40);
    }
    // The same grid is rebuilt on other columns and another table. INDIR is a button column with
    // no table field behind it.
    f.grid.setColumns({{.field = "SIRANO", .visible = false, .offered = false},
                       {.field = "ACIKLAMA", .caption = "Dosya Açıklama", .width = 300},
                       {.field = "INDIR",
                        .caption = "İndir",
                        .width = 113,
                        .kind = CellKind::Button,
                        .buttonText = "İndir"},
                       {.field = "ILERI", .width = 250, .kind = CellKind::Progress}});
    f.grid.setTable(&docs);
    // SIRANO 12, 11, 10 descending, so shown row 0 is table row 2 and shown row 2 is table row 0.
    f.grid.sortBy("SIRANO", Qt::DescendingOrder);

    QSignalSpy buttons(&f.grid, &DataGrid::buttonClicked);
    f.clickRow(0, "INDIR");
    QCOMPARE(buttons.count(), 1);
    // The signal carries the table row and the column's field, and the click also focuses that
    // row.
    QCOMPARE(buttons.at(0).at(0).toInt(), 2);
    QCOMPARE(buttons.at(0).at(1).toString(), QStringLiteral("INDIR"));
    QCOMPARE(f.grid.focusedRow(), 2);

    QSignalSpy doubles(&f.grid, &DataGrid::rowDoubleClicked);
    f.clickRow(2, "ACIKLAMA", true);
    QCOMPARE(doubles.count(), 1);
    // Shown row 2 is table row 0.
    QCOMPARE(doubles.at(0).at(0).toInt(), 0);

    QMenu menu;
    menu.addAction(QStringLiteral("Sepete Ekle"));
    f.grid.setPopupMenu(&menu);
    QSignalSpy popups(&f.grid, &DataGrid::popupAboutToShow);
    QTableView *v = f.grid.view();
    const QPoint at = v->visualRect(f.grid.proxyModel()->index(1, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    // A context menu event sent straight to the viewport at shown row 1, which is table row 1.
    QCoreApplication::sendEvent(v->viewport(), &event);
    QCOMPARE(popups.count(), 1);
    QCOMPARE(popups.at(0).at(0).toInt(), 1); // the row under the mouse was focused first
    QVERIFY(menu.isVisible());
    // Closing the menu keeps the open popup from outliving the test.
    menu.close();
}

void TestDataGrid::rowColours()
{
    Fixture f;
    // Only two columns remain, so proxy column 1 is MIKTAR.
    f.grid.setColumns({{.field = "BARKOD", .width = 200}, {.field = "MIKTAR", .width = 200}});
    const QColor even(0xE0, 0xE8, 0xF1);
    const QColor odd(0xED, 0xF5, 0xFF);
    f.grid.setAlternatingRowColors(even, odd);
    f.grid.setRowHeight(40);
    QTableView *v = f.grid.view();
    // A point in the empty left part of the right-aligned number column.
    auto colourAt = [&](int shownRow) {
        const QRect cell = v->visualRect(f.grid.proxyModel()->index(shownRow, 1));
        return v->viewport()->grab().toImage().pixelColor(cell.left() + 5, cell.center().y());
    };
    QCOMPARE(v->rowHeight(0), 40);
    // Row colours alternate from shown row 0, so even rows get the first colour and odd rows the
    // second.
    QCOMPARE(colourAt(2), even);
    QCOMPARE(colourAt(3), odd);
    // The screen's colour for a table row wins; other rows keep alternating.
    f.grid.setRowColorHandler(
        [](int tableRow) { return tableRow == 3 ? QColor(Qt::yellow) : QColor(); });
    QCOMPARE(colourAt(3), QColor(Qt::yellow));
    QCOMPARE(colourAt(4), even);
}

void TestDataGrid::pictureCellsWithoutHeader()
{
    // The announcements: one picture column from bytes, tall rows, no header, pixel scrolling.
    FakeSystemServices services;
    // A solid 60x40 red picture, saved as PNG bytes into the blob field. Row 1 gets no picture.
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(red.save(&buffer, "PNG"));
    LocalTable t;
    t.defineFields({{"RESIM", FieldType::Blob, {}}, {"ARAMA", FieldType::String, {}}});
    for (int i = 0; i < 3; ++i) {
        const int r = t.appendRow();
        if (i != 1)
            t.setValue(r, 0, png);
        t.setValue(r, 1, QStringLiteral("#KAMPANYA#"));
    }
    DataGrid grid;
    grid.setColumns({{.field = "RESIM", .width = 605, .kind = CellKind::Picture},
                     {.field = "ARAMA", .visible = false, .offered = false}});
    grid.setHeaderVisible(false);
    grid.setFooterVisible(false);
    grid.setRowHeight(405);
    grid.setPixelScrolling(true);
    grid.setTable(&t);
    grid.resize(640, 500);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *v = grid.view();
    QCOMPARE(v->viewport()->mapTo(&grid, QPoint(0, 0)).y(), 1); // no header above the rows
    QCOMPARE(v->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    const QImage shot = v->viewport()->grab().toImage();
    const QRect first = v->visualRect(grid.proxyModel()->index(0, 0));
    // The centre of the first cell shows the picture's colour.
    QCOMPARE(shot.pixelColor(first.center()), QColor(Qt::red));
    // Wide picture scaled into the cell keeping its proportions: 60x40 into ~600x400.
    QCOMPARE(shot.pixelColor(first.center().x(), first.top() + 5), QColor(Qt::red));
    // The search text of the focused row is there for the screen to act on.
    grid.focusFirstRow();
    QCOMPARE(grid.focusedValue("ARAMA").toString(), QStringLiteral("#KAMPANYA#"));
}

void TestDataGrid::bestFitAndStretch()
{
    Fixture f;
    f.grid.setColumnWidth("ADI", 30);
    // bestFit widens ADI from the forced 30 pixels to at least its longest text.
    f.grid.bestFit();
    const QFontMetrics fm = f.grid.view()->fontMetrics();
    QVERIFY(f.grid.columnWidth("ADI") > fm.horizontalAdvance(QStringLiteral("ŞAFT KEÇESİ")));
    // Stretched: the shown columns fill the rows' width in their proportions.
    f.grid.setColumns({{.field = "BARKOD", .width = 100},
                       {.field = "ADI", .width = 300},
                       {.field = "MARKA", .width = 100, .visible = false}});
    // 100 and 300 set a 1:3 proportion. MARKA is hidden and takes no share.
    f.grid.setAutoWidth(true);
    const int available = f.grid.view()->viewport()->width();
    QCOMPARE(f.grid.columnWidth("BARKOD") + f.grid.columnWidth("ADI"), available);
    // Rounding the shares to whole pixels may move a few pixels between the two.
    QVERIFY(qAbs(f.grid.columnWidth("ADI") - 3 * f.grid.columnWidth("BARKOD")) <= 3);
    // The stretch stays in force: after a resize the two columns fill the new viewport again with
    // no further call.
    f.grid.resize(700, 400);
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.columnWidth("BARKOD") + f.grid.columnWidth("ADI"),
             f.grid.view()->viewport()->width());
}

void TestDataGrid::detachAndReattachKeepSettings()
{
    Fixture f;
    f.grid.setColumnWidth("ADI", 333);
    f.grid.setColumnVisible("MARKA", false);
    f.grid.sortBy("FIYAT");
    f.grid.setColumnFilter("DURUM", "Var");
    // DURUM "Var" leaves B100 and B050.
    QCOMPARE(f.grid.shownRowCount(), 2);

    // beginLoad detaches the table and stops painting. Width, visibility, sort and filter are kept
    // for endLoad to apply again.
    f.grid.beginLoad();
    QVERIFY(f.grid.isUpdating());
    QVERIFY(!f.grid.updatesEnabled());
    QCOMPARE(f.grid.table(), nullptr);
    QCOMPARE(f.grid.shownRowCount(), 0);
    // The table is refilled while no view is attached: the models hear nothing.
    f.table.emptyTable();
    for (int i = 0; i < 4; ++i) {
        const int r = f.table.appendRow();
        f.table.setValue(r, 0, QStringLiteral("N%1").arg(i));
        f.table.setValue(r, 3, 10.0 - i);
        // Four rows priced 10, 9, 8 and 7, all with status 1, so the kept "Var" filter lets every
        // one through.
        f.table.setValue(r, 6, 1);
    }
    f.grid.endLoad();
    QVERIFY(f.grid.updatesEnabled());
    QCOMPARE(f.grid.table(), &f.table);
    QCOMPARE(f.grid.columnWidth("ADI"), 333);
    QVERIFY(!f.grid.isColumnVisible("MARKA"));
    QVERIFY(f.grid.isColumnFiltered("DURUM"));
    // The kept ascending price sort: N3 (7), N2 (8), N1 (9), N0 (10).
    QCOMPARE(f.shownTexts("BARKOD"), QStringList({"N3", "N2", "N1", "N0"}));
    QCOMPARE(f.grid.footerText("BARKOD"), QStringLiteral("4"));
}

void TestDataGrid::weightsDistributeWidth_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("unit");
    // The basket of a type 4 account: the columns shown weigh 18.
    QTest::newRow("basket 1366") << 1366 << QList<int>{1, 2, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
                                 << 74;
    // The new items grid as delivered: 25.
    QTest::newRow("new items 1280")
        << 1280 << QList<int>{2, 2, 3, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2} << 50;
}

void TestDataGrid::weightsDistributeWidth()
{
    QFETCH(int, gridWidth);
    QFETCH(QList<int>, weights);
    QFETCH(int, unit);
    FakeSystemServices services;
    DataGrid grid;
    QList<GridColumn> columns;
    for (int i = 0; i < weights.size(); ++i)
        columns << GridColumn{.field = QStringLiteral("F%1").arg(i), .weight = weights[i]};
    // Hidden columns take no share; a shown column of weight 0 gets the minimum width.
    columns << GridColumn{.field = "GIZLI", .weight = 5, .width = 77, .visible = false};
    columns << GridColumn{.field = "SIFIR", .weight = 0};
    grid.setColumns(columns);
    grid.resize(gridWidth, 300);
    // Widths come from the weights and the grid's own width, less the margin. Each shown column
    // gets its weight times one common whole unit.
    GenislikDagit(grid, DataGrid::kDefaultWidthMargin);
    for (int i = 0; i < weights.size(); ++i)
        QCOMPARE(grid.columnWidth(QStringLiteral("F%1").arg(i)), weights[i] * unit);
    QCOMPARE(grid.columnWidth("GIZLI"), 77);
    // GIZLI keeps its declared 77 because it is hidden. SIFIR has weight 0 and gets the header's
    // minimum section size.
    QCOMPARE(grid.columnWidth("SIFIR"), grid.header()->minimumSectionSize());
    // The stock list's margin is a scroll bar's height + 10.
    QCOMPARE(grid.stockListWidthMargin(),
             grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10);
}

void TestDataGrid::weightsShareWhatFloorsLeave_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QList<int>>("floors");
    QTest::addColumn<QList<int>>("widths");
    // Margin 30 throughout; a floor of 0 is a column that may end in "…".
    QTest::newRow("no floors: the plain rule")
        << 1030 << QList<int>{1, 1, 2} << QList<int>{0, 0, 0} << QList<int>{250, 250, 500};
    QTest::newRow("floors under their shares change nothing")
        << 1030 << QList<int>{1, 1, 2} << QList<int>{200, 0, 480} << QList<int>{250, 250, 500};
    QTest::newRow("a wide amount takes its floor, the rest shares")
        << 1030 << QList<int>{1, 1, 2} << QList<int>{400, 0, 0} << QList<int>{400, 200, 400};
    // 100 each, then 250 / 3 = 83 is under the second floor, then 130 / 2 = 65.
    QTest::newRow("floors pinned one after the other")
        << 430 << QList<int>{1, 1, 1, 1} << QList<int>{150, 120, 0, 0}
        << QList<int>{150, 120, 65, 65};
    // Wider than the grid: it scrolls; the descriptions keep the minimum width.
    QTest::newRow("floors wider than the grid")
        << 330 << QList<int>{1, 1, 3} << QList<int>{250, 250, 0} << QList<int>{250, 250, 24};
    QTest::newRow("weight 0 with a floor takes it from the rest")
        << 1030 << QList<int>{0, 1, 1} << QList<int>{200, 0, 0} << QList<int>{200, 400, 400};
}

void TestDataGrid::weightsShareWhatFloorsLeave()
{
    QFETCH(int, gridWidth);
    QFETCH(QList<int>, weights);
    QFETCH(QList<int>, floors);
    QFETCH(QList<int>, widths);
    // 24 is the minimum width any column may get.
    QCOMPARE(GenislikDagit(gridWidth, 30, weights, 24, floors), widths);
    // Stretching natural widths keeps the same floors and fills the width exactly.
    const QList<int> stretched = stretchToWidth(gridWidth - 30, weights, floors, 24);
    int total = 0;
    for (qsizetype i = 0; i < stretched.size(); ++i) {
        QVERIFY(stretched[i] >= floors[i]);
        total += stretched[i];
    }
    int floorSum = 0;
    for (int f : floors)
        floorSum += qMax(f, 24);
    QVERIFY(total == gridWidth - 30 || floorSum > gridWidth - 30);
}

void TestDataGrid::valuesNeverCut_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<QString>("rule");
    // Twelve rows, one per width and rule, named like "stretch 450".
    for (int w : {1366, 1024, 450}) {
        for (const char *rule : {"weights", "declared", "bestfit", "stretch"})
            QTest::addRow("%s %d", rule, w) << w << QString::fromLatin1(rule);
    }
}

// A basket-like list at the widths of the screens dealers have: amounts, quantities, codes and
// their footers are never cut, whatever width rule the screen uses; descriptions share what is
// left; a grid too narrow for the whole values scrolls sideways. After a load with larger
// amounts the columns widen again.
void TestDataGrid::valuesNeverCut()
{
    QFETCH(int, gridWidth);
    QFETCH(QString, rule);
    FakeSystemServices services;
    LocalTable t;
    t.defineFields({{"BARKOD", FieldType::String, {}},
                    {"ADI", FieldType::String, {}},
                    {"MARKA", FieldType::String, {}},
                    {"ACIKLAMA", FieldType::String, {}},
                    {"MIKTAR", FieldType::Double, {}},
                    {"FIYAT", FieldType::Double, {}},
                    {"TUTAR", FieldType::Double, {}},
                    {"KALAN", FieldType::Int32, {}}});
    // fill rebuilds twelve rows, each barcode padded from i, e.g. i = 3 ends in "00003". Price and
    // the negative amount grow with scale, so the second load needs wider columns.
    const auto fill = [&t](double scale) {
        t.emptyTable();
        for (int i = 0; i < 12; ++i) {
            const int r = t.appendRow();
            t.setValue(r, 0, QStringLiteral("86940000001%1").arg(i, 5, 10, QLatin1Char('0')));
            t.setValue(r, 1,
                       QStringLiteral("ÖN FREN BALATASI TAKIMI SERAMİK ARKA SOL VE SAĞ %1").arg(i));
            t.setValue(r, 2, QStringLiteral("BOSCH OTOMOTİV SANAYİ"));
            t.setValue(r, 3, QStringLiteral("Acil gönderilecek, kargo ile"));
            t.setValue(r, 4, 120.0 * (i + 1));
            t.setValue(r, 5, scale * 908.33 * (i + 1));
            t.setValue(r, 6, -scale * 10900.5 * (i + 1));
            t.setValue(r, 7, 1000 * i);
        }
    };
    fill(1.0);
    const bool declared = rule == QLatin1String("declared");
    const auto col = [declared](const char *field, const char *caption, int weight,
                                CellKind kind = CellKind::Text,
                                FooterKind footer = FooterKind::None) {
        // The "declared" rule applies nothing after load. With its 30-pixel widths, the value
        // columns pass only if the grid widens them by itself.
        return GridColumn{.field = QString::fromLatin1(field),
                          .caption = QString::fromUtf8(caption),
                          .weight = weight,
                          .width = declared ? 30 : 120,
                          .kind = kind,
                          .footer = footer};
    };
    DataGrid grid;
    grid.setColumns({col("BARKOD", "Barkod", 2, CellKind::Text, FooterKind::Count),
                     col("ADI", "Stok Açıklama", 4), col("MARKA", "Marka", 2),
                     col("ACIKLAMA", "Açıklama", 2),
                     col("MIKTAR", "Miktar", 1, CellKind::Money, FooterKind::Sum),
                     col("FIYAT", "Birim Fiyat", 1, CellKind::Money),
                     col("TUTAR", "Tutar", 1, CellKind::Money, FooterKind::Sum),
                     col("KALAN", "KALAN", 1, CellKind::Text, FooterKind::Sum)});
    grid.setRowHeight(40);
    grid.setHeaderHeight(40);
    grid.setFooterVisible(true);
    grid.setTable(&t);
    grid.resize(gridWidth, 500);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const auto apply = [&] {
        if (rule == QLatin1String("weights"))
            GenislikDagit(grid, DataGrid::kDefaultWidthMargin);
        else if (rule == QLatin1String("bestfit"))
            grid.bestFit();
        else if (rule == QLatin1String("stretch"))
            grid.setAutoWidth(true);
        QCoreApplication::processEvents();
    };
    apply();

    const QFontMetrics fm = grid.view()->fontMetrics();
    QFont bold = grid.footer()->font();
    // Footers are measured in a DemiBold copy of the footer's font.
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics fb(bold);
    const auto shownWidth = [&grid] {
        int total = 0;
        for (const QString &f : grid.visibleFields())
            total += grid.columnWidth(f);
        return total;
    };
    const auto check = [&](const char *stage) {
        for (const char *field : {"BARKOD", "MIKTAR", "FIYAT", "TUTAR", "KALAN"}) {
            const QString name = QString::fromLatin1(field);
            const int c = grid.columnModel()->columnOf(name);
            int widest = 0;
            // The widest text is taken over every table row, not just the visible ones.
            for (int r = 0; r < t.rowCount(); ++r)
                widest = qMax(widest, fm.horizontalAdvance(grid.columnModel()->displayText(r, c)));
            // The delegate draws a cell's text 6 pixels in from each side.
            QVERIFY2(grid.columnWidth(name) - 12 >= widest,
                     qPrintable(QStringLiteral("%1 %2: %3 for %4")
                                    .arg(QLatin1String(stage), name)
                                    .arg(grid.columnWidth(name))
                                    .arg(widest)));
            // The footer's text sits 7.5 pixels in from each side of its box.
            const QString footer = grid.footerText(name);
            QVERIFY2(grid.columnWidth(name) - 15 >= fb.horizontalAdvance(footer),
                     qPrintable(stage + (QLatin1Char(' ') + name + QLatin1Char(' ') + footer)));
        }
        auto *bar = grid.findChild<QScrollBar *>(QStringLiteral("gridHorizontalScrollBar"));
        QVERIFY(bar);
        // The horizontal bar shows exactly when the shown columns are wider than the viewport.
        // QTRY waits out a delayed relayout.
        QTRY_COMPARE(bar->isVisible(), shownWidth() > grid.view()->viewport()->width());
    };
    check("first load");
    const int total = shownWidth();
    // At 450 pixels the whole values cannot fit, so the columns must overflow. Elsewhere every
    // rule but bestfit, which sizes to content, stays within the viewport, allowing one pixel for
    // rounding.
    if (gridWidth == 450)
        QVERIFY2(total > grid.view()->viewport()->width(), "450 pixels scroll");
    else if (rule != QLatin1String("bestfit"))
        QCOMPARE(total <= grid.view()->viewport()->width() + 1, true);
    // Descriptions are what gives way.
    if (rule != QLatin1String("bestfit") && gridWidth <= 1024)
        QVERIFY(grid.columnWidth("ADI") <
                fm.horizontalAdvance(grid.columnModel()->displayText(10, 1)) + 12);

    // A load with ten times the amounts: the widths follow without the screen asking.
    grid.beginLoad();
    fill(10.0);
    // No apply() follows endLoad. Any widening on this second load comes from the grid itself.
    grid.endLoad();
    QCoreApplication::processEvents();
    check("second load");
}

void TestDataGrid::keyboardEnterAndTab()
{
    // Declared in this order, the widgets leave the window before it goes.
    QWidget window;
    Fixture f;
    QLineEdit before(QStringLiteral("önce"));
    QLineEdit after(QStringLiteral("sonra"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(&before);
    layout->addWidget(&f.grid);
    layout->addWidget(&after);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy opened(&f.grid, &DataGrid::rowDoubleClicked);
    f.grid.setFocus();
    // With no sort, table row 2 is shown row 2, and Down moves the focus to row 3.
    f.grid.setFocusedRow(2);
    QTest::keyClick(f.grid.view(), Qt::Key_Down);
    QTest::keyClick(f.grid.view(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    // Return reports the focused row as if it had been double-clicked.
    QCOMPARE(opened.first().at(0).toInt(), f.grid.focusedRow());
    // Keypad Enter opens the row as Return does.
    QTest::keyClick(f.grid.view(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened.size(), 2);
    // Tab leaves the grid for the next control, Shift+Tab for the previous one.
    QTest::keyClick(f.grid.view(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), &after);
    f.grid.setFocus();
    QTest::keyClick(f.grid.view(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), &before);
}

void TestDataGrid::exportWritesTypedCells()
{
    Fixture f;
    QTemporaryDir dir;
    f.grid.setColumnVisible("MARKA", false);
    f.grid.sortBy("FIYAT", Qt::DescendingOrder);
    // savePaths supplies the path the save dialog answers with; here it is an ".xls" name.
    f.services.savePaths << dir.filePath(QStringLiteral("stok listesi.xls"));
    const QString written = f.grid.exportWithDialog(&f.grid, f.services);
    QVERIFY2(
        f.services.messages.isEmpty(),
        qPrintable(f.services.messages.isEmpty() ? QString() : f.services.messages.first().text));
    QCOMPARE(written, dir.filePath(QStringLiteral("stok listesi.xlsx")));
    QVERIFY(QFile::exists(written));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("stok listesi.xls"))));
    QVERIFY(f.services.messages.isEmpty());
    // Exactly one file in the folder, hidden ones included, so no temporary file is left next to
    // the workbook.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
#ifdef Q_OS_WIN
    QSKIP("the workbook's contents are read back with unzip, which Windows has not");
#endif

    const QString sheet = QString::fromUtf8(unzip(written, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(unzip(written, "xl/styles.xml"));
    QVERIFY2(!sheet.isEmpty(), "the workbook has no first sheet");
    // Captions of the shown columns; the hidden one is not exported.
    for (const char *caption : {"Barkod", "Açıklama", "Fiyatı", "Miktar", "Tarih", "Durum"})
        QVERIFY2(sheet.contains(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(caption))),
                 caption);
    QVERIFY(!sheet.contains(QStringLiteral("<t>Marka</t>")));
    // Row 2 is the dearest item: a text, a money number with its format, a date as a serial.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"inlineStr\"><is><t>B100</t></is></c>")));
    QVERIFY(sheet.contains(
        QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>1234.5</v></c>"))));
    // An integer cell is written with no style attribute.
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"D2\"><v>3</v></c>"))));
    // 46027 is the spreadsheet day count for B100's date, 2026-01-05, styled with a date format.
    QVERIFY(sheet.contains(
        QRegularExpression(QStringLiteral("<c r=\"E2\" s=\"\\d+\"><v>46027</v></c>"))));
    // The money picture "#,###,##0.00" is written out as the spreadsheet format "#,##0.00".
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"dd.mm.yyyy\"")));
    // Every shown row, in the grid's order: 1 header + 5 rows.
    QCOMPARE(sheet.count(QStringLiteral("<row ")), 6);

    // Filtered: the rows shown by default, every table row on request.
    f.grid.setColumnFilter("DURUM", "Var");
    const QString shown = dir.filePath(QStringLiteral("shown.xlsx"));
    QVERIFY(f.grid.exportToXlsx(shown));
    // DURUM "Var" leaves two rows, plus the header.
    QCOMPARE(QString::fromUtf8(unzip(shown, "xl/worksheets/sheet1.xml")).count("<row "), 3);
    const QString all = dir.filePath(QStringLiteral("all.xlsx"));
    QVERIFY(f.grid.exportToXlsx(all, nullptr, DataGrid::ExportRows::AllTable));
    const QString allSheet = QString::fromUtf8(unzip(all, "xl/worksheets/sheet1.xml"));
    QCOMPARE(allSheet.count("<row "), 6);
    // AllTable writes all five rows plus the header and keeps the grid's price order.
    QVERIFY(allSheet.indexOf("B100") < allSheet.indexOf("B400")); // still sorted by price
}

void TestDataGrid::xlsxFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // Whatever the case of the old suffix, the last suffix of the file name becomes ".xlsx", and a
    // name with none gets ".xlsx" added. Dots in folder names are never taken as a suffix.
    QTest::newRow("xls") << "/home/a/sepet.xls"
                         << "/home/a/sepet.xlsx";
    QTest::newRow("xlsx kept") << "/home/a/sepet.xlsx"
                               << "/home/a/sepet.xlsx";
    QTest::newRow("upper case") << "/home/a/SEPET.XLS"
                                << "/home/a/SEPET.xlsx";
    QTest::newRow("no extension") << "/home/a/sepet"
                                  << "/home/a/sepet.xlsx";
    QTest::newRow("dots in name") << "/home/a/rapor.2026.xls"
                                  << "/home/a/rapor.2026.xlsx";
    QTest::newRow("dot in folder only") << "/home/a.b/sepet"
                                        << "/home/a.b/sepet.xlsx";
    QTest::newRow("other extension") << "/home/a/sepet.csv"
                                     << "/home/a/sepet.xlsx";
    // A name that starts with a dot keeps it whole and gets ".xlsx" appended.
    QTest::newRow("hidden file") << "/home/a/.liste"
                                 << "/home/a/.liste.xlsx";
}

void TestDataGrid::xlsxFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(kervo::xlsxFileName(chosen), expected);
}

void TestDataGrid::failedExportLeavesNothing()
{
    Fixture f(false);
    QTemporaryDir dir;
    // The target name is taken by a folder: the write fails at the last step.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("liste.xlsx")));
    QString error;
    QVERIFY(!f.grid.exportToXlsx(dir.filePath(QStringLiteral("liste.xlsx")), &error));
    QVERIFY(!error.isEmpty());
    // No file of any kind remains, hidden and system ones included, so nothing written along the
    // way survives the failure.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0);

    // A folder that does not exist, through the dialog: one error message, no file.
    f.services.savePaths << dir.filePath(QStringLiteral("yok/liste.xls"));
    QCOMPARE(f.grid.exportWithDialog(&f.grid, f.services), QString());
    QCOMPARE(f.services.messages.size(), 1);
    QCOMPARE(f.services.messages.at(0).kind, MessageKind::Error);
    QVERIFY(
        f.services.messages.at(0).text.startsWith(QStringLiteral("Excel dosyası kaydedilemedi.")));
    // The missing folder is not created along the way.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("yok"))));

    // A cancelled dialog writes nothing and says nothing.
    QCOMPARE(f.grid.exportWithDialog(&f.grid, f.services), QString());
    // The message count stays at one: this call adds no message.
    QCOMPARE(f.services.messages.size(), 1);
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
