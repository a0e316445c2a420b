/*
 * Exercises the in-memory typed table: fields are defined once, rows come either from appendRow
 * with setValue or from the beginRow, append and endRow fast path, and cells are read back through
 * typed accessors and walked with a cursor. Changes made through edit and setFieldValue stay in a
 * buffer until post writes them or cancel drops them. LocalTableModel is checked by Qt's model
 * tester while the table changes, including while its controls are disabled. The last test drives
 * formatNumber with a mask, a value and a locale.
 */
#include "platform/table/localtable.h"
#include "platform/table/localtablemodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace kervo;

class TestLocalTable : public QObject
{
    Q_OBJECT
private slots:
    void typedCellsAndCursor();
    void fastFillMatchesSetValue();
    void editPostAndLocate();
    void modelFollowsTable();
    void formatNumber_data();
    void formatNumber();
};

// Six fields of the types the tests use; column 3 (SEC) is left unset in most tests so that null
// handling can be checked.
static QList<LocalTable::Field> basketFields()
{
    return {{"SIRANO", FieldType::Int32, {}},   {"STOKADI", FieldType::String, {}},
            {"TUTAR", FieldType::Double, {}},   {"SEC", FieldType::Int32, {}},
            {"TARIH", FieldType::DateTime, {}}, {"VAR", FieldType::Boolean, {}}};
}

void TestLocalTable::typedCellsAndCursor()
{
    LocalTable t;
    // Without field definitions the table is inactive; defineFields makes it active even with no
    // rows.
    QVERIFY(!t.isActive());
    t.defineFields(basketFields());
    QVERIFY(t.isActive());
    QVERIFY(t.eof());
    // With no rows the cursor sits at -1 and eof is already true.
    QCOMPARE(t.recNo(), -1);
    for (int i = 0; i < 3; ++i) {
        const int r = t.appendRow();
        t.setValue(r, 0, 10 + i);
        t.setValue(r, 1, QStringLiteral("ŞAFT KEÇESİ %1").arg(i));
        t.setValue(r, 2, 1.5 * i);
    }
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.value(1, 0).toInt(), 11);
    QCOMPARE(t.asString(2, 1), QStringLiteral("ŞAFT KEÇESİ 2"));
    // Column 3 was never set, so it reads as null and asInt is expected to turn that null into 0.
    QVERIFY(t.isNull(0, 3));
    QCOMPARE(t.asInt(0, 3), 0);
    // Field lookup is expected to ignore case.
    QCOMPARE(t.fieldIndex("stokadi"), 1);
    t.first();
    QCOMPARE(t.recNo(), 0);
    t.next();
    t.next();
    QVERIFY(!t.eof());
    // From row 0 two next calls reach row 2; a third next sets eof while the cursor stays on the
    // last row.
    t.next();
    QVERIFY(t.eof());
    QCOMPARE(t.recNo(), 2);
    t.removeRow(1);
    // Removing row 1 moves the row holding 12 down to index 1.
    QCOMPARE(t.asInt(1, 0), 12);
    t.emptyTable();
    QCOMPARE(t.rowCount(), 0);
    // emptyTable drops the rows but keeps all six field definitions.
    QCOMPARE(t.fieldCount(), 6);
}

