// The add-to-basket dialog offscreen: its boxes, the first total when shown, the recompute while
// the user types or changes the quantity, the keys and the quantity range; the picture area.
#include "catalogue/fiyathesap.h"
#include "catalogue/orantiliresim.h"
#include "catalogue/stokayarinti.h"
#include "platform/system/fakesystemservices.h"
#include "platform/widgets/moneyedit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kervo;

namespace {

// The widget that takes the keys of a box as the user types into it.
QWidget *klavyeHedefi(QAbstractSpinBox *box)
{
    // Focus is set first so that QApplication::focusWidget names the inner editor the box hands
    // its focus to. When no widget has focus, as can happen offscreen, the box itself is returned.
    box->setFocus(Qt::OtherFocusReason);
    QWidget *w = QApplication::focusWidget();
    return w ? w : box;
}

// Replaces the whole text of a box as a user would. Focus is taken before selectAll, so the
// selection is already in place when the keys arrive and the typed text overwrites the old text
// instead of being added to it.
void yaz(QAbstractSpinBox *box, const QString &text)
{
    QWidget *hedef = klavyeHedefi(box);
    box->selectAll();
    QTest::keyClicks(hedef, text);
}

// The VAT rate is fixed at 18 and the quantity defaults to 1. So the kdvDahil argument passed in
// is expected to be net times 1.18, e.g. 150 gives 177.
DiyalogDegerleri degerler(double birim, double oran, double net, double kdvDahil, double kdvli,
                          int adet = 1)
{
    DiyalogDegerleri d;
    d.birimfiyat = birim;
    d.indoran = oran;
    d.indtutar = net;
    d.kdvdahiltutar = kdvDahil;
    d.kdvlifiyat = kdvli;
    d.kdvoran = 18;
    d.adet = adet;
    return d;
}

} // namespace

class TestStokAyrinti : public QObject
{
    Q_OBJECT
private slots:
    // With the Turkish locale the comma is the decimal separator, so typed texts such as "9,99"
    // parse and the boxes show "25,00" as the tests expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void kutular();
    void ilkToplamGosterilince();
    void fiyatYazilincaHesapla_data();
    void fiyatYazilincaHesapla();
    void indirimEtiketiOraniIzler();
    void adetDegisinceHesapla();
    void tuslar();
    void adetAraligi_data();
    void adetAraligi();
    void resimOrtaliVeOrantili_data();
    void resimOrtaliVeOrantili();
};

void TestStokAyrinti::kutular()
{
    FakeSystemServices fake;
    Tstokayarinti d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Sepete Ekle"));
    // The quantity range is 1 to 10000 and it starts at 1; adetAraligi relies on these limits.
    QCOMPARE(d.adet()->minimum(), 1);
    QCOMPARE(d.adet()->maximum(), 10000);
    QCOMPARE(d.adet()->value(), 1);
    QCOMPARE(d.ParcaliTus1()->text(), QStringLiteral("Sipariş ekle"));
    QCOMPARE(d.ParcaliTus2()->text(), QStringLiteral("Vazgeç"));
    QCOMPARE(d.indirimoran()->text(), QStringLiteral("İndirim:"));
    // By default all five money boxes only display values.
    for (MoneyEdit *m :
         {d.birimfiyat(), d.indoran(), d.indtutar(), d.kdvdahiltutar(), d.geneltutar()})
        QVERIFY(m->isReadOnly());
    // An editable price unlocks only the unit price and the rate; the net amount stays computed.
    d.setFiyatDegistirilebilir(true);
    QVERIFY(!d.birimfiyat()->isReadOnly());
    QVERIFY(!d.indoran()->isReadOnly());
    QVERIFY(d.indtutar()->isReadOnly());

    // Captions are the boxes' buddies.
    QHash<QString, QWidget *> buddies;
    // Maps each caption text to its buddy. If two captions had the same text, the last one found
    // would win.
    for (QLabel *l : d.findChildren<QLabel *>())
        if (l->buddy())
            buddies.insert(l->text(), l->buddy());
    QCOMPARE(buddies.value(QStringLiteral("Adet:")), d.adet());
    QCOMPARE(buddies.value(QStringLiteral("Fiyat:")), d.birimfiyat());
    QCOMPARE(buddies.value(QStringLiteral("İndirim:")), d.indoran());
    QCOMPARE(buddies.value(QStringLiteral("KDV Dahil:")), d.kdvdahiltutar());
    QCOMPARE(buddies.value(QStringLiteral("Tutar:")), d.geneltutar());

    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The focus can land on the spin box or on its inner line edit, so both are accepted.
    QCOMPARE(d.focusWidget() == d.adet() || d.focusWidget()->parent() == d.adet(), true);
    // The quantity text is selected on show, so the first key typed replaces the "1".
    QCOMPARE(d.adet()->findChild<QLineEdit *>()->selectedText(), QStringLiteral("1"));
}

