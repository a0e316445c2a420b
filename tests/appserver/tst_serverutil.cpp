/*
 * Data-driven Qt tests of server helpers: Turkish upper-casing and search folding, the search text
 * built from several fields, conversion between OLE day numbers (days from 1899-12-30 plus a
 * fraction of a day) and ISO text, money rounding to two decimals, the amounts of a basket line,
 * and writing an SQLite result as a typed JSON table. Each slot named *_data adds rows, and the
 * slot of the same name without the suffix runs once per row, reading the row's columns with
 * QFETCH.
 */
#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "wire/sonucbilgisi.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <nlohmann/json.hpp>

using namespace kervo;
using namespace kervo::appserver;

class TestServerUtil : public QObject
{
    Q_OBJECT
private slots:
    void turkishFolding_data();
    void turkishFolding();
    void searchTextKeepsFieldsApart();
    void oleToIso_data();
    void oleToIso();
    void isoToOle_data();
    void isoToOle();
    void roundMoney_data();
    void roundMoney();
    void lineAmountsOfALine();
    void writeTableTypesEveryCell();

private:
    // Holds the SQLite file that writeTableTypesEveryCell creates.
    QTemporaryDir m_dir;
};

void TestServerUtil::turkishFolding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("folded");
    QTest::newRow("dotted and dotless i")
        << QStringLiteral("iı İI") << QStringLiteral("II İI") << QStringLiteral("II II");
    QTest::newRow("every Turkish letter")
        << QStringLiteral("çğıöşü ÇĞİÖŞÜ") << QStringLiteral("ÇĞIÖŞÜ ÇĞİÖŞÜ")
        << QStringLiteral("CGIOSU CGIOSU");
    QTest::newRow("description") << QStringLiteral("debriyaj seti")
                                 << QStringLiteral("DEBRIYAJ SETI")
                                 << QStringLiteral("DEBRIYAJ SETI");
    QTest::newRow("what the search box sends")
        << QStringLiteral("DEBRIYAJ SETI") << QStringLiteral("DEBRIYAJ SETI")
        << QStringLiteral("DEBRIYAJ SETI");
    QTest::newRow("circumflex") << QStringLiteral("hâlâ kâğıt") << QStringLiteral("HÂLÂ KÂĞIT")
                                << QStringLiteral("HALA KAGIT");
    QTest::newRow("decomposed dotted i")
        << QStringLiteral("I\u0307") << QStringLiteral("I\u0307") << QStringLiteral("I");
    QTest::newRow("digits and marks")
        << QStringLiteral("1K0 615-301 a/b") << QStringLiteral("1K0 615-301 A/B")
        << QStringLiteral("1K0 615-301 A/B");
}

void TestServerUtil::turkishFolding()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, folded);
    QCOMPARE(turkishUpper(text), upper);
    QCOMPARE(searchFold(text), folded);
    // Folding what is already folded changes nothing, so stored text and query text can both be
    // folded.
    QCOMPARE(searchFold(folded), folded);
}

void TestServerUtil::searchTextKeepsFieldsApart()
{
    // The empty middle field is left out, and the other two are folded and joined with " | ".
    const QString t = searchText({QStringLiteral("ŞAFT KEÇESİ"), QString(), QStringLiteral("abc")});
    QCOMPARE(t, QStringLiteral("SAFT KECESI | ABC"));
    // The end of one field and the start of the next never form a match.
    QVERIFY(!t.contains(QStringLiteral("IA")));
}

void TestServerUtil::oleToIso_data()
{
    QTest::addColumn<double>("ole");
    QTest::addColumn<QString>("iso");
    // Day 0 is the epoch, so day 2 is the first day of 1900; the fraction is the time of day, so
    // .5 is noon.
    QTest::newRow("epoch") << 0.0 << QStringLiteral("1899-12-30T00:00:00");
    QTest::newRow("1900-01-01") << 2.0 << QStringLiteral("1900-01-01T00:00:00");
    QTest::newRow("demo day at noon") << 44895.5 << QStringLiteral("2022-11-30T12:00:00");
    QTest::newRow("quarter past six")
        << 44895.0 + (18 * 60 + 15) / 1440.0 << QStringLiteral("2022-11-30T18:15:00");
    // 1.4 seconds rounds down to 1 second; 86399.8 seconds rounds up to 86400, which carries into
    // the next day.
    QTest::newRow("rounds to the second")
        << 44895.0 + 1.4 / 86400.0 << QStringLiteral("2022-11-30T00:00:01");
    QTest::newRow("last moment rounds into the next day")
        << 44895.0 + 86399.8 / 86400.0 << QStringLiteral("2022-12-01T00:00:00");
    // -1.25 means day -1 with a quarter day counted forward from its midnight, giving 06:00, not
    // 18:00 of the day before.
    QTest::newRow("before the epoch the time runs forward")
        << -1.25 << QStringLiteral("1899-12-29T06:00:00");
    // NaN and any value that falls outside years 1 to 9999, before or after rounding, gives an
    // empty string.
    QTest::newRow("not a number") << std::nan("") << QString();
    QTest::newRow("last day of 9999") << 2958465.75 << QStringLiteral("9999-12-31T18:00:00");
    QTest::newRow("first day of year 1") << -693593.0 << QStringLiteral("0001-01-01T00:00:00");
    QTest::newRow("after 9999") << 2958466.0 << QString();
    QTest::newRow("rounds past 9999") << 2958465.0 + 86399.8 / 86400.0 << QString();
    QTest::newRow("before year 1") << -693594.0 << QString();
    // Beyond any 64-bit day number: converting it was undefined.
    QTest::newRow("far beyond any date") << 1e300 << QString();
    QTest::newRow("far before any date") << -1e19 << QString();
}