void TestLocalTable::fastFillMatchesSetValue()
{
    LocalTable t;
    t.defineFields(basketFields());
    // reserveRows only sizes the storage; rowCount stays 0 until endRow.
    t.reserveRows(2);
    const qint64 when = LocalTable::naiveMsecs(QDate(2026, 12, 31), QTime(23, 59, 58));
    // Each append call fills the next column in field order, so the six calls must match
    // basketFields one to one.
    t.beginRow();
    t.appendInt(7);
    t.appendText("İĞÜ");
    t.appendDouble(0.125);
    // appendNull fills column 3 (SEC).
    t.appendNull();
    t.appendDateTime(when);
    t.appendBool(true);
    t.endRow();
    QCOMPARE(t.rowCount(), 1);
    // Adding the first row through endRow is expected to put the cursor on it.
    QCOMPARE(t.recNo(), 0);
    QCOMPARE(t.asString(0, 1), QStringLiteral("İĞÜ"));
    QCOMPARE(t.asDouble(0, 2), 0.125);
    QVERIFY(t.isNull(0, 3));
    QCOMPARE(t.asDateTime(0, 4), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    QCOMPARE(t.asBool(0, 5), true);
    // A boolean cell is expected to come back as a QVariant of type Bool, not as a number.
    QCOMPARE(t.value(0, 5).typeId(), int(QMetaType::Bool));

    LocalTable copy;
    // The later write to t must not show in copy, so copyFrom must copy the cell data rather than
    // share it.
    copy.copyFrom(t);
    t.setValue(0, 1, QStringLiteral("değişti"));
    QCOMPARE(copy.asString(0, 1), QStringLiteral("İĞÜ"));
}

void TestLocalTable::editPostAndLocate()
{
    LocalTable t;
    t.defineFields(basketFields());
    for (int i = 0; i < 4; ++i) {
        const int r = t.appendRow();
        t.setValue(r, 0, 100 + i);
        t.setValue(r, 3, 0);
    }
    // locate moves the cursor to the first row whose field holds the value: 100 + 2 is in row 2.
    QVERIFY(t.locate("SIRANO", 102));
    QCOMPARE(t.recNo(), 2);
    // A failed locate leaves the cursor where it was.
    QVERIFY(!t.locate("SIRANO", 999));
    QCOMPARE(t.recNo(), 2);
    t.edit();
    t.setFieldValue("SEC", 1);
    QCOMPARE(t.asInt(2, 3), 0); // not written before post
    // fieldValue reads the edit buffer, while asInt reads the stored row.
    QCOMPARE(t.fieldValue("SEC").toInt(), 1);
    t.post();
    QCOMPARE(t.asInt(2, 3), 1);
    t.edit();
    t.setFieldValue("SEC", 5);
    // cancel drops the buffered 5, so the stored value stays at the posted 1.
    t.cancel();
    QCOMPARE(t.asInt(2, 3), 1);
}

void TestLocalTable::modelFollowsTable()
{
    LocalTable t;
    LocalTableModel model(&t);
    // The tester checks the model's structure and signals after every change the table makes
    // below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    t.defineFields(basketFields());
    t.setDisplayFormat(2, QStringLiteral("#,###,##0.00"));
    // With the Turkish locale the mask's grouping comma becomes a dot and its decimal point a
    // comma.
    model.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    const int r = t.appendRow();
    t.setValue(r, 2, 1234567.891);
    QCOMPARE(model.rowCount(), 1);
    // The display role is formatted and rounded to two decimals, while the edit role keeps the
    // full value.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("1.234.567,89"));
    QCOMPARE(model.data(model.index(0, 2), Qt::EditRole).toDouble(), 1234567.891);

    t.disableControls();
    // While controls are disabled the model reports no rows; enableControls makes it catch up with
    // all 1 + 10 rows.
    QCOMPARE(model.rowCount(), 0);
    for (int i = 0; i < 10; ++i)
        t.appendRow();
    t.enableControls();
    QCOMPARE(model.rowCount(), 11);
    // Detaching the table empties the model; after reattaching, the model follows removeRow again.
    model.setTable(nullptr);
    QCOMPARE(model.rowCount(), 0);
    model.setTable(&t);
    t.removeRow(0);
    QCOMPARE(model.rowCount(), 10);
}

void TestLocalTable::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("expected");
    // The rows expect a 0 in the mask to force a digit, a # to add one only when needed, the comma
    // to ask for grouping and the digits after the point to set the decimals.
    const QString money = QStringLiteral("#,###,##0.00");
    QTest::newRow("tr grouped") << 1234567.891 << money << "tr_TR"
                                << "1.234.567,89";
    QTest::newRow("en grouped") << 1234567.891 << money << "en_US"
                                << "1,234,567.89";
    QTest::newRow("tr half") << 0.5 << money << "tr_TR"
                             << "0,50";
    QTest::newRow("en half") << 0.5 << money << "en_US"
                             << "0.50";
    // Ties are expected to round away from zero: 0.125 gives 0.13 and -0.125 gives -0.13.
    QTest::newRow("tie up") << 0.125 << money << "en_US"
                            << "0.13";
    QTest::newRow("negative tie") << -0.125 << money << "en_US"
                                  << "-0.13";
    QTest::newRow("no leading zero") << 0.125 << "#,###,##.00"
                                     << "en_US"
                                     << ".13";
    QTest::newRow("zero no leading") << 0.0 << "#,###,##.00"
                                     << "tr_TR"
                                     << ",00";
    // 1.005 is stored in binary slightly below 1.005, yet 1.01 is expected, so the rounding must
    // not follow the raw binary digits.
    QTest::newRow("binary 1.005") << 1.005 << money << "en_US"
                                  << "1.01";
    QTest::newRow("optional decimals") << 2.5 << "0.##"
                                       << "en_US"
                                       << "2.5";
    // With two forced integer digits, values below 10 get a leading zero (5.9 gives 05,90) and
    // longer integers are grouped as usual.
    const QString twoDigits = QStringLiteral("#,###,##00.00");
    QTest::newRow("two integer digits") << 5.9 << twoDigits << "tr_TR"
                                        << "05,90";
    QTest::newRow("two digits below one") << 0.5 << twoDigits << "tr_TR"
                                          << "00,50";
    QTest::newRow("two digits negative") << -5.9 << twoDigits << "tr_TR"
                                         << "-05,90";
    QTest::newRow("two digits enough") << 1234.5 << twoDigits << "tr_TR"
                                       << "1.234,50";
    QTest::newRow("two digits exactly") << 12.0 << twoDigits << "tr_TR"
                                        << "12,00";
}

void TestLocalTable::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, localeName);
    QFETCH(QString, expected);
    // The namespace is spelled out because this slot has the same name as the function under test.
    QCOMPARE(kervo::formatNumber(value, format, QLocale(localeName)), expected);
}

QTEST_GUILESS_MAIN(TestLocalTable)
#include "tst_localtable.moc"