void TestStokAyrinti::ilkToplamGosterilince()
{
    // Showing runs only the first total: the prepared boxes stay, even where a recompute would
    // give other values (a campaign price of 150 against a list price of 200).
    FakeSystemServices fake;
    Tstokayarinti d;
    // Unit price 200, rate 0, net 150, VAT-inclusive 177, quantity 2. The total stays 0 until the
    // dialog is shown.
    d.degerleriYaz(degerler(200, 0, 150, 177, 177, 2));
    QCOMPARE(d.geneltutar()->value(), 0.0);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // 354 is the prepared VAT-inclusive 177 times quantity 2. Recomputing from the unit price 200
    // would have given 472 instead.
    QCOMPARE(d.geneltutar()->value(), 354.0);
    QCOMPARE(d.indtutar()->value(), 150.0);
    QCOMPARE(d.kdvdahiltutar()->value(), 177.0);
    QCOMPARE(d.adet()->value(), 2);
}

void TestStokAyrinti::fiyatYazilincaHesapla_data()
{
    QTest::addColumn<QString>("birim");
    QTest::addColumn<QString>("oran");
    QTest::addColumn<int>("adet");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("kdvDahil");
    QTest::addColumn<double>("genel");
    // 100 less 25% is 75 net; 75 with 18% VAT is 88.5; 88.5 times quantity 2 is 177.
    QTest::newRow("100/25/18/2") << QStringLiteral("100") << QStringLiteral("25") << 2 << 75.0
                                 << 88.5 << 177.0;
    // 9.99 less 12.5% is 8.74125, shown as 8.74. Adding 18% VAT gives about 10.31, and with
    // quantity 1 the total is also 10.31.
    QTest::newRow("9.99/12.5") << QStringLiteral("9,99") << QStringLiteral("12,5") << 1 << 8.74
                               << 10.31 << 10.31;
}

void TestStokAyrinti::fiyatYazilincaHesapla()
{
    QFETCH(QString, birim);
    QFETCH(QString, oran);
    QFETCH(int, adet);
    QFETCH(double, net);
    QFETCH(double, kdvDahil);
    QFETCH(double, genel);
    FakeSystemServices fake;
    Tstokayarinti d;
    d.setFiyatDegistirilebilir(true);
    // All prices start at zero, so the results depend only on the typed texts and the quantity.
    d.degerleriYaz(degerler(0, 0, 0, 0, 0, adet));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The price is typed first and the rate second; the comparisons read the boxes after the
    // rate's keys.
    yaz(d.birimfiyat(), birim);
    yaz(d.indoran(), oran);
    QCOMPARE(d.indtutar()->value(), net);
    QCOMPARE(d.kdvdahiltutar()->value(), kdvDahil);
    QCOMPARE(d.geneltutar()->value(), genel);
}

