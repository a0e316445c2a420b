// The import of the ERP's files: the CSV reader (encodings, quoting, separators, numbers, dates),
// each kind end to end on a real database (SQLite, or PostgreSQL while KERVO_TEST_POSTGRES names
// a server), rejected rows, idempotence, --full, and what a killed or a running import leaves to
// the readers of the database.
#include "calls/methodregistry.h"
#include "calls/session.h"
#include "erp/dropfolder.h"
#include "erp/importer.h"
#include "erp/importlog.h"
#include "erp/tablereader.h"
#include "methods/area_catalogue.h"
#include "storage/database.h"
#include "storage/oenumber.h"
#include "storage/periodictask.h"
#include "storage/schema.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <xlsxwriter.h>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// Joins a row's cells with '|' so that a whole row compares as one string. An empty cell leaves
// two bars side by side, as in "A1||".
QString cellsText(const std::vector<QString> &cells)
{
    QStringList l;
    for (const QString &c : cells)
        l << c;
    return l.join(u'|');
}

// Runs a query and renders its result as text, with cells joined by '|' and rows by '\n'. Real
// columns go through QString::number, which keeps six significant digits, so 1234.50 reads
// "1234.5" and 2798.52 stays whole. Other column types come back through qstring. A null bindText
// binds nothing.
QString sqlText(Database &db, const std::string &sql, const QString &bindText = QString())
{
    Statement st = db.prepare(sql);
    if (!bindText.isNull())
        st.bind(1, bindText);
    QStringList rows;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i) {
            if (st.columnType(i) == ValueType::Real)
                cells << QString::number(st.real(i));
            else
                cells << st.qstring(i);
        }
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}

// How many stock rows the server's search finds for the words (the dialect's index and query).
qint64 searchCount(Database &db, const QStringList &words)
{
    // The dialect supplies the join, the extra WHERE conditions and their values. The values are
    // bound in the order given, starting at placeholder 1. Only rows with AKTIF = 1 are counted.
    const SqlDialect::Search s = db.dialect().stockSearch(words);
    Statement st =
        db.prepare("SELECT COUNT(*) FROM stok s" + s.join + " WHERE s.AKTIF = 1" + s.conditions);
    int i = 1;
    for (const QString &v : s.values)
        st.bind(i++, v);
    // COUNT(*) yields exactly one row, so the result of the step is not checked.
    st.step();
    return st.int64(0);
}

} // namespace

// init gives each slot a fresh temporary directory, database and schema, and cleanup drops them
// again. Each data-driven slot reads its rows from the _data function of the same name.
class TestErpImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsCsv_data();
    void readsCsv();
    void parsesValues_data();
    void parsesValues();

    void importsStockIdempotently();
    void rejectsRows_data();
    void rejectsRows();
    void dryRunWritesNothing();
    void fullMarksMissingInactive();
    void mappingNamesTheirColumns();
    void importsXlsx();
    void importsPictures();
    void ordersAndDeliveries();
    void importsInvoices();
    void importsCollectionsAndStatement();
    void importsCrossReferences();
    void rejectsDocumentRows_data();
    void rejectsDocumentRows();
    void customersPriceKindAndDiscounts_data();
    void customersPriceKindAndDiscounts();
    void foldsOeNumbers_data();
    void foldsOeNumbers();

    void dropFolder();
    void watcherWorksInTheBackground();

    void killedImportLeavesOldData();
    void searchesSeeOldDataDuringImport();

private:
    void seedParties();
    QString write(const QString &name, const QByteArray &bytes);
    // Writes the bytes to "<kind>.csv" in the temporary directory, overwriting any earlier file of
    // that kind, then imports it. adjust may change any option after kind and file are set.
    erp::ImportReport import(const QString &kind, const QByteArray &bytes,
                             std::function<void(erp::ImportOptions &)> adjust = {});
    // The server's executable, one directory above the test binary's own. The kill and pause tests
    // start it as a separate process.
    QString exe() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    }

    // cleanup releases these in reverse order: the connection first, then the test database, then
    // the directory that holds its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_database;
    // The test's own connection. The background watcher, the periodic tasks and the child
    // processes open their own connections by location.
    std::unique_ptr<Database> m_db;
};

void TestErpImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = std::make_unique<TestDatabase>(m_dir->filePath(QStringLiteral("kervo.db")));
    m_db = std::make_unique<Database>(m_database->location());
    // Every slot starts on an empty schema, so counts such as "2 yeni" never include rows from an
    // earlier slot.
    createSchema(*m_db);
}

void TestErpImport::cleanup()
{
    // The connection is closed before the database and its directory are removed, so no open
    // handle holds the file while it is deleted.
    m_db.reset();
    m_database.reset();
    m_dir.reset();
}

QString TestErpImport::write(const QString &name, const QByteArray &bytes)
{
    // A name may include a subdirectory, as in "resimler/A2.jpg", and that subdirectory has to
    // exist already. qFatal ends the whole run if the bytes cannot be written in full, because
    // every later check would then read a wrong file.
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

erp::ImportReport TestErpImport::import(const QString &kind, const QByteArray &bytes,
                                        std::function<void(erp::ImportOptions &)> adjust)
{
    erp::ImportOptions o;
    o.kind = kind;
    o.file = write(kind + QStringLiteral(".csv"), bytes);
    if (adjust)
        adjust(o);
    return erp::importFile(*m_db, o);
}

void TestErpImport::readsCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rows");  // rows joined by '\n', cells by '|'
    QTest::addColumn<QString>("lines"); // the line each row began on
    QTest::addColumn<QString>("encoding");

    // The expected lines column gives the line on which each row began, so a quoted line break or
    // a blank line shows up as a jump. The encoding column is the reader's description of what it
    // detected.
    QTest::newRow("utf-8 with BOM, CRLF")
        << QByteArray("\xEF\xBB\xBFKOD;ADI\r\nA1;ŞİŞ ÇÖĞÜ\r\n") << u"KOD|ADI\nA1|ŞİŞ ÇÖĞÜ"_qs
        << u"1,2"_qs << u"UTF-8 BOM"_qs;
    // The same letters as single bytes in that code page, with no BOM. The reader has to tell this
    // apart from UTF-8 on its own.
    QTest::newRow("windows-1254 Turkish letters")
        << QByteArray("KOD;ADI\nA1;\xDE\xDD\xDE \xC7\xD6\xD0\xDC \xFE\xFD\xF0\n")
        << u"KOD|ADI\nA1|ŞİŞ ÇÖĞÜ şığ"_qs << u"1,2"_qs << u"Windows-1254"_qs;
    QTest::newRow("quoted separator, quote and line break")
        << QByteArray("KOD;ADI;NOT\nA1;\"FREN; ARKA\";\"iki\nsatır \"\"x\"\"\"\nA2;B;C\n")
        << u"KOD|ADI|NOT\nA1|FREN; ARKA|iki\nsatır \"x\"\nA2|B|C"_qs << u"1,2,4"_qs << u"UTF-8"_qs;
    QTest::newRow("comma separated, blank line, no final newline")
        << QByteArray("KOD,ADI\n\nA1,\"B, C\"") << u"KOD|ADI\nA1|B, C"_qs << u"1,3"_qs
        << u"UTF-8"_qs;
    // The two trailing empty cells are kept, so the row has three cells like its header.
    QTest::newRow("tab separated, empty cells")
        << QByteArray("KOD\tADI\tX\nA1\t\t\n") << u"KOD|ADI|X\nA1||"_qs << u"1,2"_qs << u"UTF-8"_qs;
}

void TestErpImport::readsCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rows);
    QFETCH(QString, lines);
    QFETCH(QString, encoding);
    // An empty format leaves the encoding and the separator for the reader to detect.
    const auto source = erp::openCsv(write(QStringLiteral("t.csv"), bytes), {});
    QStringList got, gotLines;
    std::vector<QString> cells;
    // next fills cells with the following row and returns false at the end. line() then gives the
    // line where that row started.
    while (source->next(cells)) {
        got << cellsText(cells);
        gotLines << QString::number(source->line());
    }
    QCOMPARE(got.join(u'\n'), rows);
    QCOMPARE(gotLines.join(u','), lines);
    QCOMPARE(source->description(), encoding);
}

