// Columns and tabs by account kind.
#include "common/hesapturu.h"

#include <QTest>

using namespace kervo;

class TestHesapTuru : public QObject
{
    Q_OBJECT
private slots:
    void kurallar_data();
    void kurallar();
};

void TestHesapTuru::kurallar_data()
{
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("carikod");
    QTest::addColumn<bool>("satici");
    QTest::addColumn<bool>("sepetDurum"); // basket DURUM keeps its own setting
    QTest::addColumn<bool>("kampanya");   // "Kampanyalı" tab and stock column K
    // Kinds 1 and 2 count as salesperson whatever the code is. A dealer's code counts too when it
    // contains upper-case "BDM" anywhere, because the match is case-sensitive. Kind 3 alone gives
    // the basket DURUM column its own rule, and kind 4 alone hides the campaign tab and column K.
    QTest::newRow("dealer 0") << 0 << "120.01.005" << false << true << true;
    QTest::newRow("salesperson 1") << 1 << "" << true << true << true;
    QTest::newRow("salesperson 2") << 2 << "S-2" << true << true << true;
    QTest::newRow("dealer BDM anywhere") << 0 << "120.BDM.07" << true << true << true;
    QTest::newRow("BDM is case-sensitive") << 0 << "120.bdm.07" << false << true << true;
    QTest::newRow("kind 3") << 3 << "120.01.009" << false << false << true;
    QTest::newRow("kind 4") << 4 << "120.01.010" << false << true << false;
    QTest::newRow("kind 4 with BDM") << 4 << "BDM4" << true << true << false;
}

void TestHesapTuru::kurallar()
{
    QFETCH(int, tip);
    QFETCH(QString, carikod);
    QFETCH(bool, satici);
    QFETCH(bool, sepetDurum);
    QFETCH(bool, kampanya);
    // The rules are computed once from the kind and the account code, and every check below reads
    // this one result.
    const HesapTuruKurallari k = hesapTuruKurallari(tip, carikod);
    QCOMPARE(k.saticiGibi, satici);
    // "Başka Cari Seç" for salespeople only: a dealer's console (BDM too) would be empty.
    QCOMPARE(k.musteriTusuGorunur, satici && (tip == 1 || tip == 2));
    QCOMPARE(k.kampanyaSekmesiGorunur, kampanya);

    // The cost, remaining and order columns follow saticiGibi: both fields of their rule equal
    // satici. For example, a dealer row gives {false, false}.
    const SutunKurali saticiSutunu{satici, satici};
    for (const char *f : {"MALIYET", "KALAN", "ALINANSIPARIS", "VERILENSIPARIS"})
        QCOMPARE(k.sutun(HesapIzgarasi::StokListesi, QLatin1String(f)), saticiSutunu);
    QCOMPARE(k.sutun(HesapIzgarasi::Sepet, QStringLiteral("KALAN")), saticiSutunu);
    // std::nullopt means the rules say nothing about that column in that grid. MALIYET is ruled
    // only in the stock list.
    QCOMPARE(k.sutun(HesapIzgarasi::Sepet, QStringLiteral("MALIYET")), std::nullopt);
    for (HesapIzgarasi g : {HesapIzgarasi::YeniStoklar, HesapIzgarasi::Kampanyali}) {
        for (const char *f : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"})
            QCOMPARE(k.sutun(g, QLatin1String(f)), saticiSutunu);
        QCOMPARE(k.sutun(g, QStringLiteral("MALIYET")), std::nullopt);
    }

    // Only the kind 3 row gets a basket DURUM rule, which is {false, false}; every other kind
    // leaves that column unruled.
    if (sepetDurum)
        QCOMPARE(k.sutun(HesapIzgarasi::Sepet, QStringLiteral("DURUM")), std::nullopt);
    else
        QCOMPARE(k.sutun(HesapIzgarasi::Sepet, QStringLiteral("DURUM")),
                 (SutunKurali{false, false}));
    if (kampanya)
        QCOMPARE(k.sutun(HesapIzgarasi::StokListesi, QStringLiteral("K")), std::nullopt);
    else
        QCOMPARE(k.sutun(HesapIzgarasi::StokListesi, QStringLiteral("K")),
                 (SutunKurali{false, false}));
    // DURUM in the stock list is never ruled, whatever the kind, unlike DURUM in the basket.
    QCOMPARE(k.sutun(HesapIzgarasi::StokListesi, QStringLiteral("DURUM")), std::nullopt);

    // Every column a rule speaks of is listed for the grid.
    for (HesapIzgarasi g : {HesapIzgarasi::StokListesi, HesapIzgarasi::Sepet,
                            HesapIzgarasi::YeniStoklar, HesapIzgarasi::Kampanyali}) {
        // This checks one direction only: each column that ilgiliSutunlar lists must have a rule.
        // A ruled column missing from the list would not fail here.
        for (const QString &f : k.ilgiliSutunlar(g))
            QVERIFY(k.sutun(g, f).has_value());
    }
}

QTEST_GUILESS_MAIN(TestHesapTuru)
#include "tst_hesapturu.moc"
