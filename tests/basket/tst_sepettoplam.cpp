// Totals of the selected basket lines: running sums rounded after every line, the VAT the sum of
// the lines' own VAT (each at its own rate), unselected lines left out.
#include "basket/sepettoplam.h"
#include "platform/table/localtable.h"

#include <QTest>

using namespace kervo;

Q_DECLARE_METATYPE(QList<kervo::SepetSatirTutari>)

class TestSepetToplam : public QObject
{
    Q_OBJECT
private slots:
    void hesap_data();
    void hesap();
    void tablodan();
};

void TestSepetToplam::hesap_data()
{
    QTest::addColumn<QList<SepetSatirTutari>>("satirlar");
    QTest::addColumn<double>("toplam");
    QTest::addColumn<double>("indirim");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("vergi");
    QTest::addColumn<double>("genel");

    // Rounding only at the end would give 20.01.
    QTest::newRow("10.004 + 10.004")
        << QList<SepetSatirTutari>{{1, 10.004, 0, 1.8}, {1, 10.004, 0, 1.8}} << 20.00 << 0.0
        << 20.00 << 3.60 << 23.60;
    QTest::newRow("hepsi seçilmemiş")
        << QList<SepetSatirTutari>{{0, 100, 10, 16.2}, {0, 55.5, 0, 9.99}, {2, 9, 1, 1.44}} << 0.0
        << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("5 -> 0.90 ve 5.90")
        << QList<SepetSatirTutari>{{1, 5, 0, 0.9}} << 5.0 << 0.0 << 5.0 << 0.90 << 5.90;
    QTest::newRow("boş sepet") << QList<SepetSatirTutari>{} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // Only value 1 selects: 2, -1 and 0 are left out.
    QTest::newRow("yalnız 1 seçer") << QList<SepetSatirTutari>{{1, 100, 12.5, 15.75},
                                                               {2, 1000, 0, 180},
                                                               {-1, 7, 0, 1.26},
                                                               {1, 0.016, 0.006, 0}}
                                    << 100.02 << 12.51 << 87.51 << 15.75 << 103.26;
    // The discount sum is rounded step by step as well: 0.006 -> 0.01, + 0.006 -> 0.02 (at the
    // end it would be 0.01).
    QTest::newRow("indirim adım adım")
        << QList<SepetSatirTutari>{{1, 1, 0.006, 0.18}, {1, 1, 0.006, 0.18}} << 2.0 << 0.02 << 1.98
        << 0.36 << 2.34;
    // Each line's own rate: 8 + 18 + 20 on three lines of 100 is 46, where 18 % of the net
    // total would be 54.
    QTest::newRow("kendi oranları")
        << QList<SepetSatirTutari>{{1, 100, 0, 8}, {1, 100, 0, 18}, {1, 100, 0, 20}} << 300.0 << 0.0
        << 300.0 << 46.0 << 346.0;
    // The VAT sum is rounded after every line as well.
    QTest::newRow("vergi adım adım") << QList<SepetSatirTutari>{{1, 1, 0, 0.004}, {1, 1, 0, 0.004}}
                                     << 2.0 << 0.0 << 2.0 << 0.0 << 2.0;
}

void TestSepetToplam::hesap()
{
    QFETCH(QList<SepetSatirTutari>, satirlar);
    QFETCH(double, toplam);
    QFETCH(double, indirim);
    QFETCH(double, net);
    QFETCH(double, vergi);
    QFETCH(double, genel);
    for (const QLocale &locale : {QLocale(QLocale::Turkish, QLocale::Turkey), QLocale::c()}) {
        const SepetToplami t = SepetToplamiHesapla(satirlar, locale);
        QCOMPARE(t.toplam, toplam);
        QCOMPARE(t.indirim, indirim);
        QCOMPARE(t.net, net);
        QVERIFY2(qAbs(t.vergi - vergi) < 1e-9, qPrintable(QString::number(t.vergi, 'g', 17)));
        QCOMPARE(t.genel, genel);
    }
}

void TestSepetToplam::tablodan()
{
    // Rows are read by field name, an empty SEC counts as unselected, and the cursor ends past
    // the last row.
    LocalTable t;
    t.defineFields({{QStringLiteral("SIRANO"), FieldType::Int32},
                    {QStringLiteral("TUTAR"), FieldType::Double},
                    {QStringLiteral("SEC"), FieldType::Int32},
                    {QStringLiteral("INDIRIMTUTAR"), FieldType::Double},
                    {QStringLiteral("VERGITUTARI"), FieldType::Double}});
    const QList<QVariantList> satirlar = {{1, 10.004, 1, 0.0, 0.8},
                                          {2, 500.0, QVariant(), 0.0, 90.0},
                                          {3, 10.004, 1, 0.0, 2.0},
                                          {4, 80.0, 0, 8.0, 12.96}};
    for (const QVariantList &s : satirlar) {
        const int r = t.appendRow();
        for (int c = 0; c < s.size(); ++c)
            t.setValue(r, c, s[c]);
    }
    const SepetToplami toplam = SepetToplamiHesapla(t, QLocale(QLocale::Turkish));
    QCOMPARE(toplam.toplam, 20.0);
    QCOMPARE(toplam.vergi, 2.8);
    QCOMPARE(toplam.genel, 22.8);
    QVERIFY(t.eof());
}

QTEST_GUILESS_MAIN(TestSepetToplam)
#include "tst_sepettoplam.moc"