void TestErpImport::parsesValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // empty: no number
    QTest::addColumn<QString>("date");   // empty: no date

    // The same text goes to both parsers, and each row expects at most one of them to succeed; an
    // empty column means that parser returns nothing. In 1.234,50 the comma comes last, so it is
    // the decimal mark and the point groups thousands: 1234.5.
    QTest::newRow("decimal comma, thousands point") << u"1.234,50"_qs << u"1234.5"_qs << QString();
    // The same value with the marks swapped: the point comes last, so it is the decimal mark.
    QTest::newRow("decimal point, thousands comma") << u"1,234.50"_qs << u"1234.5"_qs << QString();
    // Surrounding blanks are ignored, and a lone comma is taken as the decimal mark: 12.5.
    QTest::newRow("decimal comma") << u" 12,5 "_qs << u"12.5"_qs << QString();
    QTest::newRow("negative") << u"-3"_qs << u"-3"_qs << QString();
    QTest::newRow("text") << u"12a"_qs << QString() << QString();
    // Two commas in one number give no number at all.
    QTest::newRow("two decimal marks") << u"1,2,3"_qs << QString() << QString();
    // Day.month.year is turned into the ISO form 2026-03-05, while parseNumber returns nothing for
    // it.
    QTest::newRow("Turkish date") << u"05.03.2026"_qs << QString() << u"2026-03-05"_qs;
    QTest::newRow("ISO date with time")
        << u"2026-03-05T10:00:00"_qs << QString() << u"2026-03-05"_qs;
    // 31 February does not exist, so the date parser returns nothing instead of rolling over into
    // March.
    QTest::newRow("no such day") << u"31.02.2026"_qs << QString() << QString();
}

void TestErpImport::parsesValues()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(QString, date);
    // QString::number prints 1234.5 for the parsed 1234.50, which matches the text in the table.
    const auto n = erp::parseNumber(text);
    QCOMPARE(n ? QString::number(*n) : QString(), number);
    const auto d = erp::parseDate(text);
    QCOMPARE(d.value_or(QString()), date);
}

void TestErpImport::importsStockIdempotently()
{
    // Windows-1254, ';', decimal commas, a quoted name with the separator and a line break.
    QByteArray cp1254 = QByteArray("KOD;ADI;LISTEFIYATI;KDV;KUR;KALAN;OEMNO\n"
                                   "A1;\"DEBR\xDDYAJ; SET\xDD\n\xD6N\";1.234,50;20;TL;5;55.1\n"
                                   "A2;YA\xD0 F\xDDLTRES\xDD;12,5;18;USD;0;\n");
    // A1's name keeps its separator and its line break from inside the quotes, and the single-byte
    // letters come out as Unicode. The price 1.234,50 becomes 1234.5.
    auto r = import(QStringLiteral("stock"), cp1254);
    QCOMPARE(r.summary(), u"2 satır: 2 yeni, 0 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    QVERIFY(r.written);
    // DURUM and AKTIF are not in the file. A1, with KALAN 5, shows DURUM 1, and A2, with KALAN 0,
    // shows DURUM 0. Both are active.
    QCOMPARE(sqlText(*m_db, "SELECT KOD, ADI, LISTEFIYATI, KDV, KUR, KALAN, DURUM, AKTIF FROM stok"
                            " ORDER BY KOD"),
             u"A1|DEBRİYAJ; SETİ\nÖN|1234.5|20|TL|5|1|1\nA2|YAĞ FİLTRESİ|12.5|18|USD|0|0|1"_qs);
    // The search index follows in the same import: by the folded name and the OE number.
    QCOMPARE(searchCount(*m_db, {u"DEBRIYAJ"_qs}), 1);
    // The OE number column is indexed too, so 55.1 finds A1.
    QCOMPARE(searchCount(*m_db, {u"55.1"_qs}), 1);

    // The same file again changes nothing.
    r = import(QStringLiteral("stock"), cp1254);
    // Each row matches what is already stored, so all of them count as unchanged and
    // nothingChanged holds.
    QCOMPARE(r.summary(), u"2 satır: 0 yeni, 0 değişen, 2 değişmeyen, 0 reddedilen"_qs);
    QVERIFY(r.nothingChanged());

    // A delta with one column changes that column only, and the search text with the name.
    r = import(QStringLiteral("stock"), "KOD;ADI\nA2;HAVA FİLTRESİ\n");
    QCOMPARE(r.summary(), u"1 satır: 0 yeni, 1 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    // Columns missing from a delta keep their stored values, as the unchanged LISTEFIYATI 12.5 and
    // KUR USD show. The search words of the old name leave the index with it.
    QCOMPARE(sqlText(*m_db, "SELECT ADI, LISTEFIYATI, KUR FROM stok WHERE KOD = 'A2'"),
             u"HAVA FİLTRESİ|12.5|USD"_qs);
    QCOMPARE(searchCount(*m_db, {u"HAVA"_qs}), 1);
    QCOMPARE(searchCount(*m_db, {u"YAG"_qs}), 0);
}

void TestErpImport::rejectsRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("rejects"); // line;column;reason of each rejected row

    const QByteArray stockHead = "KOD;ADI;LISTEFIYATI;KDV;KUR\nGOOD;İYİ;1;18;TL\n";
    QTest::newRow("price no number") << u"stock"_qs << stockHead + "B1;X;12a;18;TL\n"
                                     << u"3;LISTEFIYATI;sayı değil: 12a"_qs;
    QTest::newRow("VAT out of range") << u"stock"_qs << stockHead + "B1;X;1;118;TL\n"
                                      << u"3;KDV;aralık dışında (0 - 100): 118"_qs;
    QTest::newRow("duplicate key") << u"stock"_qs << stockHead + "GOOD;İKİNCİ;2;18;TL\n"
                                   << u"3;KOD;dosyada tekrar eden anahtar (ilk: satır 2)"_qs;
    QTest::newRow("unknown currency") << u"stock"_qs << stockHead + "B1;X;1;18;GBP\n"
                                      << u"3;KUR;bilinmeyen döviz: GBP"_qs;
    // A name is required only when the key is new to the table.
    QTest::newRow("new item without a name") << u"stock"_qs << stockHead + "B1;;1;18;TL\n"
                                             << u"3;ADI;yeni kayıt için gerekli"_qs;
    QTest::newRow("empty key") << u"stock"_qs << stockHead + ";X;1;18;TL\n"
                               << u"3;KOD;anahtar boş"_qs;
    // SATICINO 77 is not a known salesperson, while GOOD's empty SATICINO passes.
    QTest::newRow("unknown salesperson")
        << u"customers"_qs << QByteArray("CARIKOD;CARIADI;SATICINO\nGOOD;İYİ CARİ;\nC2;X;77\n")
        << u"3;SATICINO;bilinmeyen satıcı: 77"_qs;
    // Order states only change existing orders, and siparis is empty here, so IDNO 12345 is
    // rejected.
    QTest::newRow("unknown order") << u"order-states"_qs << QByteArray("IDNO;DURUM\n12345;6\n")
                                   << u"2;IDNO;kayıt bulunamadı: 12345"_qs;
}

void TestErpImport::rejectsRows()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, file);
    QFETCH(QString, rejects);
    // Counts the table the kind fills: cariler for customers, stok for the rest. order-states
    // never adds to stok, so there added and the count are both 0.
    const QString table = kind == QLatin1String("customers") ? u"cariler"_qs : u"stok"_qs;
    const std::string count = "SELECT COUNT(*) FROM " + table.toStdString();

    // Refused: nothing written, the rejected rows in the file beside it.
    auto r = import(kind, file);
    QCOMPARE(r.rejected, 1);
    QVERIFY(r.refused);
    QVERIFY(!r.written);
    // A refused import leaves the table empty.
    QCOMPARE(m_db->scalarInt(count).value_or(-1), 0);
    QFile f(r.rejectsFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The rejects file is UTF-8 with a byte-order mark, CRLF line ends and a header row. One data
    // row follows the header.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFSATIR;SUTUN;NEDEN;"));
    const QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Only the prefix is compared, so the file may carry further columns after the reason.
    QVERIFY2(lines[1].startsWith(rejects + u';'), qPrintable(lines[1]));

    // Accepted: the good rows go in.
    r = import(kind, file, [](erp::ImportOptions &o) { o.acceptRejects = true; });
    QVERIFY(r.written);
    QCOMPARE(r.rejected, 1);
    // The table was empty before, so its count equals the rows added.
    QCOMPARE(m_db->scalarInt(count).value_or(-1), r.added);
}

