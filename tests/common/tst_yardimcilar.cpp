// Rounding, money display, table tests, URL encoding and text helpers.
#include "common/metin.h"
#include "common/parabicimle.h"
#include "common/tablotestleri.h"
#include "common/urlkodla.h"
#include "common/yuvarla.h"
#include "platform/table/localtable.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace kervo;

class TestYardimcilar : public QObject
{
    Q_OBJECT
private slots:
    void ikiHaneYuvarla_data();
    void ikiHaneYuvarla();
    void ikiHaneYuvarlaVarsayilanYerel();
    void paraBicimle_data();
    void paraBicimle();
    void paraBicimleYalnizKesirliSutunlar();
    void doluMu();
    void seciliVarMi_data();
    void seciliVarMi();
    void seciliVarMiKapaliVeBosTabloyuOynatmaz();
    void urlKodla_data();
    void urlKodla();
    void urlKodlaDegerleriKorur_data();
    void urlKodlaDegerleriKorur();
    void kirpVeBuyukHarf();
};

// Maps the data column's locale tag to a QLocale: "tr" gives Turkish/Turkey and any other tag
// gives US English, so the same rows are checked with a comma and with a dot as the decimal
// separator.
static QLocale yerel(const QString &name)
{
    return name == QLatin1String("tr") ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestYardimcilar::ikiHaneYuvarla_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Every case is added once per locale, with the tag in front of the row name (for example "tr
    // half up"), so IkiHaneYuvarla must give the same number whatever separator the locale uses.
    for (const QString &loc : {QStringLiteral("tr"), QStringLiteral("en")}) {
        auto row = [&](const char *name, double v, double e) {
            QTest::addRow("%s %s", qPrintable(loc), name) << loc << v << e;
        };
        row("half up", 0.125, 0.13);
        row("half away from zero", -0.125, -0.13);
        row("one decimal kept", 1234.5, 1234.5);
        row("zero (.00 reads back as 0)", 0.0, 0.0);
        row("below one", 0.994, 0.99);
        row("grouped million", 1234567.891, 1234567.89);
        // As a double, 2.675 is stored a little below 2.675, yet 2.68 is expected, so the rounding
        // cannot act on the raw binary value alone.
        row("binary just below half", 2.675, 2.68);
        row("large with grouping", 9876543210.555, 9876543210.56);
        row("negative grouped", -1234567.885, -1234567.89);
        // -0.004 must round to zero; QCOMPARE on doubles sees -0.0 and 0.0 as equal, so the sign
        // of the zero is not checked here.
        row("tiny negative to zero", -0.004, 0.0);
    }
}

void TestYardimcilar::ikiHaneYuvarla()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(double, expected);
    // The locale is passed in explicitly; ikiHaneYuvarlaVarsayilanYerel covers the overload that
    // falls back to the default locale.
    QCOMPARE(IkiHaneYuvarla(value, yerel(locale)), expected);
}

void TestYardimcilar::ikiHaneYuvarlaVarsayilanYerel()
{
    // A default-constructed QLocale is a copy of the current default, so saving it first lets the
    // last line put the default back for the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(IkiHaneYuvarla(1234.565), 1234.57);
    QCOMPARE(IkiHaneYuvarla(-0.125), -0.13);
    QLocale::setDefault(saved);
}

void TestYardimcilar::paraBicimle_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tr million") << "tr" << 1234567.891 << "1.234.567,89";
    QTest::newRow("en million") << "en" << 1234567.891 << "1,234,567.89";
    QTest::newRow("tr half") << "tr" << 0.5 << "0,50";
    QTest::newRow("en half") << "en" << 0.5 << "0.50";
    QTest::newRow("tr zero") << "tr" << 0.0 << "0,00";
    QTest::newRow("tr negative") << "tr" << -1500.005 << "-1.500,01";
}

void TestYardimcilar::paraBicimle()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    LocalTable t;
    t.defineFields({{QStringLiteral("TUTAR"), FieldType::Double, {}}});
    t.setValue(t.appendRow(), 0, value);
    // ParaBicimle sets the money format on the Double column, and displayText then applies the
    // locale it is given: 1234567.891 reads "1.234.567,89" in Turkish and "1,234,567.89" in
    // English, and -1500.005 rounds away from zero to "-1.500,01".
    ParaBicimle(t);
    QCOMPARE(t.displayText(0, 0, yerel(locale)), expected);
}

