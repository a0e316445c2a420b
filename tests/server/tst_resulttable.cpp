/*
 * Checks the client side of the result-table wire format against the server's TableWriter.
 * decodeResultTable fills a LocalTable from the writer's JSON, decodeAnswerWithTable takes the
 * table out of one slot of a result array, and parseWireDateTime must agree with LocalTable's own
 * date conversion. Malformed tables must throw WireError, and decodeBase64 is checked on its own.
 */
#include "platform/rpc/resulttable.h"
#include "platform/table/localtable.h"
#include "wire/tablewriter.h"
#include "wire/transferobject.h"

#include <QTest>

using namespace kervo;
using wire::ColumnType;
using wire::TableWriter;

class TestResultTable : public QObject
{
    Q_OBJECT
private slots:
    void writerToTableKeepsEveryKind();
    void answerWithTableAndOthers();
    void dateTimeMatchesLocalTable_data();
    void dateTimeMatchesLocalTable();
    void malformedTableIsWireError_data();
    void malformedTableIsWireError();
    void base64();
};

// What the server writes is what the client's table holds, cell by cell, for every column type,
// empty cells, escapes, Turkish letters and arbitrary bytes.
void TestResultTable::writerToTableKeepsEveryKind()
{
    // Each row below supplies one value per column in the order these columns are added, so these
    // seven calls fix the cell positions read back later.
    TableWriter w;
    w.addColumn("SIRANO", ColumnType::Int32);
    w.addColumn("BOY", ColumnType::Int64);
    w.addColumn("TUTAR", ColumnType::Double);
    w.addColumn("SEC", ColumnType::Boolean);
    w.addColumn("STOKADI", ColumnType::String);
    w.addColumn("TARIH", ColumnType::DateTime);
    w.addColumn("RESIM", ColumnType::Blob);

    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(char(i));

    w.beginRow();
    // The smallest 32-bit value and a value past the 32-bit range probe both ends of the Int32 and
    // Int64 columns.
    w.addInt(-2147483648LL);
    w.addInt(5000000000LL);
    w.addDouble(1234567.891);
    w.addBool(true);
    // The text mixes a quote, a backslash, a tab, a newline and Turkish letters, each of which
    // must be escaped or encoded in the JSON and still come back unchanged.
    w.addString(QStringLiteral("FREN BALATASI ÖN \"çift\" \\ ters\tsekme\nsatır ğüşıöç İ"));
    w.addDateTime("2024-02-29T13:45:59");
    // Every byte value from 0 to 255, including zero and bytes that are not valid UTF-8, so the
    // blob path cannot lean on text handling.
    w.addBlob(allBytes);
    w.endRow();

    w.beginRow();
    for (int i = 0; i < 7; ++i)
        w.addNull();
    w.endRow();

    w.beginRow();
    w.addInt(7);
    w.addInt(0);
    w.addDouble(std::numeric_limits<double>::quiet_NaN()); // goes out empty
    w.addBool(false);
    w.addString(std::string_view("bozuk \xff\xfe metin")); // repaired, not unreadable
    w.addDateTime("2023-01-05");                           // a date alone
    w.addBlob("ab");
    w.endRow();
    QCOMPARE(w.rowCount(), 3);

    std::string json = w.finish();
    LocalTable t;
    decodeResultTable(json, t);
    QCOMPARE(t.fieldCount(), 7);
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.field(0).name, QStringLiteral("SIRANO"));
    QCOMPARE(t.field(0).type, FieldType::Int32);
    QCOMPARE(t.field(1).type, FieldType::Int64);
    QCOMPARE(t.field(2).type, FieldType::Double);
    QCOMPARE(t.field(3).type, FieldType::Boolean);
    QCOMPARE(t.field(4).type, FieldType::String);
    QCOMPARE(t.field(5).type, FieldType::DateTime);
    QCOMPARE(t.field(6).type, FieldType::Blob);

    // asInt yields a 64-bit value, so both the int32 minimum and the int64 value compare directly.
    QCOMPARE(t.asInt(0, 0), -2147483648LL);
    QCOMPARE(t.asInt(0, 1), 5000000000LL);
    QCOMPARE(t.asDouble(0, 2), 1234567.891);
    QCOMPARE(t.asBool(0, 3), true);
    QCOMPARE(t.asString(0, 4),
             QStringLiteral("FREN BALATASI ÖN \"çift\" \\ ters\tsekme\nsatır ğüşıöç İ"));
    QCOMPARE(t.asDateTime(0, 5), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 59)));
    QCOMPARE(t.asBytes(0, 6), QByteArray(allBytes.data(), qsizetype(allBytes.size())));

    for (int c = 0; c < 7; ++c)
        QVERIFY2(t.isNull(1, c), qPrintable(QString::number(c)));

    QVERIFY(t.isNull(2, 2));
    // Each of the two invalid bytes 0xFF and 0xFE becomes one replacement character.
    QCOMPARE(t.asString(2, 4), QStringLiteral("bozuk \uFFFD\uFFFD metin"));
    QCOMPARE(t.asDateTime(2, 5), QDateTime(QDate(2023, 1, 5), QTime(0, 0)));
    QCOMPARE(t.asBytes(2, 6), QByteArray("ab"));
    QCOMPARE(t.recNo(), 0);
}