void TestErpImport::dryRunWritesNothing()
{
    import(QStringLiteral("stock"), "KOD;ADI;LISTEFIYATI\nA1;BİR;1\nA2;İKİ;2\n");
    // The state after the seeding import (A1 at 1, A2 at 2), compared again at the end.
    const QString before = sqlText(*m_db, "SELECT KOD, ADI, LISTEFIYATI FROM stok ORDER BY KOD");
    // Against that state, A1 is unchanged, A2 changes from 2 to 3, A3 is new and A4's price "x" is
    // rejected, giving 1/1/1/1. The dry run still writes its rejects file.
    const auto r = import(QStringLiteral("stock"),
                          "KOD;ADI;LISTEFIYATI\nA1;BİR;1\nA2;İKİ;3\nA3;ÜÇ;3\nA4;DÖRT;x\n",
                          [](erp::ImportOptions &o) { o.dryRun = true; });
    QCOMPARE(r.summary(), u"4 satır: 1 yeni, 1 değişen, 1 değişmeyen, 1 reddedilen"_qs);
    QVERIFY(!r.written);
    QVERIFY(QFileInfo::exists(r.rejectsFile));
    QCOMPARE(sqlText(*m_db, "SELECT KOD, ADI, LISTEFIYATI FROM stok ORDER BY KOD"), before);
}

void TestErpImport::fullMarksMissingInactive()
{
    import(QStringLiteral("salespeople"), "SATICINO;ADI\n1;AHMET\n2;AYŞE\n");
    import(QStringLiteral("customers"),
           "CARIKOD;CARIADI;SATICINO;INDIRIM\nC1;BİR;1;5\nC2;İKİ;2;0\nC3;ÜÇ;1;0\n");
    // full treats the file as the complete list, and customers missing from it are set inactive.
    const auto full = [](erp::ImportOptions &o) { o.full = true; };
    auto r = import(QStringLiteral("customers"), "CARIKOD;CARIADI\nC1;BİR\n", full);
    // C2 and C3 are absent from the one-row file, so two are deactivated. C1's salesperson and
    // discount stay as they were, because the file has no such columns.
    QCOMPARE(r.deactivated, 2);
    // Inactive, not deleted: orders and invoices refer to them.
    QCOMPARE(
        sqlText(*m_db, "SELECT CARIKOD, AKTIF, SATICINO, INDIRIM FROM cariler ORDER BY CARIKOD"),
        u"C1|1|1|5\nC2|0|2|0\nC3|0|1|0"_qs);
    // Back in the full file, a customer is active again; one inactive already is not counted.
    r = import(QStringLiteral("customers"), "CARIKOD;CARIADI\nC1;BİR\nC2;İKİ\n", full);
    // C1 matches what is stored and counts as unchanged. C2 was inactive and is reactivated, so it
    // counts as changed. C3 stays inactive.
    QCOMPARE(r.summary(), u"2 satır: 0 yeni, 1 değişen, 1 değişmeyen, 0 reddedilen"_qs);
    QCOMPARE(sqlText(*m_db, "SELECT CARIKOD, AKTIF FROM cariler ORDER BY CARIKOD"),
             u"C1|1\nC2|1\nC3|0"_qs);
    // Rates have no active flag: --full is refused before anything is read.
    QVERIFY_THROWS_EXCEPTION(erp::ImportError,
                             import(QStringLiteral("rates"), "KUR;DEGER\nUSD;30\n", full));
}

void TestErpImport::mappingNamesTheirColumns()
{
    // Each line of the mapping reads "our field = their column". '#' starts a comment, and quotes
    // may surround a column name. File columns it does not mention, such as Başka, are ignored.
    const QString mapping =
        write(QStringLiteral("esleme.txt"), "# our field = their column\nKOD = Stok Kodu\n"
                                            "ADI = \"Stok Adı\"\nLISTEFIYATI = Fiyat\n");
    const auto r = import(QStringLiteral("stock"), "Stok Kodu;Stok Adı;Fiyat;Başka\nX1;BİR;2,5;z\n",
                          [&](erp::ImportOptions &o) { o.mappingFile = mapping; });
    // 2,5 arrives through the mapped Fiyat column and is stored as 2.5.
    QCOMPARE(r.added, 1);
    QCOMPARE(sqlText(*m_db, "SELECT KOD, ADI, LISTEFIYATI FROM stok"), u"X1|BİR|2.5"_qs);

    // A mapping that names a field we do not have, or a column the file lacks, refuses the file.
    write(QStringLiteral("kotu.txt"), "FIYAT = Fiyat\n");
    // FIYAT is not one of stock's fields, so the whole file is refused with an ImportError instead
    // of rejected rows.
    QVERIFY_THROWS_EXCEPTION(
        erp::ImportError,
        import(QStringLiteral("stock"), "Stok Kodu;Fiyat\nX1;2\n",
               [&](erp::ImportOptions &o) { o.mappingFile = m_dir->filePath(u"kotu.txt"_qs); }));
    // A valid mapping against a file that uses the field names itself: the mapped columns Stok
    // Kodu and the others are missing, so the file is refused.
    QVERIFY_THROWS_EXCEPTION(erp::ImportError,
                             import(QStringLiteral("stock"), "KOD;ADI\nX1;A\n",
                                    [&](erp::ImportOptions &o) { o.mappingFile = mapping; }));
}

void TestErpImport::importsXlsx()
{
    // A workbook as a spreadsheet writes it: shared strings, numbers, a date cell, an empty
    // cell between two others, a sheet that is not the first.
    const QString path = m_dir->filePath(u"erp.xlsx"_qs);
    // The workbook is written with libxlsxwriter. The path goes through QFile::encodeName to match
    // the file system's encoding.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(book, "Kapak");
    worksheet_write_string(first, 0, 0, "başka bir şey", nullptr);
    // Stok is the second sheet, so the reader has to find it by the name given in o.sheet.
    lxw_worksheet *stock = workbook_add_worksheet(book, "Stok");
    const char *head[] = {"KOD", "ADI", "LISTEFIYATI", "KDV"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(stock, 0, lxw_col_t(c), head[c], nullptr);
    worksheet_write_string(stock, 1, 0, "X1", nullptr);
    worksheet_write_string(stock, 1, 1, "ŞANZIMAN KEÇESİ", nullptr);
    worksheet_write_number(stock, 1, 2, 1234.5, nullptr);
    worksheet_write_number(stock, 1, 3, 20, nullptr);
    worksheet_write_string(stock, 3, 0, "X2", nullptr); // after a blank row
    worksheet_write_string(stock, 3, 1, "İKİ", nullptr);
    worksheet_write_number(stock, 3, 3, 18, nullptr); // no price: the cell is left out
    lxw_worksheet *rates = workbook_add_worksheet(book, "Kur");
    worksheet_write_string(rates, 0, 0, "KUR", nullptr);
    worksheet_write_string(rates, 0, 1, "DEGER", nullptr);
    worksheet_write_string(rates, 0, 2, "TARIH", nullptr);
    worksheet_write_string(rates, 1, 0, "USD", nullptr);
    // DEGER is a numeric cell. TARIH below it is a date cell stored as a number with a date
    // format, which the importer has to turn into 2026-12-13.
    worksheet_write_number(rates, 1, 1, 32.4512, nullptr);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_datetime day = {2026, 12, 13, 0, 0, 0};
    worksheet_write_datetime(rates, 1, 2, &day, date);
    // workbook_close is the call that writes the file. Any result other than LXW_NO_ERROR would
    // leave no workbook to import.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    erp::ImportOptions o;
    o.kind = u"stock"_qs;
    o.file = path;
    o.sheet = u"Stok"_qs;
    o.format.decimal = erp::DecimalMark::Comma; // of no concern to a workbook's numbers
    // 1234.5 and 20 arrive as numbers, not as text, so no decimal mark is applied. The blank row
    // gives no row, so two rows are counted.
    auto r = erp::importFile(*m_db, o);
    QCOMPARE(r.summary(), u"2 satır: 2 yeni, 0 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    // X2 has no price cell, so its price is stored as 0.
    QCOMPARE(sqlText(*m_db, "SELECT KOD, ADI, LISTEFIYATI, KDV FROM stok ORDER BY KOD"),
             u"X1|ŞANZIMAN KEÇESİ|1234.5|20\nX2|İKİ|0|18"_qs);
    // KECESI finds the item through its name with the Turkish letters folded.
    QCOMPARE(searchCount(*m_db, {u"KECESI"_qs}), 1);

    // The same options are reused with only kind and sheet changed, so the comma decimal setting
    // is still in force.
    o.kind = u"rates"_qs;
    o.sheet = u"Kur"_qs;
    r = erp::importFile(*m_db, o);
    QCOMPARE(r.added, 1);
    QCOMPARE(sqlText(*m_db, "SELECT KUR, DEGER, TARIH FROM doviz_kuru"),
             u"USD|32.4512|2026-12-13"_qs);

    // A sheet that is not in the workbook refuses the file.
    o.sheet = u"Yok"_qs;
    QVERIFY_THROWS_EXCEPTION(erp::ImportError, erp::importFile(*m_db, o));
    // CSV text under an .xlsx name is not a workbook, and it is refused even with no sheet named.
    o.file = write(u"bozuk.xlsx"_qs, "KUR;DEGER\nUSD;1\n");
    o.sheet.clear();
    QVERIFY_THROWS_EXCEPTION(erp::ImportError, erp::importFile(*m_db, o));
}

void TestErpImport::importsPictures()
{
    import(QStringLiteral("stock"), "KOD;BARKOD;ADI\nA1;8690000000017;BİR\nA2;8690000000024;İKİ\n");
    // Items A1 and A2 were stored above with barcodes, and the pictures in this folder are matched
    // to them by code or by barcode.
    const QString folder = m_dir->filePath(u"resimler"_qs);
    QVERIFY(QDir().mkpath(folder));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(folder + u"/A1.png"_qs));                // by code, converted to JPEG
    QVERIFY(image.save(folder + u"/8690000000024.jpg"_qs));     // by barcode, kept
    QVERIFY(image.save(folder + u"/YOK.png"_qs));               // no such item
    write(u"resimler/A2.jpg"_qs, "\xFF\xD8\xFF not a picture"); // not a picture
    erp::ImportOptions o;
    o.kind = u"pictures"_qs;
    o.file = folder;
    // The source is the folder itself, and each file in it counts as one row.
    auto r = erp::importFile(*m_db, o);
    // YOK.png and the broken A2.jpg are rejected, which refuses the whole run, so nothing is
    // stored.
    QCOMPARE(r.rejected, 2);
    QVERIFY(r.refused);
    QCOMPARE(m_db->scalarInt("SELECT COUNT(*) FROM stok_resim").value_or(-1), 0);
    o.acceptRejects = true;
    r = erp::importFile(*m_db, o);
    // Four files: A1.png and the barcode's .jpg are new, and the two files above are rejected.
    QCOMPARE(r.summary(), u"4 satır: 2 yeni, 0 değişen, 0 değişmeyen, 2 reddedilen"_qs);
    Statement st = m_db->prepare("SELECT s.KOD, r.RESIM FROM stok_resim r"
                                 " JOIN stok s ON s.STOKNO = r.STOKNO ORDER BY s.KOD");
    QStringList stored;
    while (st.step()) {
        // Every stored picture begins with the JPEG start bytes and keeps its 40 x 30 size,
        // whether it was converted from PNG or kept as it was.
        const QByteArray bytes(st.blob(1).data(), qsizetype(st.blob(1).size()));
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(bytes).size(), QSize(40, 30));
        stored << st.qstring(0);
    }
    QCOMPARE(stored, (QStringList{u"A1"_qs, u"A2"_qs}));
    // The third run finds the same pictures already stored and counts them as unchanged.
    r = erp::importFile(*m_db, o);
    QCOMPARE(r.unchanged, 2);
    QVERIFY(r.nothingChanged());
}