void TestYardimcilar::paraBicimleYalnizKesirliSutunlar()
{
    LocalTable t;
    // Five columns of mixed types: only the two Double columns get kParaBicimi, and the Int32,
    // String and DateTime columns keep an empty display format.
    t.defineFields({{QStringLiteral("ADET"), FieldType::Int32, {}},
                    {QStringLiteral("ADI"), FieldType::String, {}},
                    {QStringLiteral("TARIH"), FieldType::DateTime, {}},
                    {QStringLiteral("FIYAT"), FieldType::Double, {}},
                    {QStringLiteral("ISKONTO"), FieldType::Double, {}}});
    ParaBicimle(t);
    QCOMPARE(t.field(0).displayFormat, QString());
    QCOMPARE(t.field(1).displayFormat, QString());
    QCOMPARE(t.field(2).displayFormat, QString());
    QCOMPARE(t.field(3).displayFormat, kParaBicimi);
    QCOMPARE(t.field(4).displayFormat, kParaBicimi);
}

void TestYardimcilar::doluMu()
{
    LocalTable t;
    // DoluMu is false with no fields, still false with fields but no rows, true once a row exists,
    // and false again after close().
    QVERIFY(!DoluMu(t));
    t.defineFields({{QStringLiteral("SEC"), FieldType::Int32, {}}});
    QVERIFY(!DoluMu(t));
    t.appendRow();
    QVERIFY(DoluMu(t));
    t.close();
    QVERIFY(!DoluMu(t));
}

void TestYardimcilar::seciliVarMi_data()
{
    QTest::addColumn<QList<int>>("sec");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("current"); // -1: positioned past the last row
    // sec holds the SEC value of each row in order, and current is the row SeciliVarMi must leave
    // the cursor on, which is the first row whose SEC is exactly 1.
    QTest::newRow("third alone") << QList<int>{0, 0, 1, 0, 0} << true << 2;
    QTest::newRow("first of several") << QList<int>{0, 1, 1} << true << 1;
    QTest::newRow("first row") << QList<int>{1} << true << 0;
    QTest::newRow("none") << QList<int>{0, 0, 0} << false << -1;
    // Only the value 1 counts as selected, so 2 and -1 leave the table at eof like the all-zero
    // row.
    QTest::newRow("other values are not 1") << QList<int>{2, -1, 0} << false << -1;
}

void TestYardimcilar::seciliVarMi()
{
    QFETCH(QList<int>, sec);
    QFETCH(bool, expected);
    QFETCH(int, current);
    LocalTable t;
    t.defineFields({{QStringLiteral("SIRANO"), FieldType::Int32, {}},
                    {QStringLiteral("SEC"), FieldType::Int32, {}}});
    for (int i = 0; i < sec.size(); ++i) {
        const int row = t.appendRow();
        t.setValue(row, 0, i + 1);
        t.setValue(row, 1, sec[i]);
    }
    t.setRecNo(int(sec.size()) - 1); // start from somewhere other than the first row

    // The search starts from the first row, not from the current one. With {0, 1, 1} and the
    // cursor placed on row 2, it stops on row 1. With no match it leaves the table at eof.
    QCOMPARE(SeciliVarMi(t), expected);
    if (current >= 0) {
        QVERIFY(!t.eof());
        QCOMPARE(t.recNo(), current);
        // SIRANO was written as the row index plus 1, so reading it confirms that the field values
        // follow recNo.
        QCOMPARE(t.fieldValue(QStringLiteral("SIRANO")).toInt(), current + 1);
    } else {
        QVERIFY(t.eof());
    }
}