void TestStokAyrinti::indirimEtiketiOraniIzler()
{
    // The label before the rate names the rate typed into the box; a label without a rate
    // ("Kampanyalı", "İndirim:") stays.
    FakeSystemServices fake;
    for (const QString &ilk : {QStringLiteral("İndirim:  % 10"), QStringLiteral("Kampanyalı")}) {
        Tstokayarinti d;
        d.setFiyatDegistirilebilir(true);
        // Net 90 is 100 less 10%. After the rate 12,5 is typed, the net becomes 100 × 0.875 =
        // 87.5.
        DiyalogDegerleri v = degerler(100, 10, 90, 106.2, 106.2);
        v.indirimoran = ilk;
        d.degerleriYaz(v);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        yaz(d.indoran(), QStringLiteral("12,5"));
        QCOMPARE(d.indtutar()->value(), 87.5);
        // The rate in the label is written in the locale's format, with a comma.
        QCOMPARE(d.indirimoran()->text(),
                 ilk == QStringLiteral("Kampanyalı") ? ilk : QStringLiteral("İndirim:  % 12,5"));
    }
}

void TestStokAyrinti::adetDegisinceHesapla()
{
    // A campaign item of the stock list: unit price 200 (list), rate 0, net 150 (campaign). A
    // quantity change recomputes from the unit price and the rate, so the list price shows.
    FakeSystemServices fake;
    Tstokayarinti d;
    // The rate is 0, so a recompute takes the net price as the full unit price of 200.
    d.degerleriYaz(degerler(200, 0, 150, 177, 177));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Before any typing, the total is the prepared VAT-inclusive 177 times quantity 1.
    QCOMPARE(d.geneltutar()->value(), 177.0);
    yaz(d.adet(), QStringLiteral("3"));
    QCOMPARE(d.adet()->value(), 3);
    QCOMPARE(d.indtutar()->value(), 200.0);
    // 200 × 1.18 = 236, and 236 × 3 = 708.
    QCOMPARE(d.kdvdahiltutar()->value(), 236.0);
    QCOMPARE(d.geneltutar()->value(), 708.0);
}