void TestErpImport::ordersAndDeliveries()
{
    m_db->exec("INSERT INTO saticilar (SATICINO, ADI) VALUES (1, 'S')");
    m_db->exec("INSERT INTO cariler (CARINO, CARIKOD, CARIADI) VALUES (1, 'C1', 'C')");
    m_db->exec("INSERT INTO stok (STOKNO, KOD, ADI) VALUES (1, 'A1', 'A')");
    m_db->exec("INSERT INTO siparis (IDNO, CARINO, TARIH) VALUES (7, 1, '2026-12-01T10:00:00')");
    m_db->exec("INSERT INTO siparis_satir (SIRANO, IDNO, STOKNO, MIKTAR, BIRIMFIYAT, KALAN)"
               " VALUES (70, 7, 1, 5, 10, 5)");
    // Sets DURUM and ALANNOTU on order 7, which counts as one changed row.
    auto r = import(QStringLiteral("order-states"), "IDNO;DURUM;ALANNOTU\n7;7;Kargoda\n");
    QCOMPARE(r.changed, 1);
    // Delivering 3 of 5 leaves KALAN at 5 - 3 = 2.
    r = import(QStringLiteral("deliveries"), "SIRANO;TESLIMEDILEN\n70;3\n");
    QCOMPARE(r.changed, 1);
    QCOMPARE(sqlText(*m_db, "SELECT s.DURUM, s.ALANNOTU, l.TESLIMEDILEN, l.KALAN FROM siparis s"
                            " JOIN siparis_satir l ON l.IDNO = s.IDNO"),
             u"7|Kargoda|3|2"_qs);
    // More than was ordered is rejected.
    r = import(QStringLiteral("deliveries"), "SIRANO;TESLIMEDILEN\n70;6\n");
    // A delivery of 6 exceeds the 5 ordered. The row is rejected, the file is refused, and nothing
    // is written.
    QCOMPARE(r.rejected, 1);
    QVERIFY(!r.written);
}

// The serving server's watcher: takes a file on its own thread and connection, goes on after a
// turn that failed, and stops at once although its next look is an hour away.
void TestErpImport::watcherWorksInTheBackground()
{
    const QString folder = m_dir->filePath(u"gelen"_qs);
    QVERIFY(QDir().mkpath(folder));
    {
        // The watcher looks every 20 ms with its own connection to the database's location.
        // Leaving the block destroys it, and that stops it.
        erp::DropFolderWatcher watcher(m_database->location(), folder,
                                       std::chrono::milliseconds(20));
        write(u"gelen/satici-1.csv"_qs, "SATICINO;ADI\n1;AHMET\n");
        // A taken file moves to done/, so its arrival there shows that the import ran. The timeout
        // covers the look that only notes the file and the look that takes it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + u"/done/satici-1.csv"_qs), 20000);
    }
    // Read through the test's own connection after the watcher is gone.
    QCOMPARE(sqlText(*m_db, "SELECT ADI FROM saticilar"), u"AHMET"_qs);

    // Atomic because the task's function runs on its own thread while the test reads the counter.
    std::atomic<int> turns{0};
    {
        // With a 1 ms period, the first two turns throw. Reaching 4 turns shows that the task went
        // on after each failure.
        PeriodicDatabaseTask task("deneme", m_database->location(), std::chrono::milliseconds(1),
                                  [&turns](Database &) {
                                      if (++turns < 3)
                                          throw std::runtime_error("bir kez daha");
                                  });
        QTRY_VERIFY_WITH_TIMEOUT(turns.load() >= 4, 20000);
    }
    // Read after the task has been destroyed, so no later turn of it can add to the count.
    const int afterStop = turns.load();
    {
        // With an hour's period, the one turn the test waits for must come without waiting for a
        // period to pass. Leaving the block must then end the task while it waits for its next
        // turn.
        PeriodicDatabaseTask idle("bekleyen", m_database->location(), std::chrono::hours(1),
                                  [&turns](Database &) { ++turns; });
        QTRY_COMPARE(turns.load(), afterStop + 1);
    }
    // No further turn ran while the task was being destroyed.
    QCOMPARE(turns.load(), afterStop + 1);
}

// A salesperson, a customer and three items (VAT 20, 10 and 20) the documents refer to.
void TestErpImport::seedParties()
{
    // The fixed numbers (CARINO 1, STOKNO 1 to 3) are what the codes C1, A1, A2 and B1 in the
    // document files resolve to.
    m_db->exec("INSERT INTO saticilar (SATICINO, ADI) VALUES (1, 'S')");
    m_db->exec("INSERT INTO cariler (CARINO, CARIKOD, CARIADI, SATICINO, VADE)"
               " VALUES (1, 'C1', 'BİR', 1, 30)");
    m_db->exec("INSERT INTO stok (STOKNO, KOD, ADI, KDV) VALUES (1, 'A1', 'DEBRİYAJ', 20),"
               " (2, 'A2', 'FİLTRE', 10), (3, 'B1', 'BAŞKA MARKA', 20)");
}