void TestYardimcilar::seciliVarMiKapaliVeBosTabloyuOynatmaz()
{
    LocalTable closed;
    // On a closed table, and on an open table with no rows, SeciliVarMi returns false and recNo
    // stays -1.
    QVERIFY(!SeciliVarMi(closed));
    QCOMPARE(closed.recNo(), -1);

    LocalTable empty;
    empty.defineFields({{QStringLiteral("SEC"), FieldType::Int32, {}}});
    QVERIFY(!SeciliVarMi(empty));
    QCOMPARE(empty.recNo(), -1);
}

void TestYardimcilar::urlKodla_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Letters, digits, the URL separators and the comma in the value all pass through unchanged.
    QTest::newRow("plain stays") << "https://bayi.example.com.tr/"
                                    "velkart.html?carino=1234&sube=KERVE&firmasi=ABC&bakiye=100,50"
                                 << "https://bayi.example.com.tr/"
                                    "velkart.html?carino=1234&sube=KERVE&firmasi=ABC&bakiye=100,50";
    // Non-ASCII letters come out as percent-encoded UTF-8 bytes, and the blank becomes %20 rather
    // than '+'.
    QTest::newRow("blank and Turkish letters") << QStringLiteral("http://h/a?firmasi=ÇİĞ OTO")
                                               << "http://h/a?firmasi=%C3%87%C4%B0%C4%9E%20OTO";
    // A literal '%', '+' and '#' are encoded themselves, so none of them can be read as an escape,
    // a space or a fragment start.
    QTest::newRow("percent plus hash") << "http://h/a?x=100%+5#"
                                       << "http://h/a?x=100%25%2B5%23";
}

void TestYardimcilar::urlKodla()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(URLKodla(url), expected);
}

void TestYardimcilar::urlKodlaDegerleriKorur_data()
{
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QString>("bakiye");
    QTest::newRow("turkish") << QStringLiteral("ŞAHİN OTO ÇÖĞÜ ıi") << QStringLiteral("1.234,50");
    QTest::newRow("symbols") << QStringLiteral("A+B %10 #1 \"x\" <y>") << QStringLiteral("-0,01");
}

void TestYardimcilar::urlKodlaDegerleriKorur()
{
    QFETCH(QString, firma);
    QFETCH(QString, bakiye);
    const QString url =
        QStringLiteral("https://bayi.example.com.tr/velkart.html?carino=1234&sube=KERVE") +
        QStringLiteral("&firmasi=") + firma + QStringLiteral("&bakiye=") + bakiye;
    const QString encoded = URLKodla(url);
    // Every character of the result must be printable ASCII, strictly between space and DEL.
    for (QChar c : encoded)
        QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7F, qPrintable(encoded));

    // Strict parsing rejects any stray character. Decoding each query item back must then give
    // exactly the value that went in, so the encoding loses nothing from the Turkish letters or
    // the symbols.
    const QUrl parsed(encoded, QUrl::StrictMode);
    QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
    QCOMPARE(parsed.host(), QStringLiteral("bayi.example.com.tr"));
    QCOMPARE(parsed.path(), QStringLiteral("/velkart.html"));
    const QUrlQuery query(parsed);
    QCOMPARE(query.queryItemValue(QStringLiteral("carino"), QUrl::FullyDecoded),
             QStringLiteral("1234"));
    QCOMPARE(query.queryItemValue(QStringLiteral("firmasi"), QUrl::FullyDecoded), firma);
    QCOMPARE(query.queryItemValue(QStringLiteral("bakiye"), QUrl::FullyDecoded), bakiye);
}

void TestYardimcilar::kirpVeBuyukHarf()
{
    // kirp strips leading and trailing whitespace and control characters such as \x01; a string
    // made only of them becomes empty.
    QCOMPARE(kirp(QStringLiteral("\t  AB C \r\n\x01")), QStringLiteral("AB C"));
    QCOMPARE(kirp(QStringLiteral(" \x02 ")), QString());
    QCOMPARE(buyukHarf(QStringLiteral("iıüşçöğ abc")), QStringLiteral("IIÜŞÇÖĞ ABC"));
    QCOMPARE(buyukHarf(QStringLiteral("straße")).size(), 6);
}

// Runs under a QCoreApplication only, since none of these helpers needs widgets.
QTEST_GUILESS_MAIN(TestYardimcilar)
#include "tst_yardimcilar.moc"