void TestResultTable::answerWithTableAndOthers()
{
    // The table is element 2 of the result array; the number and the string sit before it.
    std::string answer =
        R"({"result":[12,"ad",{"columns":[{"name":"A","type":"int32"}],"rows":[[1],[2]]}]})";
    LocalTable t;
    std::vector<std::string> others;
    QVERIFY(decodeAnswerWithTable(answer, 2, t, &others));
    QCOMPARE(t.rowCount(), 2);
    QCOMPARE(t.asInt(1, 0), 2);
    // others gets the raw JSON text of all three elements, so the string keeps its quotes and the
    // table element is counted too.
    QCOMPARE(others.size(), size_t(3));
    QCOMPARE(others[0], std::string("12"));
    QCOMPARE(others[1], std::string("\"ad\""));

    std::string nullTable = R"({"result":[null]})";
    // A null in the table slot gives false and leaves t closed, while a slot past the end of the
    // array, below, is an error.
    QVERIFY(!decodeAnswerWithTable(nullTable, 0, t));
    QVERIFY(!t.isActive());
    std::string tooShort = R"({"result":[]})";
    QVERIFY_THROWS_EXCEPTION(WireError, decodeAnswerWithTable(tooShort, 0, t));
}

void TestResultTable::dateTimeMatchesLocalTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("OLE epoch") << "1899-12-30T00:00:00"
                               << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("leap day") << "2024-02-29T23:59:59"
                              << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    QTest::newRow("2000 leap") << "2000-02-29" << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    QTest::newRow("space form") << "2026-03-15 08:30:00"
                                << QDateTime(QDate(2026, 3, 15), QTime(8, 30));
    // Fractional seconds are accepted but dropped, so .250 gives the same value as 08:30:00.
    QTest::newRow("fraction dropped")
        << "2026-03-15T08:30:00.250" << QDateTime(QDate(2026, 3, 15), QTime(8, 30));
    QTest::newRow("1970") << "1970-01-01T00:00:01" << QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above.
    QTest::newRow("1900 no leap") << "1900-02-29" << QDateTime();
    QTest::newRow("month 13") << "2024-13-01" << QDateTime();
    QTest::newRow("April 31") << "2024-04-31" << QDateTime();
    QTest::newRow("hour 24") << "2024-04-01T24:00:00" << QDateTime();
    // A time part without seconds is rejected, though a date with no time at all is accepted.
    QTest::newRow("short time") << "2024-04-01T10:00" << QDateTime();
    QTest::newRow("letters") << "20x4-04-01" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestResultTable::dateTimeMatchesLocalTable()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    qint64 msecs = 0;
    const std::string s = text.toStdString();
    const bool ok = parseWireDateTime(s, &msecs);
    // An invalid expected QDateTime marks text that parseWireDateTime must reject; for accepted
    // text the value must equal what LocalTable itself computes for that date and time.
    QCOMPARE(ok, expected.isValid());
    if (ok)
        QCOMPARE(msecs, LocalTable::naiveMsecs(expected));
}