void TestServerUtil::oleToIso()
{
    QFETCH(double, ole);
    QFETCH(QString, iso);
    QCOMPARE(oleDateToIso(ole), iso);
}

void TestServerUtil::isoToOle_data()
{
    QTest::addColumn<QString>("iso");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("ole");
    // A bare date gives a whole day; a space in place of T is also accepted.
    QTest::newRow("date") << QStringLiteral("2022-11-30") << true << 44895.0;
    QTest::newRow("moment") << QStringLiteral("2022-11-30T12:00:00") << true << 44895.5;
    QTest::newRow("SQL form") << QStringLiteral("2022-11-30 06:00:00") << true << 44895.25;
    QTest::newRow("before the epoch") << QStringLiteral("1899-12-29T06:00:00") << true << -1.25;
    QTest::newRow("no such day") << QStringLiteral("2022-02-30") << false << 0.0;
    QTest::newRow("no such hour") << QStringLiteral("2022-11-30T25:00:00") << false << 0.0;
    QTest::newRow("trailing text") << QStringLiteral("2022-11-30x") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
}

void TestServerUtil::isoToOle()
{
    QFETCH(QString, iso);
    QFETCH(bool, valid);
    QFETCH(double, ole);
    const auto v = isoToOleDate(iso);
    QCOMPARE(v.has_value(), valid);
    if (valid) {
        QCOMPARE(*v, ole);
        // The round trip is checked on as many characters as the input has, so "2022-11-30" is
        // compared with the first 10 characters of the full text, and the space form with its T
        // form.
        QCOMPARE(oleDateToIso(*v).left(iso.size()), QString(iso).replace(u' ', u'T'));
    }
}

void TestServerUtil::roundMoney_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("half up") << 0.125 << 0.13;
    QTest::newRow("half away from zero below zero") << -0.125 << -0.13;
    // 1.005 and 2.675 are stored as doubles just below the half, yet they round up as the decimal
    // text would.
    QTest::newRow("decimal 1.005 is a half") << 1.005 << 1.01;
    QTest::newRow("decimal 2.675 is a half") << 2.675 << 2.68;
    QTest::newRow("below half") << 1.004999 << 1.0;
    QTest::newRow("one decimal stays") << 1234.5 << 1234.5;
    QTest::newRow("zero") << 0.0 << 0.0;
    // 3 * 19.99 is not exactly 59.97 as a double, and rounding brings it there.
    QTest::newRow("product of a price") << 3 * 19.99 << 59.97;
    QTest::newRow("large") << 12345678.915 << 12345678.92;
    QTest::newRow("tiny") << 0.004 << 0.0;
}

void TestServerUtil::roundMoney()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(appserver::roundMoney(value), rounded);
}

void TestServerUtil::lineAmountsOfALine()
{
    // 3 x 99.99 at 12.5 % discount and 18 % VAT: the unit prices as the add-to-basket dialog
    // shows them (99.99 - 12.50 = 87.49; 87.49 x 1.18 = 103.2382 -> 103.24), the line from them.
    const LineAmounts a = lineAmounts(3, 99.99, 12.5, 18);
    QCOMPARE(a.gross, 299.97);
    QCOMPARE(a.discount, 37.5);
    QCOMPARE(a.net, 262.47);
    QCOMPARE(a.netUnitPrice, 87.49);
    QCOMPARE(a.vat, 47.25);
    QCOMPARE(a.total, 309.72);
    // 9.90 at 15 %: the net unit price is 9.90 - 1.49, not round(9.90 x 0.85) = 8.42.
    QCOMPARE(lineAmounts(1, 9.90, 15, 18).netUnitPrice, 8.41);
    // No discount below 0.0001 %.
    QCOMPARE(lineAmounts(1, 9.90, 0.0001, 18).netUnitPrice, 9.90);
}

void TestServerUtil::writeTableTypesEveryCell()
{
    Database db(m_dir.filePath(QStringLiteral("table.sqlite")).toStdString());
    // The first row holds a value in each column and the second mostly NULLs; B keeps booleans as
    // 0 and 1, and T holds one bare date and one full moment.
    db.exec("CREATE TABLE t (N INTEGER, D DOUBLE PRECISION, B INTEGER, S TEXT, T TEXT, X BLOB)");
    db.exec("INSERT INTO t VALUES (1, 2.5, 1, 'Şaft', '2022-11-30', x'0102'),"
            " (NULL, NULL, 0, NULL, '2022-11-30T08:15:00', NULL)");
    Statement st = db.prepare("SELECT N, D, B, S, T, X FROM t ORDER BY rowid");
    TableWriter out;
    // Writes each row with the column names and types given here and returns how many rows it
    // wrote.
    const int rows = writeTable(out, st,
                                {{"N", ColumnType::Int32},
                                 {"D", ColumnType::Double},
                                 {"B", ColumnType::Boolean},
                                 {"S", ColumnType::String},
                                 {"T", ColumnType::DateTime},
                                 {"X", ColumnType::Blob}});
    QCOMPARE(rows, 2);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(out.finish());
    QCOMPARE(j["columns"].size(), size_t(6));
    // Each column entry carries its type name; the DateTime column is written as "datetime".
    QCOMPARE(j["columns"][4]["type"].get<std::string>(), std::string("datetime"));
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(
        R"([[1, 2.5, true, "Şaft", "2022-11-30T00:00:00", "AQI="],
            [null, null, false, null, "2022-11-30T08:15:00", null]])");
    // Comparing the dumps checks every cell's value and type in row order.
    QCOMPARE(j["rows"].dump(), expected.dump());
}

QTEST_GUILESS_MAIN(TestServerUtil)
#include "tst_serverutil.moc"