void TestStokAyrinti::tuslar()
{
    FakeSystemServices fake;
    {
        Tstokayarinti d;
        d.setFiyatDegistirilebilir(true);
        d.degerleriYaz(degerler(100, 25, 75, 88.5, 88.5));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));

        // Enter in the price moves to the rate with its text selected, and back; the dialog stays.
        QTest::keyClick(klavyeHedefi(d.birimfiyat()), Qt::Key_Return);
        QVERIFY(d.indoran()->hasFocus() || d.indoran()->isAncestorOf(QApplication::focusWidget()));
        // The rate box shows two decimals, so its selected text is "25,00".
        QCOMPARE(d.indoran()->findChild<QLineEdit *>()->selectedText(), QStringLiteral("25,00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(d.birimfiyat()->hasFocus() ||
                d.birimfiyat()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(d.birimfiyat()->findChild<QLineEdit *>()->selectedText(),
                 QStringLiteral("100,00"));
        QVERIFY(d.isVisible());
        // The dialog has not been closed, so its result is still the initial Rejected value.
        QCOMPARE(d.result(), int(QDialog::Rejected));

        // Enter in the quantity confirms with the values shown.
        yaz(d.adet(), QStringLiteral("4"));
        QTest::keyClick(klavyeHedefi(d.adet()), Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // adetDegeri returns the confirmed quantity as a double.
        QCOMPARE(d.adetDegeri(), std::optional<double>(4));
        QCOMPARE(d.birimfiyat()->value(), 100.0);
        QCOMPARE(d.indoran()->value(), 25.0);
    }
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Escape in the quantity box closes the dialog as a cancel.
        QTest::keyClick(klavyeHedefi(d.adet()), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The confirm button with the default quantity 1 accepts the dialog.
        QTest::mouseClick(d.ParcaliTus1(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
}

void TestStokAyrinti::adetAraligi_data()
{
    QTest::addColumn<QString>("yazilan");
    QTest::addColumn<int>("deger");
    QTest::addColumn<bool>("kabul"); // Enter confirms; otherwise a beep and the window stays
    QTest::newRow("10000") << QStringLiteral("10000") << 10000 << true;
    // The digits "2000" fit within the range. The fifth digit would make 20000, which is above the
    // 10000 maximum, so the box refuses it and keeps 2000.
    QTest::newRow("20000 stops at 2000") << QStringLiteral("20000") << 2000 << true;
    // "1000" fits, then the final "1" would make 10001, which is above 10000, so the box keeps
    // 1000.
    QTest::newRow("10001 stops at 1000") << QStringLiteral("10001") << 1000 << true;
    // The minus key is refused, so only the 5 is entered.
    QTest::newRow("minus is refused") << QStringLiteral("-5") << 5 << true;
    // Zero is below the minimum of 1. Enter then beeps, and the value stays at the starting 7.
    QTest::newRow("0 keeps the window open") << QStringLiteral("0") << 7 << false;
    QTest::newRow("empty keeps the window open") << QString() << 7 << false;
}

void TestStokAyrinti::adetAraligi()
{
    QFETCH(QString, yazilan);
    QFETCH(int, deger);
    QFETCH(bool, kabul);
    FakeSystemServices fake;
    Tstokayarinti d;
    // The box starts at 7 so that refused input can be seen to leave the earlier value in place.
    d.adet()->setValue(7);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    yaz(d.adet(), yazilan);
    // keyClicks with an empty text types nothing. Delete then removes the selected text, which
    // leaves the box empty.
    if (yazilan.isEmpty())
        QTest::keyClick(klavyeHedefi(d.adet()), Qt::Key_Delete);
    QTest::keyClick(klavyeHedefi(d.adet()), Qt::Key_Return);
    QCOMPARE(d.isVisible(), !kabul);
    // A dialog that has not been closed keeps result 0, which is the Rejected value.
    QCOMPARE(d.result(), kabul ? int(QDialog::Accepted) : 0);
    // The fake services record each beep in sounds.
    QCOMPARE(fake.sounds.size(), kabul ? 0 : 1);
    if (kabul) {
        QCOMPARE(d.adetDegeri(), std::optional<double>(deger));
    } else {
        QCOMPARE(d.adetDegeri(), std::nullopt);
        // "Sipariş ekle" is refused alike.
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("ParcaliTus1")),
                          Qt::LeftButton);
        QVERIFY(d.isVisible());
        // The refused click gives a second beep.
        QCOMPARE(fake.sounds.size(), 2);
    }
    // Accepted cases hold the typed or clipped value; refused ones hold the starting 7.
    QCOMPARE(d.adet()->value(), deger);
}

void TestStokAyrinti::resimOrtaliVeOrantili_data()
{
    QTest::addColumn<QSize>("resim");
    QTest::addColumn<QSize>("alan");
    QTest::addColumn<QRect>("beklenen");
    // A 200x100 picture in a 400x400 area scales by 2 to 400x200 and is centred vertically at y =
    // (400-200)/2 = 100.
    QTest::newRow("wide") << QSize(200, 100) << QSize(400, 400) << QRect(0, 100, 400, 200);
    // A 100x300 picture in a 400x300 area keeps scale 1 and is centred horizontally at x =
    // (400-100)/2 = 150.
    QTest::newRow("tall") << QSize(100, 300) << QSize(400, 300) << QRect(150, 0, 100, 300);
    // A 40x30 picture in a 400x300 area scales by 10 to fill the whole area, so small pictures are
    // enlarged.
    QTest::newRow("small grows") << QSize(40, 30) << QSize(400, 300) << QRect(0, 0, 400, 300);
}

void TestStokAyrinti::resimOrtaliVeOrantili()
{
    QFETCH(QSize, resim);
    QFETCH(QSize, alan);
    QFETCH(QRect, beklenen);
    OrantiliResim r;
    r.resize(alan);
    // Before any image is set, the picture rectangle is empty.
    QVERIFY(r.imageRect().isEmpty());
    QImage image(resim, QImage::Format_RGB32);
    image.fill(Qt::red);
    r.setImage(image);
    QCOMPARE(r.imageRect(), beklenen);
    const QImage grabbed = r.grab().toImage();
    const QPoint merkez(alan.width() / 2, alan.height() / 2);
    // Every row centres the picture, so the middle pixel of the grab is always red.
    QCOMPARE(grabbed.pixelColor(merkez), QColor(Qt::red));
}

QTEST_MAIN(TestStokAyrinti)
#include "tst_stokayarinti.moc"
