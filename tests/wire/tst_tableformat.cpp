// The result-table format of src/wire on its own: what the writer writes, the reader hands to its
// sink, cell by cell and type by type; the date and base64 codecs both sides share.
#include "wire/base64.h"
#include "wire/columntype.h"
#include "wire/tablereader.h"
#include "wire/tablewriter.h"
#include "wire/transferobject.h"
#include "wire/wiredatetime.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kervo;
using namespace kervo::wire;

namespace {

// A sink that writes down every call as text, so that a whole table compares in one QCOMPARE.
class RecordingSink
{
public:
    // The calls so far, one line per call except the cells, which are gathered in m_cells and
    // written as one line by endRow.
    QString record;

    void columns(const std::vector<TableColumn> &columns)
    {
        QStringList list;
        for (const TableColumn &c : columns)
            list << QString::fromUtf8(c.name.data(), qsizetype(c.name.size())) + u':' +
                        QLatin1String(columnTypeName(c.type));
        record += QStringLiteral("columns ") + list.join(u' ') + u'\n';
    }
    // The reader announces the row count before the rows, so it appears as its own line.
    void reserveRows(size_t rows) { record += QStringLiteral("rows %1\n").arg(rows); }
    void beginRow() { m_cells.clear(); }
    void null() { m_cells << QStringLiteral("null"); }
    void integer(qint64 v) { m_cells << QStringLiteral("int %1").arg(v); }
    // The shortest form that reads back as the same double, so 1234567.891 prints as written.
    void real(double v)
    {
        m_cells << QStringLiteral("real ") +
                       QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    void boolean(bool v) { m_cells << (v ? QStringLiteral("true") : QStringLiteral("false")); }
    void text(std::string_view v)
    {
        m_cells << QStringLiteral("text ") + QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    // Adds the naive milliseconds to midnight of 1970-01-01 in UTC, so no local time zone shifts
    // the printed time.
    void dateTime(qint64 naiveMsecs)
    {
        const QDateTime moment =
            QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(naiveMsecs);
        m_cells << QStringLiteral("moment ") +
                       moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    void bytes(std::string_view v)
    {
        m_cells << QStringLiteral("bytes ") +
                       QString::fromLatin1(QByteArray(v.data(), qsizetype(v.size())).toHex());
    }
    void endRow() { record += m_cells.join(QStringLiteral(" | ")) + u'\n'; }

private:
    QStringList m_cells;
};

// Feeds the JSON text to readTable and returns the record written by the sink.
QString readBack(std::string json)
{
    RecordingSink sink;
    readTable(json, sink);
    return sink.record;
}

// The order here matches the column names in everyTypeRoundTrips and the joined names expected in
// columnTypeNames.
const ColumnType kAllTypes[] = {ColumnType::Int32,   ColumnType::Int64,  ColumnType::Double,
                                ColumnType::Boolean, ColumnType::String, ColumnType::DateTime,
                                ColumnType::Blob};

} // namespace

class TestTableFormat : public QObject
{
    Q_OBJECT
private slots:
    void columnTypeNames();
    void everyTypeRoundTrips();
    void writtenDateTimes_data();
    void writtenDateTimes();
    void answerWithTable();
    void base64RoundTrip_data();
    void base64RoundTrip();
};

void TestTableFormat::columnTypeNames()
{
    QStringList names;
    for (ColumnType type : kAllTypes) {
        names << QLatin1String(columnTypeName(type));
        ColumnType back = ColumnType::String;
        // Every name must map back to its own type.
        QVERIFY(columnTypeFromName(columnTypeName(type), &back));
        QCOMPARE(back, type);
    }
    QCOMPARE(names.join(u' '), QStringLiteral("int32 int64 double boolean string datetime blob"));
    ColumnType unchanged = ColumnType::Blob;
    // An unknown name and a name in the wrong case are both refused, and the output value is left
    // at Blob.
    QVERIFY(!columnTypeFromName("money", &unchanged));
    QVERIFY(!columnTypeFromName("Int32", &unchanged));
    QCOMPARE(unchanged, ColumnType::Blob);
}

// Every column type with a value, an empty cell and its edge values, through writer and reader.
void TestTableFormat::everyTypeRoundTrips()
{
    TableWriter w;
    const char *names[] = {"SIRANO", "BOY", "TUTAR", "SEC", "STOKADI", "TARIH", "RESIM"};
    for (size_t i = 0; i < std::size(kAllTypes); ++i)
        w.addColumn(names[i], kAllTypes[i]);

    // The first row holds edge values: the lowest qint32, an int64 beyond 32 bits, a string with
    // quotes, a backslash, a tab and Turkish letters to test escaping, and a blob containing a NUL
    // byte and 0xff.
    w.beginRow();
    w.addInt(std::numeric_limits<qint32>::min());
    w.addInt(5000000000LL);
    w.addDouble(1234567.891);
    w.addBool(true);
    w.addString(QStringLiteral("ÖN \"çift\" \\ ters\tsekme ğüşıİ"));
    w.addDateTime("2024-02-29T13:45:59");
    w.addBlob(std::string_view("\x00\xff\x10", 3));
    w.endRow();

    // A row with a null in every column.
    w.beginRow();
    for (int i = 0; i < w.columnCount(); ++i)
        w.addNull();
    w.endRow();

    w.beginRow();
    w.addInt(0);
    w.addInt(-1);
    w.addDouble(std::numeric_limits<double>::infinity()); // no JSON for it: empty
    w.addBool(false);
    // The empty string and the empty blob below must come back as empty values, not as null.
    w.addString(std::string_view(""));
    w.addDateTime("2023-01-05"); // a date alone is midnight
    w.addBlob(std::string_view());
    w.endRow();
    QCOMPARE(w.rowCount(), 3);

    // The whole table is compared in one string: the header, the row count, then one line per row
    // with cells separated by " | ".
    QCOMPARE(readBack(w.finish()),
             QStringLiteral("columns SIRANO:int32 BOY:int64 TUTAR:double SEC:boolean "
                            "STOKADI:string TARIH:datetime RESIM:blob\n"
                            "rows 3\n"
                            "int -2147483648 | int 5000000000 | real 1234567.891 | true | "
                            "text ÖN \"çift\" \\ ters\tsekme ğüşıİ | moment 2024-02-29 13:45:59 | "
                            "bytes 00ff10\n"
                            "null | null | null | null | null | null | null\n"
                            "int 0 | int -1 | null | false | text  | moment 2023-01-05 00:00:00 | "
                            "bytes \n"));
}

// What the writer makes of the date texts it is given: the one form on the wire, or an empty
// cell for what is no date.
void TestTableFormat::writtenDateTimes_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("cell");
    // The accepted forms are written as YYYY-MM-DDTHH:MM:SS. An impossible date, the Turkish
    // day.month.year form and an empty text are written as JSON null.
    QTest::newRow("wire form") << "2026-03-15T08:30:00"
                               << R"("2026-03-15T08:30:00")";
    QTest::newRow("date alone") << "2026-03-15"
                                << R"("2026-03-15T00:00:00")";
    QTest::newRow("SQL form") << "2026-03-15 08:30:00"
                              << R"("2026-03-15T08:30:00")";
    QTest::newRow("fraction dropped") << "2026-03-15 08:30:00.250"
                                      << R"("2026-03-15T08:30:00")";
    QTest::newRow("leap day") << "2024-02-29"
                              << R"("2024-02-29T00:00:00")";
    QTest::newRow("no leap day") << "2023-02-29"
                                 << "null";
    QTest::newRow("month 13") << "2024-13-01"
                              << "null";
    QTest::newRow("Turkish form") << "15.03.2026"
                                  << "null";
    QTest::newRow("empty") << ""
                           << "null";
}

void TestTableFormat::writtenDateTimes()
{
    QFETCH(QString, given);
    QFETCH(QString, cell);
    TableWriter w;
    w.addColumn("T", ColumnType::DateTime);
    w.beginRow();
    w.addDateTime(given.toStdString());
    w.endRow();
    const QString json = QString::fromStdString(w.finish());
    QCOMPARE(
        json,
        QStringLiteral(R"({"columns":[{"name":"T","type":"datetime"}],"rows":[[%1]]})").arg(cell));
    // What the writer writes, the codec reads back to the same moment.
    WireDateTime written, read;
    // mid(1, 19) drops the opening quote and keeps the 19 characters of the wire form. The
    // fraction row requires parseDateTime to ignore .250 as well, since both sides must give the
    // same milliseconds.
    if (cell != QLatin1String("null")) {
        QVERIFY(parseDateTime(given.toStdString(), &written));
        QVERIFY(parseDateTime(cell.mid(1, 19).toStdString(), &read));
        QCOMPARE(naiveMsecs(read), naiveMsecs(written));
    }
}

void TestTableFormat::answerWithTable()
{
    // The table sits at index 1 of the result array and is fed to the sink. Every element goes
    // into others as raw JSON text, with null in the table's slot.
    std::string answer =
        R"({"result":[7,{"columns":[{"name":"A","type":"string"}],"rows":[["x"]]},[1,2]]})";
    RecordingSink sink;
    std::vector<std::string> others;
    QVERIFY(readAnswerWithTable(answer, 1, sink, &others));
    QCOMPARE(sink.record, QStringLiteral("columns A:string\nrows 1\ntext x\n"));
    QCOMPARE(others, (std::vector<std::string>{"7", "null", "[1,2]"}));

    // A null at the index asked for returns false and leaves the sink untouched. An index past the
    // end of the array throws WireError.
    std::string empty = R"({"result":[null]})";
    RecordingSink untouched;
    QVERIFY(!readAnswerWithTable(empty, 0, untouched, nullptr));
    QVERIFY(untouched.record.isEmpty());
    QVERIFY_THROWS_EXCEPTION(WireError, readAnswerWithTable(empty, 1, untouched, nullptr));
}

void TestTableFormat::base64RoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Lengths 0 to 4 cover no padding, two '=', one '=', no padding, and a second group of four
    // characters.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one") << QByteArray("M");
    QTest::newRow("two") << QByteArray("Ma");
    QTest::newRow("three") << QByteArray("Man");
    QTest::newRow("four") << QByteArray("Mana");
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("every byte") << all;
}

// The codec agrees with Qt's base64 both ways.
void TestTableFormat::base64RoundTrip()
{
    QFETCH(QByteArray, bytes);
    // The "x" and "y" prefixes check that both functions append to their string instead of
    // replacing it; substr(1) strips the prefix before decoding.
    std::string text = "x";
    appendBase64(text, std::string_view(bytes.constData(), size_t(bytes.size())));
    QCOMPARE(QByteArray::fromStdString(text), "x" + bytes.toBase64());
    std::string back = "y";
    QVERIFY(decodeBase64(std::string_view(text).substr(1), back));
    QCOMPARE(QByteArray::fromStdString(back), "y" + bytes);
}

QTEST_GUILESS_MAIN(TestTableFormat)
#include "tst_tableformat.moc"
