// Pricing of the product pick and the add-to-basket dialog: cost conversion, the start values of
// the three adds and of a basket line change, the first total and the recompute.
#include "catalogue/fiyathesap.h"

#include <QLocale>
#include <QTest>

#include <stdexcept>

using namespace kervo;

// Pricing tests that need no server. Each data-driven slot gets its rows from the matching _data
// slot, and every slot runs with the Turkish default locale set in initTestCase.
class TestFiyatHesap : public QObject
{
    Q_OBJECT
private slots:
    // Sets Turkish as the default locale once, before the first slot; maliyetCevir changes the
    // default per row and puts it back, so every other slot sees the same locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void maliyetCevir_data();
    void maliyetCevir();
    void maliyetCevirHatasi_data();
    void maliyetCevirHatasi();
    void stoktanEkle_data();
    void stoktanEkle();
    void yenidenVeKampanyadan();
    void sepetSatiri();
    void tutarYaz_data();
    void tutarYaz();
    void hesapla_data();
    void hesapla();
};

// Every row here expects the cost with 18 % VAT removed, converted at the row's rate. For example,
// 11.80 $ at 30 gives 11.80 x 30 / 1.18 = 300, 11.80 € at 32 gives 320, and 10.00 TL gives 8.4745,
// which rounds to 8.47. Under tr_TR the text still uses a point as decimal separator.
void TestFiyatHesap::maliyetCevir_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<double>("usd");
    QTest::addColumn<double>("eur");
    QTest::addColumn<QString>("yerel");
    QTest::addColumn<double>("sonuc");
    const QString tr = QStringLiteral("tr_TR"), en = QStringLiteral("en_US");
    QTest::newRow("118.00 TL") << QStringLiteral("118.00 TL") << 30.0 << 32.0 << tr << 100.0;
    QTest::newRow("11.80 $ at 30") << QStringLiteral("11.80 $") << 30.0 << 32.0 << tr << 300.0;
    QTest::newRow("11.80 $ at 1.0") << QStringLiteral("11.80 $") << 1.0 << 1.0 << tr << 10.0;
    QTest::newRow("euro") << QStringLiteral("11.80 €") << 30.0 << 32.0 << tr << 320.0;
    // When both marks appear, the euro rate is applied: 11.80 x 32 / 1.18 = 320.
    QTest::newRow("euro wins over dollar")
        << QStringLiteral("$ 11.80 €") << 30.0 << 32.0 << tr << 320.0;
    // Blanks anywhere in the number are dropped, so " 1 18.0 0 TL " is read as 118.00 and gives
    // 100.
    QTest::newRow("blanks inside") << QStringLiteral(" 1 18.0 0 TL ") << 1.0 << 1.0 << tr << 100.0;
    QTest::newRow("English settings") << QStringLiteral("118.00 TL") << 1.0 << 1.0 << en << 100.0;
    QTest::newRow("rounded") << QStringLiteral("10.00 TL") << 1.0 << 1.0 << tr << 8.47;
}

// The row's locale is passed explicitly and also set as default. The Turkish default is restored
// before QCOMPARE, because a failing QCOMPARE returns at once and would otherwise leave the row's
// locale in place for later slots.
void TestFiyatHesap::maliyetCevir()
{
    QFETCH(QString, metin);
    QFETCH(double, usd);
    QFETCH(double, eur);
    QFETCH(QString, yerel);
    QFETCH(double, sonuc);
    QLocale::setDefault(QLocale(yerel));
    const double v = kervo::maliyetCevir(metin, usd, eur, QLocale(yerel));
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(v, sonuc);
}

// Each text here has no readable number once the currency mark is removed, so the conversion must
// throw.
void TestFiyatHesap::maliyetCevirHatasi_data()
{
    QTest::addColumn<QString>("metin");
    QTest::newRow("empty") << QString();
    QTest::newRow("mark only") << QStringLiteral(" TL ");
    QTest::newRow("letters") << QStringLiteral("YOK TL");
}

void TestFiyatHesap::maliyetCevirHatasi()
{
    QFETCH(QString, metin);
    // Uses rates of 1 and the default locale argument; the text alone makes the call fail.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, kervo::maliyetCevir(metin, 1, 1));
}