void TestErpImport::importsInvoices()
{
    seedParties();
    // One row per line with the invoice's fields repeated; the lines out of order. Amounts the
    // file leaves out follow from quantity, price, discounts and VAT as the server's own
    // invoices do: 2 x 1234.50 at 10 % and 20 % VAT is 2666.52, 3 x 40 at 10 % VAT is 132.
    const QByteArray head = "EVRAKNO;HAREKETTIPI;CARIKOD;TARIH;SAAT;SATICINO;VADE;KDVDAHIL;SATIRNO;"
                            "STOKKOD;MIKTAR;BIRIMFIYATI;INDIRIM1;SATIRACIKLAMASI\n";
    const QByteArray file =
        head + "F1;Satış Faturası;C1;13.12.2026;10:30;1;30;2798,52;2;A2;3;40;0;ACİL\n"
               "F1;Satış Faturası;C1;13.12.2026;10:30;1;30;2798,52;1;A1;2;1234,50;10;\n";
    // Both rows belong to one invoice, and each of its lines counts as new.
    auto r = import(QStringLiteral("invoices"), file);
    QCOMPARE(r.summary(), u"2 satır: 2 yeni, 0 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    QVERIFY(r.written);
    // As the invoice screens read it (FaturaGetir, FaturaAltGetir).
    const std::string invoice =
        "SELECT f.EVRAKNO, f.HAREKETTIPI, f.CARINO, substr(f.TARIH, 1, 10),"
        " substr(f.TARIH, 12, 5), f.SATICINO, f.VADE, f.TOPLAM, f.TOPLAMINDIRIM, f.MATRAH,"
        " f.KDVTUTAR, f.KDVDAHIL FROM fatura f";
    const std::string lines =
        "SELECT t.KOD, l.MIKTAR, l.BIRIMFIYATI, l.TUTAR, l.INDIRIM1, l.TOPLAMINDIRIM,"
        " l.NETBIRIMFIYATI, l.NETTUTAR, l.KDV, l.VERGI, l.KUR, l.KURTL, l.SATIRACIKLAMASI"
        " FROM fatura_satir l JOIN stok t ON t.STOKNO = l.STOKNO ORDER BY l.SIRANO";
    // TOPLAM 2589 = 2469 + 120. TOPLAMINDIRIM 246.9 is 10 % of 2469. MATRAH = 2589 - 246.9 =
    // 2342.1. KDVTUTAR = 444.42 + 12 = 456.42. KDVDAHIL = 2342.1 + 456.42 = 2798.52, which matches
    // the file.
    QCOMPARE(sqlText(*m_db, invoice),
             u"F1|Satış Faturası|1|2026-12-13|10:30|1|30|2589|246.9|2342.1|456.42|2798.52"_qs);
    // A1: 2 x 1234.5 = 2469, less 10 % (246.9) gives 2222.1, or 1111.05 per unit, and 20 % VAT on
    // that is 444.42. A2: 3 x 40 = 120 with no discount, and 10 % VAT is 12. TL lines get KURTL 1.
    QCOMPARE(sqlText(*m_db, lines), u"A1|2|1234.5|2469|10|246.9|1111.05|2222.1|20|444.42|TL|1|\n"
                                    u"A2|3|40|120|0|0|40|120|10|12|TL|1|ACİL"_qs);

    // The same file again changes nothing.
    r = import(QStringLiteral("invoices"), file);
    QCOMPARE(r.summary(), u"2 satır: 0 yeni, 0 değişen, 2 değişmeyen, 0 reddedilen"_qs);
    QVERIFY(r.nothingChanged());

    // A corrected line: the invoice's lines and totals follow, its number stays.
    const qint64 idno = m_db->scalarInt("SELECT IDNO FROM fatura").value_or(-1);
    // A2 goes from 3 to 4 pieces: 160, with VAT 16. MATRAH becomes 2222.1 + 160 = 2382.1 and KDV
    // becomes 444.42 + 16 = 460.42. Both rows carry the new total, and both count as changed.
    r = import(QStringLiteral("invoices"),
               head + "F1;Satış Faturası;C1;13.12.2026;10:30;1;30;2842,52;1;A1;2;1234,50;10;\n"
                      "F1;Satış Faturası;C1;13.12.2026;10:30;1;30;2842,52;2;A2;4;40;0;ACİL\n");
    QCOMPARE(r.summary(), u"2 satır: 0 yeni, 2 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    QCOMPARE(m_db->scalarInt("SELECT IDNO FROM fatura").value_or(-1), idno);
    QCOMPARE(sqlText(*m_db, "SELECT MATRAH, KDVTUTAR, KDVDAHIL FROM fatura"),
             u"2382.1|460.42|2842.52"_qs);
    // Still two lines, now 2 + 4 = 6 pieces, so the lines were replaced, not added.
    QCOMPARE(sqlText(*m_db, "SELECT COUNT(*), SUM(MIKTAR) FROM fatura_satir"), u"2|6"_qs);

    // Invoices have no cancelled or inactive state: --full is refused, nothing is deleted.
    QVERIFY_THROWS_EXCEPTION(
        erp::ImportError,
        import(QStringLiteral("invoices"), file, [](erp::ImportOptions &o) { o.full = true; }));
}

void TestErpImport::importsCollectionsAndStatement()
{
    seedParties();
    // The statement first: its collection row finds its document once the collection comes.
    const QByteArray statement = "CARIKOD;TARIH;TURADI;EVRAK;BORC;ALACAK;ACIKLAMA;VADE\n"
                                 "C1;01.06.2026;Devir;DEVİR;1000;0;Önceki dönemden devir;\n"
                                 "C1;13.12.2026;Tahsilat;T1;0;750;Nakit ve kart;13.12.2026\n";
    // The statement is imported before any collection exists.
    auto r = import(QStringLiteral("statement"), statement);
    QCOMPARE(r.summary(), u"2 satır: 2 yeni, 0 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    // IDNO 0 means the movement has no document yet, so T1 is not yet linked.
    QCOMPARE(sqlText(*m_db, "SELECT TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, IDNO FROM ekstre"
                            " ORDER BY TARIH, SIRANO"),
             u"2026-06-01|Devir|DEVİR|1000|0|TL|0\n2026-12-13|Tahsilat|T1|0|750|TL|0"_qs);
    // The balance is debt less credit: 1000 - 750 = 250.
    QCOMPARE(sqlText(*m_db, "SELECT TLBAKIYE FROM cari_bakiye WHERE CARINO = 1"), u"250"_qs);

    // One collection made of two lines, 300 in cash and 450 by card, which add up to the 750 in
    // TOPLAM.
    const QByteArray collection = "EVRAKNO;TURU;CARIKOD;TARIH;SAAT;ACIKLAMA;TOPLAM;CINS;TUTAR;REF\n"
                                  "T1;Tahsilat;C1;13.12.2026;14:05;Nakit ve kart;750;Nakit;300;\n"
                                  "T1;Tahsilat;C1;13.12.2026;14:05;Nakit ve kart;750;Kredi "
                                  "Kartı;450;POS 123456\n";
    r = import(QStringLiteral("collections"), collection);
    QCOMPARE(r.summary(), u"2 satır: 2 yeni, 0 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    // As the collection screen reads it (Tahsilat).
    QCOMPARE(sqlText(*m_db, "SELECT substr(h.TARIH, 1, 10), substr(h.TARIH, 12, 5), h.TURU,"
                            " l.CINS, l.EVRAKNO, l.VADE, l.TUTAR, l.KUR, l.KURTL, l.ACIKLAMA,"
                            " l.DOVIZTUTAR, l.REF FROM tahsilat_satir l"
                            " JOIN tahsilat h ON h.IDNO = l.IDNO ORDER BY l.SIRANO"),
             u"2026-12-13|14:05|Tahsilat|Nakit|T1|2026-12-13|300|TL|1|Nakit ve kart|300|\n"
             u"2026-12-13|14:05|Tahsilat|Kredi Kartı|T1|2026-12-13|450|TL|1|Nakit ve kart|450|"
             u"POS 123456"_qs);
    // Once the collection is stored, the statement row with EVRAK T1 carries its IDNO.
    const QString idno = sqlText(*m_db, "SELECT IDNO FROM tahsilat");
    QCOMPARE(sqlText(*m_db, "SELECT IDNO FROM ekstre WHERE EVRAK = 'T1'"), idno);

    // Both again: nothing changes; a movement whose amount the ERP corrected changes.
    QVERIFY(import(QStringLiteral("collections"), collection).nothingChanged());
    QVERIFY(import(QStringLiteral("statement"), statement).nothingChanged());
    // A delta that names only ALACAK changes 750 to 700, and the row keeps its link to the
    // collection.
    r = import(QStringLiteral("statement"),
               "CARIKOD;TARIH;TURADI;EVRAK;ALACAK\nC1;13.12.2026;Tahsilat;T1;700\n");
    QCOMPARE(r.changed, 1);
    QCOMPARE(sqlText(*m_db, "SELECT ALACAK, IDNO FROM ekstre WHERE EVRAK = 'T1'"),
             u"700|"_qs + idno);

    // Neither has a cancelled or inactive state: --full is refused.
    const auto full = [](erp::ImportOptions &o) { o.full = true; };
    QVERIFY_THROWS_EXCEPTION(erp::ImportError,
                             import(QStringLiteral("collections"), collection, full));
    QVERIFY_THROWS_EXCEPTION(erp::ImportError,
                             import(QStringLiteral("statement"), statement, full));
    // The refused full imports deleted nothing, and both movements remain.
    QCOMPARE(m_db->scalarInt("SELECT COUNT(*) FROM ekstre").value_or(-1), 2);
}

void TestErpImport::importsCrossReferences()
{
    seedParties();
    // Both shapes in one file: an item's OE numbers, and its equivalents of other brands.
    const QByteArray file = "KOD;OENO;MUADILKOD\n"
                            "A1;1K0 698 151 A;\n"
                            "A1;1k0.698.151.b;B1\n"
                            "A2;;B1\n";
    // A1 gets two OE numbers and one equivalent, B1. A2 gets B1, and its empty OENO adds no OE
    // link.
    auto r = import(QStringLiteral("cross-references"), file);
    QCOMPARE(r.summary(), u"3 satır: 3 yeni, 0 değişen, 0 değişmeyen, 0 reddedilen"_qs);
    const std::string links =
        "SELECT s.KOD, o.OENO, o.OEARAMA FROM stok_oe o JOIN stok s ON s.STOKNO = o.STOKNO"
        " ORDER BY s.KOD, o.OEARAMA";
    const std::string equivalents =
        "SELECT s.KOD, m.KOD FROM stok_muadil x JOIN stok s ON s.STOKNO = x.STOKNO"
        " JOIN stok m ON m.STOKNO = x.MUADILSTOKNO ORDER BY s.KOD, m.KOD";
    // OEARAMA is the folded form of OENO: upper case, with no blanks or dots. A1's two numbers
    // differ only in their last letter.
    QCOMPARE(sqlText(*m_db, links), u"A1|1K0 698 151 A|1K0698151A\nA1|1k0.698.151.b|1K0698151B"_qs);
    QCOMPARE(sqlText(*m_db, equivalents), u"A1|B1\nA2|B1"_qs);
    QVERIFY(import(QStringLiteral("cross-references"), file).nothingChanged());

    // --full: the file holds every OE number (it has no equivalents column, so those stay);
    // a number written otherwise is the same link, written anew.
    r = import(QStringLiteral("cross-references"), "KOD;OENO\nA1;1K0-698-151-A\nA2;55 123\n",
               [](erp::ImportOptions &o) { o.full = true; });
    // 1K0-698-151-A folds to the same value as A1's stored number, so it counts as changed. 55 123
    // is new for A2. A1's B number is missing from the full file, so that link is deleted.
    QCOMPARE(r.summary(),
             u"2 satır: 1 yeni, 1 değişen, 0 değişmeyen, 0 reddedilen, 1 silinen bağ"_qs);
    QCOMPARE(sqlText(*m_db, links), u"A1|1K0-698-151-A|1K0698151A\nA2|55 123|55123"_qs);
    // The file has no MUADILKOD column, so the equivalents stay.
    QCOMPARE(sqlText(*m_db, equivalents), u"A1|B1\nA2|B1"_qs);
}

void TestErpImport::rejectsDocumentRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("rejects"); // line;column;reason of each rejected row, '\n'
    QTest::addColumn<int>("stored");      // records stored with --accept-rejects

    // A good invoice first; its total is within a cent of its lines'.
    const QByteArray invoices =
        "EVRAKNO;CARIKOD;TARIH;SATIRNO;STOKKOD;MIKTAR;BIRIMFIYATI;KDVDAHIL\n"
        "G1;C1;13.12.2026;1;A1;1;100;120,01\n";
    QTest::newRow("invoice: unknown customer")
        << u"invoices"_qs
        << invoices + "B1;C9;13.12.2026;1;A1;1;100;240\nB1;C9;13.12.2026;2;A1;1;100;240\n"
        << u"3;CARIKOD;bilinmeyen cari kodu: C9\n"
           u"4;EVRAKNO;belgenin başka bir satırı reddedildi (satır 3)"_qs
        << 1;
    QTest::newRow("invoice: unknown stock code in a line")
        << u"invoices"_qs
        << invoices + "B1;C1;13.12.2026;1;A1;1;100;240\nB1;C1;13.12.2026;2;X9;1;100;240\n"
        << u"3;EVRAKNO;belgenin başka bir satırı reddedildi (satır 4)\n"
           u"4;STOKKOD;bilinmeyen stok kodu: X9"_qs
        << 1;
    // 120.02 is two cents off the lines' 120, beyond the one-cent tolerance.
    QTest::newRow("invoice: total is not its lines'")
        << u"invoices"_qs << invoices + "B1;C1;13.12.2026;1;A1;1;100;120,02\n"
        << u"3;KDVDAHIL;satırların toplamıyla tutmuyor: 120.02, satırlar 120"_qs << 1;
    QTest::newRow("invoice: no such date")
        << u"invoices"_qs << invoices + "B1;C1;31.02.2026;1;A1;1;100;120\n"
        << u"3;TARIH;tarih değil: 31.02.2026"_qs << 1;
    // Each row repeats the document's head fields. A date that differs from the first row's
    // rejects that row, and with it the whole document.
    QTest::newRow("invoice: lines disagree on the head")
        << u"invoices"_qs
        << invoices + "B1;C1;13.12.2026;1;A1;1;100;240\nB1;C1;14.12.2026;2;A1;1;100;240\n"
        << u"3;EVRAKNO;belgenin başka bir satırı reddedildi (satır 4)\n"
           u"4;TARIH;belge alanı ilk satırdakinden farklı (satır 3: 2026-12-13)"_qs
        << 1;
    QTest::newRow("invoice: a line number twice")
        << u"invoices"_qs
        << invoices + "B1;C1;13.12.2026;1;A1;1;100;240\nB1;C1;13.12.2026;1;A1;1;100;240\n"
        << u"3;EVRAKNO;belgenin başka bir satırı reddedildi (satır 4)\n"
           u"4;SATIRNO;belgede tekrar eden satır numarası (satır 3)"_qs
        << 1;
    // G1's second line comes after B2, away from its first line, so that row is rejected. G1's
    // first line and B2 are stored, giving 2.
    QTest::newRow("invoice: its lines apart in the file")
        << u"invoices"_qs
        << invoices + "B2;C1;13.12.2026;1;A1;1;100;120\nG1;C1;13.12.2026;2;A1;1;100;120\n"
        << u"4;EVRAKNO;belgenin satırları dosyada bir arada değil ya da belge tekrar ediyor "
           u"(ilk: satır 2)"_qs
        << 2;
    // T2's TOPLAM of 150 stands against a single line of 100.
    QTest::newRow("collection: total is not its lines'")
        << u"collections"_qs
        << QByteArray("EVRAKNO;CARIKOD;TARIH;TOPLAM;CINS;TUTAR\nT1;C1;13.12.2026;100;Nakit;100\n"
                      "T2;C1;13.12.2026;150;Nakit;100\n")
        << u"3;TOPLAM;satırların toplamıyla tutmuyor: 150, satırlar 100"_qs << 1;
    // A new collection needs a date, so an empty TARIH rejects it.
    QTest::newRow("collection: new without a date")
        << u"collections"_qs
        << QByteArray("EVRAKNO;CARIKOD;TARIH;CINS;TUTAR\nT1;C1;13.12.2026;Nakit;100\n"
                      "T2;C1;;Nakit;100\n")
        << u"3;TARIH;yeni belge için gerekli"_qs << 1;
    const QByteArray movements = "CARIKOD;TARIH;TURADI;EVRAK;BORC\nC1;13.12.2026;Devir;DEVİR;100\n";
    QTest::newRow("statement: unknown customer")
        << u"statement"_qs << movements + "C9;13.12.2026;Devir;DEVİR;100\n"
        << u"3;CARIKOD;bilinmeyen cari kodu: C9"_qs << 1;
    QTest::newRow("statement: a movement twice")
        << u"statement"_qs << movements + "C1;13.12.2026;Devir;DEVİR;50\n"
        << u"3;EVRAK;dosyada tekrar eden hareket (cari, tarih, evrak ve tür aynı, ilk: satır 2)"_qs
        << 1;
    QTest::newRow("statement: no date")
        << u"statement"_qs << movements + "C1;2026-13-01;Devir;DEVİR;1\n"
        << u"3;TARIH;tarih değil: 2026-13-01"_qs << 1;
    const QByteArray links = "KOD;OENO;MUADILKOD\nA1;1K0 698 151 A;\n";
    QTest::newRow("cross-reference: unknown stock code")
        << u"cross-references"_qs << links + "X9;123;\n"
        << u"3;KOD;bilinmeyen stok kodu: X9"_qs << 1;
    QTest::newRow("cross-reference: its own equivalent")
        << u"cross-references"_qs << links + "A1;;A1\n"
        << u"3;MUADILKOD;stok kendisinin muadili olamaz"_qs << 1;
    // Folding "---" leaves nothing to search by.
    QTest::newRow("cross-reference: OE number of no letter or digit")
        << u"cross-references"_qs << links + "A1;---;\n"
        << u"3;OENO;OE numarasında harf ya da rakam yok: ---"_qs << 1;
    QTest::newRow("cross-reference: the same OE number written otherwise")
        << u"cross-references"_qs << links + "A1;1k0-698-151-a;\n"
        << u"3;KOD;dosyada tekrar eden bağ (ilk: satır 2)"_qs << 1;
}

void TestErpImport::rejectsDocumentRows()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, file);
    QFETCH(QString, rejects);
    QFETCH(int, stored);
    seedParties();
    // cross-references fill two tables, so their counts are added together.
    const std::string count =
        kind == QLatin1String("invoices")      ? "SELECT COUNT(*) FROM fatura"
        : kind == QLatin1String("collections") ? "SELECT COUNT(*) FROM tahsilat"
        : kind == QLatin1String("statement")
            ? "SELECT COUNT(*) FROM ekstre"
            : "SELECT (SELECT COUNT(*) FROM stok_oe) + (SELECT COUNT(*) FROM stok_muadil)";

    // One expected reason per rejected row, in the order of the file's lines.
    const QStringList expected = rejects.split(u'\n');
    auto r = import(kind, file);
    QCOMPARE(r.rejected, expected.size());
    QVERIFY(r.refused);
    QCOMPARE(m_db->scalarInt(count).value_or(-1), 0);
    QFile f(r.rejectsFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFSATIR;SUTUN;NEDEN;"));
    QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    // Drops the header row so the remaining lines line up with the expected ones.
    lines.removeFirst();
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(expected[i] + u';'), qPrintable(lines[i]));

    r = import(kind, file, [](erp::ImportOptions &o) { o.acceptRejects = true; });
    QVERIFY(r.written);
    // stored counts documents or links, not file rows.
    QCOMPARE(m_db->scalarInt(count).value_or(-1), stored);
}

void TestErpImport::customersPriceKindAndDiscounts_data()
{
    QTest::addColumn<QByteArray>("customer"); // CARIKOD;INDIRIM;INDIRIM2;INDIRIM3;FIYATTURU
    QTest::addColumn<double>("itemDiscount");
    QTest::addColumn<double>("rate"); // the discount the customer gets
    QTest::addColumn<double>("price");

    // An item of list price 200 TL, cost 118 TL with VAT.
    QTest::newRow("list price less the customer's discount")
        << QByteArray("C1;10;;;0") << 5.0 << 10.0 << 180.0;
    // The greater of the item's 15 % and the customer's 5 % applies: 200 x 0.85 = 170.
    QTest::newRow("the item's discount when greater")
        << QByteArray("C1;5;;;0") << 15.0 << 15.0 << 170.0;
    // INDIRIM2 applies to the already discounted price: 200 x 0.9 x 0.95 = 171, a combined 14.5 %.
    QTest::newRow("an extra discount after the main one")
        << QByteArray("C1;10;5;;0") << 0.0 << 14.5 << 171.0;
    // 200 x 0.9 x 0.95 x 0.98 = 167.58. The combined factor is 0.8379, so the rate is 16.21 %.
    QTest::newRow("two extra discounts") << QByteArray("C1;10;5;2;0") << 0.0 << 16.21 << 167.58;
    // The item's 20 % replaces the customer's 10 %, and the 5 % follows: 200 x 0.8 x 0.95 = 152,
    // or 24 %.
    QTest::newRow("extras after the item's greater discount")
        << QByteArray("C1;10;5;0;0") << 20.0 << 24.0 << 152.0;
    // FIYATTURU 1 gives no discount rate, and the test expects a price of 100.
    QTest::newRow("price kind 1: at cost less the VAT it includes")
        << QByteArray("C1;10;5;0;1") << 20.0 << 0.0 << 100.0;
    // With FIYATTURU 0 and no extras, this account code alone brings the price of 100 and no
    // discount rate.
    QTest::newRow("a BDM account at cost as before")
        << QByteArray("C1-BDM;10;;;0") << 0.0 << 0.0 << 100.0;
    // A file with only INDIRIM gives 10 % off: 180.
    QTest::newRow("no columns for them: today's prices")
        << QByteArray("C1;10") << 0.0 << 10.0 << 180.0;
}

// The price kind and extra discounts the ERP gives a customer take effect where the server prices
// an item for it: the stock search, the basket and the order take their prices from priceItem,
// with the customer's pricing from the session (dealer or salesperson) or from its number.
void TestErpImport::customersPriceKindAndDiscounts()
{
    QFETCH(QByteArray, customer);
    QFETCH(double, itemDiscount);
    QFETCH(double, rate);
    QFETCH(double, price);
    // A row with a single ';' holds only CARIKOD and INDIRIM, the shape of the last table row.
    const QByteArray head = customer.count(';') == 1
                                ? QByteArray("CARIKOD;INDIRIM\n")
                                : QByteArray("CARIKOD;INDIRIM;INDIRIM2;INDIRIM3;FIYATTURU\n");
    // A customer the file names anew, and the same customer changed: both take effect.
    for (const QByteArray &file :
         {"CARIKOD;CARIADI;INDIRIM\n" + customer.left(customer.indexOf(';')) + ";BİR;0\n",
          head + customer + "\n"}) {
        // The first file creates the customer with INDIRIM 0, and the second sets the tested
        // values. Checking both shows that a change takes effect as well as a creation.
        const auto r = import(QStringLiteral("customers"), file);
        QVERIFY(r.written);
        QCOMPARE(r.rejected, 0);
    }
    // std::to_string writes the discount with six decimals, such as 5.000000, which the SQL takes
    // as a number.
    m_db->exec("INSERT INTO stok (STOKNO, KOD, ADI, KUR, LISTEFIYATI, MALIYET, KDV, INDIRIM)"
               " VALUES (1, 'A1', 'A', 'TL', 200, 118, 20, " +
               std::to_string(itemDiscount) + ")");
    Statement st = m_db->prepare(
        "SELECT KUR, LISTEFIYATI, INDIRIM, KAMPANYALI, KAMPANYAFIYATI, MALIYET, KDV FROM stok");
    QVERIFY(st.step());
    // Reads the seven selected columns, 0 to 6, in this order.
    const ItemPriceFields item = readPriceFields(st, 0, 6);
    // The single customer's number, whatever the import assigned.
    const qint32 carino = qint32(m_db->scalarInt("SELECT CARINO FROM cariler").value_or(0));

    const std::optional<CustomerPricing> byNumber = customerPricing(*m_db, carino);
    QVERIFY(byNumber);
    // A caller tied to this customer, from which sessionOfCaller builds the customer's pricing.
    Caller dealer;
    dealer.userNo = 1;
    dealer.customer = carino;
    const SessionContext session = sessionOfCaller(*m_db, dealer, 0);
    QCOMPARE(session.carino, carino);
    // Both sources must give the same rate and net price. The item is in TL, and Rates() is passed
    // empty.
    for (const ItemPricing &p : {priceItem(item, byNumber->discount, byNumber->atCost, Rates()),
                                 priceItem(item, session.customerDiscount, session.bdm, Rates())}) {
        QCOMPARE(p.discountRate, rate);
        QCOMPARE(p.netPrice, price);
    }
}

void TestErpImport::foldsOeNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("blanks") << QByteArray("1K0 698 151 A") << QByteArray("1K0698151A");
    QTest::newRow("small letters, dots, dashes, slash")
        << QByteArray("1k0-698.151/a") << QByteArray("1K0698151A");
    QTest::newRow("Turkish dotless and dotted i") << QByteArray("ıi İI") << QByteArray("IIII");
    QTest::newRow("Turkish letters") << QByteArray("şŞ çÇ ğĞ öÖ üÜ") << QByteArray("SSCCGGOOUU");
    QTest::newRow("other marked Latin letters") << QByteArray("é-à ñ") << QByteArray("EAN");
    // Ω has no Latin letter, so it drops out, and the rest is kept.
    QTest::newRow("other alphabets left out") << QByteArray("Ωmega 5") << QByteArray("MEGA5");
    // Only separators, so the result is empty.
    QTest::newRow("nothing left") << QByteArray(" -./ ") << QByteArray();
    // The literal is split so that the hex escape does not run into "12". The lone bytes are not
    // valid UTF-8 and are dropped.
    QTest::newRow("invalid UTF-8 left out") << QByteArray("\xff"
                                                          "12\xc3")
                                            << QByteArray("12");
}

