/*
 * Table-driven checks of the rules in wire/kurallar.h. roundMoney must round to two decimals with
 * halves away from zero, including products whose binary value falls just below a written half.
 * The tests also check which account type counts as a salesperson, which account code counts as at
 * cost, and an upper-casing that keeps the text's length.
 */
#include "wire/kurallar.h"

#include <QTest>

using namespace kervo;

// The rules both programs apply: a difference here is a kuruş of difference between the screen
// and the stored order.
class TestKurallar : public QObject
{
    Q_OBJECT
private slots:
    void roundMoney_data();
    void roundMoney();
    void hesaplar_data();
    void hesaplar();
    void buyukHarf_data();
    void buyukHarf();
};

void TestKurallar::roundMoney_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("half up") << 0.125 << 0.13;
    QTest::newRow("half away from zero") << -0.125 << -0.13;
    QTest::newRow("written 2.535") << 2.535 << 2.54;
    QTest::newRow("written 2.675") << 2.675 << 2.68;
    QTest::newRow("written 1.005") << 1.005 << 1.01;
    // Products land just below the half in binary; the decimal they stand for is a half.
    QTest::newRow("16.90 x 15 %") << 16.90 * 15 / 100 << 2.54;
    QTest::newRow("50.25 x 1.18") << 50.25 * 1.18 << 59.30;
    QTest::newRow("59.295 written") << 59.295 << 59.30;
    QTest::newRow("3 x 19.99") << 3 * 19.99 << 59.97;
    // A value truly below the half must still round down, so whatever lifts the binary products
    // must not lift this one.
    QTest::newRow("below the half") << 1.004999 << 1.0;
    QTest::newRow("large") << 9876543210.555 << 9876543210.56;
    QTest::newRow("tiny negative is zero") << -0.004 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestKurallar::roundMoney()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    const double r = kervo::roundMoney(value);
    QCOMPARE(r, rounded);
    // QCOMPARE treats -0.0 and 0.0 as equal, so the sign bit is checked on its own.
    QVERIFY(!std::signbit(r) || r != 0); // never a negative zero on the screen ("-0,00")
}

void TestKurallar::hesaplar_data()
{
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("carikod");
    QTest::addColumn<bool>("satici");
    QTest::addColumn<bool>("maliyetli");
    // Among these rows, only types 1 and 2 count as salesperson accounts. maliyetliCari sees only
    // the code, and only the code with upper-case BDM counts as at cost.
    QTest::newRow("dealer") << 0 << QStringLiteral("120.01.005") << false << false;
    QTest::newRow("salesperson 1") << 1 << QString() << true << false;
    QTest::newRow("salesperson 2") << 2 << QString() << true << false;
    QTest::newRow("dealer 3") << 3 << QStringLiteral("X") << false << false;
    QTest::newRow("dealer 4 at cost") << 4 << QStringLiteral("120.BDM.01") << false << true;
    QTest::newRow("lower-case bdm is not") << 0 << QStringLiteral("bdm") << false << false;
}

void TestKurallar::hesaplar()
{
    QFETCH(int, tip);
    QFETCH(QString, carikod);
    QFETCH(bool, satici);
    QFETCH(bool, maliyetli);
    QCOMPARE(saticiHesabi(tip), satici);
    QCOMPARE(maliyetliCari(carikod), maliyetli);
}

void TestKurallar::buyukHarf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    // The plain rule is expected: dotted i becomes I, not İ, and capitals already present stay as
    // they are.
    QTest::newRow("dotted and dotless i, plain rule")
        << QStringLiteral("iı") << QStringLiteral("II");
    QTest::newRow("a dealer's name") << QStringLiteral("bayi") << QStringLiteral("BAYI");
    QTest::newRow("capitals stay") << QStringLiteral("İI") << QStringLiteral("İI");
    QTest::newRow("other Turkish letters") << QStringLiteral("çğöşü") << QStringLiteral("ÇĞÖŞÜ");
    QTest::newRow("length kept for ß") << QStringLiteral("straße") << QStringLiteral("STRAßE");
    QTest::newRow("digits and marks") << QStringLiteral("12-ab ") << QStringLiteral("12-AB ");
}

void TestKurallar::buyukHarf()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(kervo::buyukHarf(text), upper);
    QCOMPARE(kervo::buyukHarf(text).size(), text.size());
}

QTEST_GUILESS_MAIN(TestKurallar)
#include "tst_kurallar.moc"