// K and the cost are optional, and the expected dialog values are checked field by field. With K
// 0, the list row's price 200 at 25 % gives net 150 and the label from the shown discount text. K
// 1 gives the "Kampanyalı" label and rate 0. A negative or missing K gives zeros, except the VAT
// rate 18.
void TestFiyatHesap::stoktanEkle_data()
{
    QTest::addColumn<std::optional<double>>("k");
    QTest::addColumn<std::optional<double>>("maliyet");
    QTest::addColumn<DiyalogDegerleri>("beklenen");

    DiyalogDegerleri normal;
    normal.birimfiyat = 200;
    normal.kdvdahiltutar = 177;
    normal.indirimoran = QStringLiteral("İndirim:  % 25,00");
    normal.indoran = 25;
    normal.indtutar = 150;
    normal.kdvlifiyat = 177;
    normal.kdvoran = 18;
    QTest::newRow("K 0") << std::optional<double>(0) << std::optional<double>() << normal;

    DiyalogDegerleri kampanya = normal;
    kampanya.indirimoran = QStringLiteral("Kampanyalı");
    kampanya.indoran = 0;
    QTest::newRow("K 1: label and rate 0")
        << std::optional<double>(1) << std::optional<double>() << kampanya;

    DiyalogDegerleri bos;
    bos.kdvoran = 18;
    QTest::newRow("K negative: zeros")
        << std::optional<double>(-1) << std::optional<double>() << bos;
    QTest::newRow("K empty: zeros") << std::optional<double>() << std::optional<double>() << bos;

    // 118.00 TL at cost: unit price and net 100.00, with 18 % VAT 118.00; no discount is left.
    DiyalogDegerleri maliyet;
    // A given cost overrides K: the unit price and net are 100, and with VAT 100 x 1.18 = 118.
    maliyet.birimfiyat = 100;
    maliyet.kdvdahiltutar = 118;
    maliyet.kdvlifiyat = 118;
    maliyet.indirimoran = QStringLiteral("İndirim:  % 0");
    maliyet.indtutar = 100;
    maliyet.indoran = 0;
    maliyet.kdvoran = 18;
    QTest::newRow("at cost") << std::optional<double>(0) << std::optional<double>(100) << maliyet;
    QTest::newRow("at cost, campaign")
        << std::optional<double>(1) << std::optional<double>(100) << maliyet;
    QTest::newRow("at cost, K empty")
        << std::optional<double>() << std::optional<double>(100) << maliyet;
}

// Every row uses the same list row; only K and the cost change. The quantity starts at 1 in every
// case.
void TestFiyatHesap::stoktanEkle()
{
    QFETCH(std::optional<double>, k);
    QFETCH(std::optional<double>, maliyet);
    QFETCH(DiyalogDegerleri, beklenen);
    ListeSatiri s;
    s.FIYAT = 200;
    s.INDIRIM = 25;
    s.indirimGosterilen = QStringLiteral("25,00");
    s.NETFIYAT = 150;
    s.KDVDAHIL = 177;
    s.KDV = 18;
    s.K = k;
    const DiyalogDegerleri d = stoktanEkleDegerleri(s, maliyet);
    QCOMPARE(d.indirimoran, beklenen.indirimoran);
    QCOMPARE(d.birimfiyat, beklenen.birimfiyat);
    QCOMPARE(d.indoran, beklenen.indoran);
    QCOMPARE(d.indtutar, beklenen.indtutar);
    QCOMPARE(d.kdvdahiltutar, beklenen.kdvdahiltutar);
    QCOMPARE(d.kdvlifiyat, beklenen.kdvlifiyat);
    QCOMPARE(d.kdvoran, beklenen.kdvoran);
    QCOMPARE(d.adet, 1);
}

void TestFiyatHesap::yenidenVeKampanyadan()
{
    // VAT-inclusive price recomputed from the net price (8 %: 99.99 x 1.08 = 107.9892).
    ListeSatiri s;
    s.FIYAT = 120;
    s.INDIRIM = 10;
    s.indirimGosterilen = QStringLiteral("10,00");
    s.NETFIYAT = 99.99;
    s.KDVDAHIL = 107.95;
    s.KDV = 8;
    s.K = 0;
    // K 0: kdvdahiltutar is recomputed from the net price and rounded to 107.99, while kdvlifiyat
    // keeps the row's stored 107.95, so the two can differ.
    DiyalogDegerleri y = yenidenEkleDegerleri(s);
    QCOMPARE(y.birimfiyat, 120.0);
    QCOMPARE(y.kdvdahiltutar, 107.99);
    QCOMPARE(y.kdvlifiyat, 107.95);
    QCOMPARE(y.indoran, 10.0);
    QCOMPARE(y.indtutar, 99.99);
    QCOMPARE(y.indirimoran, QStringLiteral("İndirim:  % 10,00"));

    s.K = 2; // campaign: the row's VAT-inclusive price, the label, the rate kept
    y = yenidenEkleDegerleri(s);
    QCOMPARE(y.kdvdahiltutar, 107.95);
    QCOMPARE(y.indirimoran, QStringLiteral("Kampanyalı"));
    QCOMPARE(y.indoran, 10.0);

    // Adding from a campaign without a cost recomputes the VAT-inclusive price as in the K 0 case,
    // keeps the rate 10, and shows the label without a rate.
    DiyalogDegerleri k = kampanyadanEkleDegerleri(s, std::nullopt);
    QCOMPARE(k.kdvdahiltutar, 107.99);
    QCOMPARE(k.indirimoran, QStringLiteral("İndirim:"));
    QCOMPARE(k.indoran, 10.0);
    QCOMPARE(k.indtutar, 99.99);

    // 300 x 1.08 = 324.
    k = kampanyadanEkleDegerleri(s, 300.0); // at cost: 300 with 8 % VAT
    QCOMPARE(k.birimfiyat, 300.0);
    QCOMPARE(k.indtutar, 300.0);
    QCOMPARE(k.kdvdahiltutar, 324.0);
    QCOMPARE(k.kdvlifiyat, 324.0);
    QCOMPARE(k.indoran, 0.0);
    QCOMPARE(k.indirimoran, QStringLiteral("İndirim:  % 0"));
}