void TestErpImport::foldsOeNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, folded);
    QCOMPARE(QByteArray::fromStdString(foldOeNumber(text.toStdString())), folded);
}

void TestErpImport::dropFolder()
{
    const QString folder = m_dir->filePath(u"gelen"_qs);
    QVERIFY(QDir().mkpath(folder));
    // put appends, so writing to a file again changes it between two looks.
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(bytes);
    };
    // Keeps what each look saw, so the next look can tell which files have stopped changing.
    erp::FolderLook look;
    // Files go in name order: the salespeople customers refer to come first in a look of their
    // own. The first look only notes what is there: a file is taken once it stopped changing.
    put(u"satici-1.csv"_qs, "SATICINO;ADI\n1;AHMET\n");
    QCOMPARE(erp::importDropFolder(*m_db, folder, look), 0);
    // satici-1.csv is unchanged since the first look and is imported. The result counts the files
    // handled in that look.
    QCOMPARE(erp::importDropFolder(*m_db, folder, look), 1);
    put(u"cari-1.csv"_qs, "CARIKOD;CARIADI;SATICINO\nC1;BİR;1\n");
    put(u"stok-1.csv"_qs, "KOD;ADI\nA1;BİR\n");
    put(u"stok-2.csv"_qs, "KOD;ADI;KDV\nA2;İKİ;118\n"); // rejected row: the file fails
    put(u"fiyat-1.csv"_qs, "KOD;ADI\nA3;ÜÇ\n");         // no such kind
    put(u".yaziliyor.tmp"_qs, "KOD;ADI\n");

    // The new files are only noted in this look.
    QCOMPARE(erp::importDropFolder(*m_db, folder, look), 0);
    // A4 is appended, so stok-1.csv has changed again and waits for a later look.
    put(u"stok-1.csv"_qs, "A4;DÖRT\n"); // still being written
    // cari-1, fiyat-1 and stok-2 are handled, one import and two failures, and each is counted.
    // cari-1 finds salesperson 1 from the earlier look.
    QCOMPARE(erp::importDropFolder(*m_db, folder, look), 3);
    // stok-1 has stopped changing and goes in with both A1 and A4.
    QCOMPARE(erp::importDropFolder(*m_db, folder, look), 1);
    // stok-2's rejected row refused the whole file, so A2 is absent.
    QCOMPARE(sqlText(*m_db, "SELECT KOD FROM stok ORDER BY KOD"), u"A1\nA4"_qs);
    QCOMPARE(sqlText(*m_db, "SELECT CARIKOD, SATICINO FROM cariler"), u"C1|1"_qs);

    // Taken files move to done/. Failed ones move to failed/, together with their rejects
    // (.red.csv) and a report (.rapor.txt).
    QDir done(folder + u"/done"_qs), failed(folder + u"/failed"_qs);
    QCOMPARE(done.entryList({u"*.csv"_qs}, QDir::Files, QDir::Name),
             (QStringList{u"cari-1.csv"_qs, u"satici-1.csv"_qs, u"stok-1.csv"_qs}));
    QCOMPARE(failed.entryList({u"*.csv"_qs}, QDir::Files, QDir::Name),
             (QStringList{u"fiyat-1.csv"_qs, u"stok-2.csv"_qs, u"stok-2.csv.red.csv"_qs}));
    QFile report(failed.filePath(u"stok-2.csv.rapor.txt"_qs));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(report.readAll()).contains(u"1 reddedilen"_qs));
    // Only the temporary file is left in the folder itself, never taken.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u".yaziliyor.tmp"_qs});

    // Each file's result is in the record of imports the console shows, newest first.
    QCOMPARE(sqlText(*m_db, "SELECT DOSYA, TUR, SONUC, YENI, REDDEDILEN FROM erp_aktarim"
                            " WHERE KAYNAK = 'klasör' ORDER BY SIRANO"),
             u"satici-1.csv|salespeople|tamam|1|0\ncari-1.csv|customers|tamam|1|0\n"
             "fiyat-1.csv||hata|0|0\nstok-2.csv|stock|hata|0|1\nstok-1.csv|stock|tamam|2|0"_qs);
    // The two newest entries: stok-1 first, then stok-2 with its report.
    const auto recent = erp::recentImports(*m_db, 2);
    QCOMPARE(recent.size(), size_t(2));
    QCOMPARE(recent[0].fileName, u"stok-1.csv"_qs);
    QVERIFY(recent[1].report.contains(u"1 reddedilen"_qs));
}