void TestResultTable::malformedTableIsWireError_data()
{
    QTest::addColumn<QString>("text");
    // Two columns, A int32 and B string, so a good row is a number then a text, and each row of
    // data below breaks exactly one rule.
    const QString cols =
        QStringLiteral(R"("columns":[{"name":"A","type":"int32"},{"name":"B","type":"string"}])");
    QTest::newRow("not JSON") << QStringLiteral("{\"columns\":[");
    QTest::newRow("not an object") << QStringLiteral("[1,2]");
    QTest::newRow("no rows") << QStringLiteral("{%1}").arg(cols);
    QTest::newRow("no columns") << QStringLiteral(R"({"rows":[]})");
    QTest::newRow("unknown type") << QStringLiteral(
        R"({"columns":[{"name":"A","type":"money"}],"rows":[]})");
    QTest::newRow("column without name")
        << QStringLiteral(R"({"columns":[{"type":"int32"}],"rows":[]})");
    QTest::newRow("short row") << QStringLiteral(R"({%1,"rows":[[1]]})").arg(cols);
    QTest::newRow("long row") << QStringLiteral(R"({%1,"rows":[[1,"a",2]]})").arg(cols);
    QTest::newRow("row not array") << QStringLiteral(R"({%1,"rows":[{"A":1}]})").arg(cols);
    QTest::newRow("text in int column") << QStringLiteral(R"({%1,"rows":[["1","a"]]})").arg(cols);
    QTest::newRow("fraction in int column")
        << QStringLiteral(R"({%1,"rows":[[1.5,"a"]]})").arg(cols);
    QTest::newRow("number in text column") << QStringLiteral(R"({%1,"rows":[[1,2]]})").arg(cols);
    QTest::newRow("bad date") << QStringLiteral(
        R"({"columns":[{"name":"T","type":"datetime"}],"rows":[["15.03.2026"]]})");
    QTest::newRow("bad base64") << QStringLiteral(
        R"({"columns":[{"name":"R","type":"blob"}],"rows":[["@@@@"]]})");
    // QString holds UTF-16, so a lone 0xFF byte could not pass through toStdString; the bytes are
    // therefore built directly where the data tag is checked.
    QTest::newRow("invalid UTF-8") << QString(); // the bytes are made in the test
}

// A broken table never half-fills the target: it is closed and the error says what was wrong.
void TestResultTable::malformedTableIsWireError()
{
    QFETCH(QString, text);
    LocalTable t;
    // t starts with a field and a row so the checks below show that old content is cleared, not
    // merely left untouched.
    t.defineFields({{"X", FieldType::Int32, {}}});
    t.appendRow();
    std::string json = text.toStdString();
    if (QTest::currentDataTag() == QByteArray("invalid UTF-8"))
        json = std::string(R"({"columns":[{"name":"B","type":"string"}],"rows":[["a)") + "\xff" +
               R"("]]})";
    QVERIFY_THROWS_EXCEPTION(WireError, decodeResultTable(json, t));
    QVERIFY(!t.isActive());
    QCOMPARE(t.rowCount(), 0);
    QVERIFY(!t.controlsDisabled());
}

void TestResultTable::base64()
{
    std::string out;
    QVERIFY(decodeBase64("", out));
    QVERIFY(out.empty());
    // Four characters make three bytes; one pad gives two bytes and two pads give one.
    QVERIFY(decodeBase64("TWFu", out));
    QCOMPARE(out, std::string("Man"));
    out.clear();
    QVERIFY(decodeBase64("TWE=", out));
    QCOMPARE(out, std::string("Ma"));
    out.clear();
    QVERIFY(decodeBase64("TQ==", out));
    QCOMPARE(out, std::string("M"));
    out.clear();
    QVERIFY(decodeBase64("TQ", out)); // padding is optional
    QCOMPARE(out, std::string("M"));
    // A single character holds only six bits, and a third pad and an inner space are rejected as
    // well.
    QVERIFY(!decodeBase64("T", out));
    QVERIFY(!decodeBase64("TQ===", out));
    QVERIFY(!decodeBase64("T Q=", out));
}

QTEST_GUILESS_MAIN(TestResultTable)
#include "tst_resulttable.moc"