void TestFiyatHesap::sepetSatiri()
{
    SepetSatiri s;
    s.BIRIMFIYAT = 9.99;
    s.INDIRIMORANI1 = 12.5;
    s.NETBIRIMFIYAT = 8.74;
    s.MIKTAR = 3;
    s.KDV = 18;
    // A basket line change starts from the stored unit price, discount rate, net price and
    // quantity, and recomputes the VAT-inclusive price.
    const DiyalogDegerleri d = sepetSatiriDegerleri(s);
    QCOMPARE(d.birimfiyat, 9.99);
    QCOMPARE(d.indoran, 12.5);
    QCOMPARE(d.indtutar, 8.74);
    QCOMPARE(d.kdvdahiltutar, 10.31); // 8.74 x 1.18 = 10.3132
    // The first total uses the net price with VAT (3 x 10.31 = 30.93), not the unit price
    // before discount (3 x 11.79 = 35.37, a total the line is not stored with).
    QCOMPARE(d.kdvlifiyat, 10.31);
    QCOMPARE(kervo::tutarYaz(double(d.adet), d.kdvlifiyat), 30.93);
    QCOMPARE(d.adet, 3);
    QCOMPARE(d.indirimoran, QStringLiteral("İndirim:"));
}

void TestFiyatHesap::tutarYaz_data()
{
    QTest::addColumn<std::optional<double>>("adet");
    QTest::addColumn<double>("kdvlifiyat");
    QTest::addColumn<double>("tutar");
    QTest::newRow("2 x 88.50") << std::optional<double>(2) << 88.5 << 177.0;
    QTest::newRow("3 x 0.125 rounds up") << std::optional<double>(3) << 0.125 << 0.38;
    QTest::newRow("unreadable counts as 1") << std::optional<double>() << 11.79 << 11.79;
}

void TestFiyatHesap::tutarYaz()
{
    QFETCH(std::optional<double>, adet);
    QFETCH(double, kdvlifiyat);
    QFETCH(double, tutar);
    QCOMPARE(kervo::tutarYaz(adet, kdvlifiyat), tutar);
}

// hesapla rounds the discount amount to the kuruş and subtracts it, rounds the VAT-inclusive
// price, and multiplies by the quantity. Example: 100 at 25 % gives 75, 75 x 1.18 = 88.5, and 2 x
// 88.5 = 177. A rate of 0.00011 on 1,000,000 gives a discount of 1.1, hence 999998.9.
void TestFiyatHesap::hesapla_data()
{
    QTest::addColumn<double>("birimfiyat");
    QTest::addColumn<double>("indoran");
    QTest::addColumn<double>("kdvoran");
    QTest::addColumn<double>("adet");
    QTest::addColumn<double>("indtutar");
    QTest::addColumn<double>("kdvdahil");
    QTest::addColumn<double>("genel");
    QTest::newRow("100/25/18/2") << 100.0 << 25.0 << 18.0 << 2.0 << 75.0 << 88.5 << 177.0;
    // The discount 1.24875 rounds to 1.25 before it is subtracted.
    QTest::newRow("9.99/12.5") << 9.99 << 12.5 << 18.0 << 1.0 << 8.74 << 10.31 << 10.31;
    QTest::newRow("0.0001 is no discount")
        << 100.0 << 0.0001 << 18.0 << 1.0 << 100.0 << 118.0 << 118.0;
    QTest::newRow("just above 0.0001")
        << 1000000.0 << 0.00011 << 0.0 << 1.0 << 999998.9 << 999998.9 << 999998.9;
    // A campaign item of the stock list: rate 0, so a quantity change shows the list price.
    QTest::newRow("campaign quantity change")
        << 200.0 << 0.0 << 18.0 << 3.0 << 200.0 << 236.0 << 708.0;
}

void TestFiyatHesap::hesapla()
{
    QFETCH(double, birimfiyat);
    QFETCH(double, indoran);
    QFETCH(double, kdvoran);
    QFETCH(double, adet);
    QFETCH(double, indtutar);
    QFETCH(double, kdvdahil);
    QFETCH(double, genel);
    const Hesaplama h = kervo::hesapla(birimfiyat, indoran, kdvoran, adet);
    QCOMPARE(h.indtutar, indtutar);
    QCOMPARE(h.kdvdahiltutar, kdvdahil);
    QCOMPARE(h.geneltutar, genel);
}

// Runs without a QApplication; the pricing functions need no event loop.
QTEST_APPLESS_MAIN(TestFiyatHesap)
#include "tst_fiyathesap.moc"