// A stock file of n rows whose names carry the tag.
static QByteArray stockFile(int n, const char *tag)
{
    // For n = 2 and tag T, the rows are K1;PARÇA T 1;1,5 and K2;PARÇA T 2;2,5, with prices in
    // decimal commas.
    QByteArray f = "KOD;ADI;LISTEFIYATI\n";
    for (int i = 1; i <= n; ++i)
        f += "K" + QByteArray::number(i) + ";PARÇA " + tag + " " + QByteArray::number(i) + ";" +
             QByteArray::number(i) + ",5\n";
    return f;
}

void TestErpImport::killedImportLeavesOldData()
{
    // The test needs the server binary next to it.
    QVERIFY(QFileInfo(exe()).isExecutable());
    import(QStringLiteral("stock"), stockFile(300, "ESKİ"));
    // The stored rows and their ARAMA search text, compared again after the crashes.
    const QString before =
        sqlText(*m_db, "SELECT STOKNO, KOD, ADI, LISTEFIYATI, ARAMA FROM stok ORDER BY STOKNO");
    m_db.reset(); // the import's process writes alone

    // Killed with the first 500 rows written, and with every row written but not committed.
    for (const char *point : {"import-first-batch", "import-before-commit"}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // KERVO_STOP_AT names the point where the server process stops. Without a stop mode it
        // dies there, which the CrashExit check below confirms.
        env.insert(QStringLiteral("KERVO_STOP_AT"), QString::fromLatin1(point));
        p.setProcessEnvironment(env);
        // 1200 rows with new names for codes K1 onward, so a run that committed would replace the
        // old names.
        p.start(exe(), {u"import"_qs, u"stock"_qs, u"--db"_qs,
                        QString::fromStdString(m_database->location()), u"--file"_qs,
                        write(u"yeni.csv"_qs, stockFile(1200, "YENİ"))});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }

    // Reopened only after both processes have ended.
    m_db = std::make_unique<Database>(m_database->location());
    // The rows match one for one, so nothing from the killed runs remains.
    QCOMPARE(
        sqlText(*m_db, "SELECT STOKNO, KOD, ADI, LISTEFIYATI, ARAMA FROM stok ORDER BY STOKNO"),
        before);
    // The index agrees: no new names, and all 300 old ones.
    QCOMPARE(searchCount(*m_db, {u"YENI"_qs}), 0);
    QCOMPARE(searchCount(*m_db, {u"ESKI"_qs}), 300);
}

void TestErpImport::searchesSeeOldDataDuringImport()
{
    import(QStringLiteral("stock"), stockFile(300, "ESKİ"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KERVO_STOP_AT"), QStringLiteral("import-before-commit"));
    // In "pause" mode the process prints a STOP line at the point and waits on its input instead
    // of dying.
    env.insert(QStringLiteral("KERVO_STOP_MODE"), QStringLiteral("pause"));
    p.setProcessEnvironment(env);
    p.start(exe(),
            {u"import"_qs, u"stock"_qs, u"--db"_qs, QString::fromStdString(m_database->location()),
             u"--file"_qs, write(u"yeni.csv"_qs, stockFile(400, "YENİ"))});
    QByteArray out;
    // Reads output until the STOP line arrives or a minute passes with no output.
    while (!out.contains("STOP import-before-commit") && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    QVERIFY2(out.contains("STOP import-before-commit"), out.constData());

    // Every row written, not yet committed: a reader sees the old stock whole.
    QCOMPARE(searchCount(*m_db, {u"ESKI"_qs}), 300);
    QCOMPARE(searchCount(*m_db, {u"YENI"_qs}), 0);
    QCOMPARE(m_db->scalarInt("SELECT COUNT(*) FROM stok").value_or(-1), 300);

    // A newline on its input lets the paused process go on and commit.
    p.write("\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    // After the commit, K1 to K300 carry new names and K301 to K400 are added, so only the new tag
    // is found.
    QCOMPARE(searchCount(*m_db, {u"ESKI"_qs}), 0);
    QCOMPARE(searchCount(*m_db, {u"YENI"_qs}), 400);
}

// A QCoreApplication is enough here, since exe() finds the binary through its applicationDirPath.
QTEST_GUILESS_MAIN(TestErpImport)
#include "tst_erpimport.moc"
