// The open balances window offscreen against a live application server: the "Bakiyeler" tab and
// "Sipariş Bakiyeleriniz" with the column rules by account kind and opener, the totals and the
// footer of the focused line, the three changes each followed by a reload and its message, a
// refused change, and the two change dialogs.
#include "account/bakiyedegistir.h"
#include "account/bakiyeler.h"
#include "account/bakiyesiparisler.h"
#include "account/fiyatdegistir.h"
#include "app/form1.h"
#include "basket/siparisdurumlari.h"
#include "catalogue/stokaramasi.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <cmath>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// A main window whose login is done as the demo user with the account kind of his record.
class GirisliForm : public TForm1
{
public:
    // Signs in on the form's own connection and copies the session's Sirano into sbilgi before
    // filling the rest of the record. A musteriTipi of 0 or more overrides the kind the server
    // reported, while -1 keeps the server's. SutunlariUyarla runs last so it sees the finished
    // record.
    explicit GirisliForm(const QString &kullanici = QStringLiteral("BAYI"), int carino = 1,
                         int musteriTipi = -1)
    {
        const std::unique_ptr<TSonucBilgisi> oturum = TestServer::signIn(bagc(), kullanici);
        TSonucBilgisi &b = sbilgi();
        b.SetSirano(oturum->Sirano());
        b.SetADI(kullanici);
        b.SetSIFRE(QStringLiteral("1234"));
        b.SetCARINO(carino);
        b.SetMusteriTipi(musteriTipi >= 0 ? musteriTipi : oturum->MusteriTipi());
        SutunlariUyarla();
    }
    // Answers true without doing anything, because the constructor has already signed in.
    bool GirisGoster() override { return true; }
};

// Column and menu state of a window: İlk Fiyat, Eldeki, the item's order quantities, Durum
// (each as shown/offered) and whether "Fiyat Değiştir" is offered.
QString kurallar(const Tbakiyesiparisler &w)
{
    // Each column gives two digits, visible then offered, as the expected strings show. For
    // example, "DURUM:01" would mean hidden but offered. The last item is 1 only when "Fiyat
    // Değiştir" is visible.
    const DataGrid &g = *w.cxGridDBTableView1();
    QStringList s;
    for (const char *f : {"ILKFIYAT", "ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS", "DURUM"}) {
        const QString a = QLatin1String(f);
        s << QStringLiteral("%1:%2%3").arg(a).arg(g.isColumnVisible(a)).arg(g.isColumnOffered(a));
    }
    s << QStringLiteral("fiyat:%1").arg(w.fiyatDegistir()->isVisible());
    return s.join(u' ');
}

// A linear search by SIRANO that returns -1 when the line is not listed. Tests pass the result to
// setFocusedRow or compare it with -1 after a reload.
int satirBul(const LocalTable &t, int sirano)
{
    const int c = t.fieldIndex(QStringLiteral("SIRANO"));
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.asInt(r, c) == sirano)
            return r;
    return -1;
}

} // namespace

class TestBakiyeSiparisler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void sekmedeGomulu();
    void listedenModal();
    void sutunKurallari_data();
    void sutunKurallari();
    void saticiKonsolundan();
    void toplamlarVeDip();
    void bakiyeyiSilHayir();
    void bakiyeyiSil();
    void bakiyeDegistir();
    void reddedilenDegisiklik();
    void fiyatDegistir();
    void bakiyeDegistirPenceresi();
    void fiyatPenceresi_data();
    void fiyatPenceresi();
    void baglantiYok();
    void ekranGoruntuleri();

private:
    Database &db() { return m_server->database(); }
    // An open balance line of customer 1 with the given quantities; its number.
    int satirKur(double miktar, double teslim, double kalan);
    double kalan(int sirano);
    // The window opened modally from "Sipariş Bakiyeleriniz" of the order list, handed to f.
    void modal(GirisliForm &form, const std::function<void(Tbakiyesiparisler &)> &f);

    std::unique_ptr<TestServer> m_server;
};

void TestBakiyeSiparisler::initTestCase()
{
    // The Turkish default locale is what makes the money texts in fiyatPenceresi use a decimal
    // comma, as in "180,00".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    // One demo-data server serves every test. Tests that change lines set them back with satirKur
    // so the next test starts from a known line.
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);
}

void TestBakiyeSiparisler::cleanupTestCase()
{
    m_server.reset();
}

int TestBakiyeSiparisler::satirKur(double miktar, double teslim, double kalan)
{
    // Takes the lowest-numbered line of customer 1 that is still open (order status not 8 or 9,
    // KALAN above 0) and overwrites its quantities. The dereference needs the demo data to hold at
    // least one such line.
    const int sirano = int(*db().scalarInt(
        "SELECT MIN(l.SIRANO) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
        " WHERE o.CARINO = 1 AND o.DURUM NOT IN (8, 9) AND l.KALAN > 0"));
    Statement st = db().prepare(
        "UPDATE siparis_satir SET MIKTAR = ?, TESLIMEDILEN = ?, KALAN = ? WHERE SIRANO = ?");
    st.bind(1, miktar).bind(2, teslim).bind(3, kalan).bind(4, sirano);
    st.run();
    return sirano;
}

double TestBakiyeSiparisler::kalan(int sirano)
{
    Statement st = db().prepare("SELECT KALAN FROM siparis_satir WHERE SIRANO = ?");
    st.bind(1, sirano);
    // -1 stands for a line that no longer exists.
    return st.step() ? st.real(0) : -1;
}

void TestBakiyeSiparisler::modal(GirisliForm &form,
                                 const std::function<void(Tbakiyesiparisler &)> &f)
{
    bool acildi = false;
    // The hook receives the window while it exists, so f runs its checks inside it. A failing
    // QVERIFY or QCOMPARE in f returns only from f, and one here returns only from this helper,
    // not from the test.
    form.bakiyeler()->modalGoster = [&](Tbakiyesiparisler &w) {
        acildi = true;
        f(w);
    };
    form.siparisDurumlari()->siparisBakiyeleri()->trigger();
    QVERIFY(acildi);
}

// The tab creates its window when shown and destroys it when hidden; the window fills the tab
// without border and without "Kapat".
void TestBakiyeSiparisler::sekmedeGomulu()
{
    FakeSystemServices fake;
    GirisliForm form;
    form.resize(1280, 760);
    form.show();
    // The window exists only while the tab is shown, so before the first switch there is none.
    QVERIFY(form.benimbakiyesiparisler.isNull());
    form.sekmeyeGec(form.sTabbakiyeler());
    // The QPointer turns null when the window is destroyed, which lets the test observe the
    // destruction further down.
    QPointer<Tbakiyesiparisler> w = form.bakiyeler()->gomulu();
    QVERIFY(w);
    QCOMPARE(form.benimbakiyesiparisler.data(), w.data());
    QCOMPARE(w->parentWidget(), form.sTabbakiyeler());
    QVERIFY(!w->isWindow());
    QVERIFY(w->isVisible());
    QVERIFY(!w->kapat()->isVisibleTo(w));
    QVERIFY(w->bakiyesepet().rowCount() > 0);
    QVERIFY(fake.messages.isEmpty());
    // Escape does not take the list out of its tab.
    QTest::keyClick(w->cxGridDBTableView1()->view(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    // Leaving the tab must destroy the window, not merely hide it.
    form.sekmeyeGec(form.sonceki());
    QVERIFY(w.isNull());
    QVERIFY(form.benimbakiyesiparisler.isNull());
    // Coming back creates a fresh window.
    form.sekmeyeGec(form.sTabbakiyeler());
    QVERIFY(form.bakiyeler()->gomulu());
}

// Both "Sipariş Bakiyeleriniz" items open the modal window, placed on the screen as it should be.
void TestBakiyeSiparisler::listedenModal()
{
    FakeSystemServices fake;
    GirisliForm form;
    int acilis = 0;
    form.bakiyeler()->modalGoster = [&](Tbakiyesiparisler &w) {
        ++acilis;
        QCOMPARE(w.windowTitle(), QStringLiteral("Bakiye Siparişler"));
        QVERIFY(w.bakiyesepet().rowCount() > 0);
        QVERIFY(w.kapat()->isVisibleTo(&w));
        // The expected placement is a 50-pixel margin at the left and top, with width less 100 and
        // height less 150. On an available area of 1920x1080 at the origin this gives QRect(50,
        // 50, 1820, 930).
        const QRect alan = w.screen()->availableGeometry();
        QCOMPARE(w.geometry(),
                 QRect(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 150));
    };
    form.siparisDurumlari()->siparisBakiyeleri()->trigger();
    // The stock list asks for it on a focused row.
    emit form.stokAramasi()->siparisBakiyeleriIstendi(1);
    // Both ways in must reach the hook, once each.
    QCOMPARE(acilis, 2);
}

void TestBakiyeSiparisler::sutunKurallari_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("sekme");
    QTest::addColumn<QString>("beklenen");

    // A dealer of kind 0 gets only DURUM and no "Fiyat Değiştir", whether in the tab or the list.
    // Kind 3 gets none of the five. Kinds 1 and 2 lose the two order quantity columns when opened
    // from the list, and only kind 2 gets İlk Fiyat and price changes.
    const QString bayi =
        QStringLiteral("ILKFIYAT:00 ELDEKI:00 ALINANSIPARIS:00 VERILENSIPARIS:00 DURUM:11 fiyat:0");
    QTest::newRow("dealer, tab") << "BAYI" << 0 << true << bayi;
    QTest::newRow("dealer, list") << "BAYI" << 0 << false << bayi;
    QTest::newRow("kind 3, tab")
        << "BAYI3" << 3 << true
        << "ILKFIYAT:00 ELDEKI:00 ALINANSIPARIS:00 VERILENSIPARIS:00 DURUM:00 fiyat:0";
    QTest::newRow("kind 1, tab")
        << "SATICI1" << 1 << true
        << "ILKFIYAT:00 ELDEKI:11 ALINANSIPARIS:11 VERILENSIPARIS:11 DURUM:11 fiyat:0";
    QTest::newRow("kind 1, list")
        << "SATICI1" << 1 << false
        << "ILKFIYAT:00 ELDEKI:11 ALINANSIPARIS:00 VERILENSIPARIS:00 DURUM:11 fiyat:0";
    QTest::newRow("kind 2, tab")
        << "SATICI2" << 2 << true
        << "ILKFIYAT:11 ELDEKI:11 ALINANSIPARIS:11 VERILENSIPARIS:11 DURUM:11 fiyat:1";
    QTest::newRow("kind 2, list")
        << "SATICI2" << 2 << false
        << "ILKFIYAT:11 ELDEKI:11 ALINANSIPARIS:00 VERILENSIPARIS:00 DURUM:11 fiyat:1";
}

void TestBakiyeSiparisler::sutunKurallari()
{
    QFETCH(QString, kullanici);
    QFETCH(int, tip);
    QFETCH(bool, sekme);
    QFETCH(QString, beklenen);
    FakeSystemServices fake;
    // Uses the user's own CARINO, or, when that is null, the lowest customer of the user's
    // SATICINO.
    const int carino = int(*db().scalarInt(
        QStringLiteral("SELECT COALESCE(u.CARINO, (SELECT MIN(CARINO) FROM cariler c"
                       " WHERE c.SATICINO = u.SATICINO)) FROM kullanicilar u WHERE ADI = '%1'")
            .arg(kullanici)
            .toStdString()));
    GirisliForm form(kullanici, carino, tip);
    QString gorulen;
    if (sekme) {
        form.sekmeyeGec(form.sTabbakiyeler());
        gorulen = kurallar(*form.bakiyeler()->gomulu());
    } else {
        // In the list case the window is checked inside the modal hook, while it is still alive.
        modal(form, [&](Tbakiyesiparisler &w) { gorulen = kurallar(w); });
    }
    QCOMPARE(gorulen, beklenen);
    QVERIFY(fake.messages.isEmpty());
}

// The console's way in: modal, maximised, every salesperson column, on its own copy of the
// record with the chosen customer.
void TestBakiyeSiparisler::saticiKonsolundan()
{
    FakeSystemServices fake;
    GirisliForm form(QStringLiteral("SATICI2"));
    const int carino = int(*db().scalarInt(
        "SELECT MIN(c.CARINO) FROM cariler c JOIN kullanicilar u ON u.SATICINO = c.SATICINO"
        " WHERE u.ADI = 'SATICI2'"));
    bool acildi = false;
    // Opens with the form's connection and record, but with a customer chosen here.
    Tbakiyesiparisler::SaticiKonsolundanAc(
        &form, form.bagc(), form.sbilgi(), carino, [&](Tbakiyesiparisler &w) {
            acildi = true;
            QVERIFY(w.windowState().testFlag(Qt::WindowMaximized));
            QCOMPARE(w.bilgi->CARINO(), carino);
            // The window works on its own copy of the record, so setting the customer must not
            // touch the form's.
            QVERIFY(w.bilgi != &form.sbilgi());
            QCOMPARE(kurallar(w),
                     QStringLiteral("ILKFIYAT:11 ELDEKI:11 ALINANSIPARIS:11 VERILENSIPARIS:11"
                                    " DURUM:11 fiyat:1"));
            const LocalTable &t = w.bakiyesepet();
            // The window lists exactly the open lines of that customer: KALAN above 0 and order
            // status not 8 or 9.
            QCOMPARE(t.rowCount(),
                     int(*db().scalarInt(
                         QStringLiteral("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o"
                                        " ON o.IDNO = l.IDNO WHERE o.CARINO = %1 AND"
                                        " l.KALAN > 0 AND o.DURUM NOT IN (8, 9)")
                             .arg(carino)
                             .toStdString())));
        });
    QVERIFY(acildi);
    // The form keeps the customer it signed in with, which GirisliForm sets to 1 by default.
    QCOMPARE(form.sbilgi().CARINO(), 1);
    QVERIFY(fake.messages.isEmpty());
}

// The totals cover every open balance; a new focused line brings its order's footer.
void TestBakiyeSiparisler::toplamlarVeDip()
{
    FakeSystemServices fake;
    GirisliForm form;
    modal(form, [&](Tbakiyesiparisler &w) {
        const LocalTable &t = w.bakiyesepet();
        double toplam = 0;
        // The sum is rounded to two decimals after every line, so 0.1 plus 0.2 gives 0.30.
        // QCOMPARE on doubles compares fuzzily, which absorbs the remaining binary error.
        for (int r = 0; r < t.rowCount(); ++r)
            toplam =
                std::round((toplam + t.asDouble(r, t.fieldIndex(QStringLiteral("TUTAR")))) * 100) /
                100;
        QVERIFY(w.toplamlar());
        QCOMPARE(w.toplamlar()->toplam, toplam);
        QVERIFY(!w.genelToplaml()->text().isEmpty());
        // The VAT is the lines' own, each at its rate, as the server stores it.
        double vergi = 0;
        QSet<double> oranlar;
        for (int r = 0; r < t.rowCount(); ++r) {
            vergi = roundMoney(vergi + t.asDouble(r, t.fieldIndex(QStringLiteral("VERGITUTARI"))));
            oranlar.insert(t.asDouble(r, t.fieldIndex(QStringLiteral("KDV"))));
        }
        // At least two different VAT rates must be present, so a single-rate calculation could not
        // pass this test by chance.
        QVERIFY(oranlar.size() > 1);
        QCOMPARE(w.toplamlar()->vergi, vergi);
        // The grand total is the net total plus the summed VAT, rounded as money.
        QCOMPARE(w.toplamlar()->genel, roundMoney(w.toplamlar()->net + vergi));
        DataGrid &g = *w.cxGridDBTableView1();
        // Moving the focus to the last line must refill the footer from that line's order.
        const int son = t.rowCount() - 1;
        QVERIFY(g.setFocusedRow(son));
        const int idno = int(t.asInt(son, t.fieldIndex(QStringLiteral("IDNO"))));
        Statement st = db().prepare("SELECT d.ADI, o.VERENINNOTU FROM siparis o JOIN"
                                    " siparis_durum d ON d.DURUMNO = o.DURUM WHERE o.IDNO = ?");
        st.bind(1, idno);
        QVERIFY(st.step());
        // The footer is compared with the status name and note read straight from the database for
        // the same order.
        QCOMPARE(w.durumu()->text(), st.qstring(0));
        QCOMPARE(w.sizinMesaj()->toPlainText(), st.qstring(1));
    });
    QVERIFY(fake.messages.isEmpty());
}

// "Bakiyeyi Sil" answered with the focused "Hayır" sends nothing.
void TestBakiyeSiparisler::bakiyeyiSilHayir()
{
    FakeSystemServices fake;
    // The fake answers each message from this list in turn, so the single confirmation gets "No".
    fake.answers = {MessageButton::No};
    const int sirano = satirKur(10, 3, 5);
    GirisliForm form;
    modal(form, [&](Tbakiyesiparisler &w) {
        QVERIFY(w.cxGridDBTableView1()->setFocusedRow(satirBul(w.bakiyesepet(), sirano)));
        w.bakiyeyiSil()->trigger();
    });
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?")});
    // "No" is also the default button, so Enter on that question would not delete.
    QCOMPARE(fake.messages.first().defaultButton, MessageButton::No);
    QCOMPARE(kalan(sirano), 5.0);
}

void TestBakiyeSiparisler::bakiyeyiSil()
{
    FakeSystemServices fake;
    // "Yes" answers the only message, the confirmation.
    fake.answers = {MessageButton::Yes};
    const int sirano = satirKur(10, 3, 5);
    GirisliForm form;
    modal(form, [&](Tbakiyesiparisler &w) {
        const int once = w.bakiyesepet().rowCount();
        QVERIFY(w.cxGridDBTableView1()->setFocusedRow(satirBul(w.bakiyesepet(), sirano)));
        w.bakiyeyiSil()->trigger();
        // Reloaded: the closed balance is gone from the list.
        QCOMPARE(w.bakiyesepet().rowCount(), once - 1);
        QCOMPARE(satirBul(w.bakiyesepet(), sirano), -1);
    });
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(kalan(sirano), 0.0);
    // Leaves an open line at 10, 3 and 5 again for the tests that follow.
    satirKur(10, 3, 5);
}

// "Bakiye Değiştir": the dialog shows the line, the new balance goes to the server, the list is
// reloaded and the change announced.
void TestBakiyeSiparisler::bakiyeDegistir()
{
    FakeSystemServices fake;
    // "Yes" answers the confirmation and "Ok" the message announcing the change.
    fake.answers = {MessageButton::Yes, MessageButton::Ok};
    const int sirano = satirKur(10, 3, 5);
    GirisliForm form;
    modal(form, [&](Tbakiyesiparisler &w) {
        QVERIFY(w.cxGridDBTableView1()->setFocusedRow(satirBul(w.bakiyesepet(), sirano)));
        QStringList gorulen;
        bool elimizde = true;
        // The hook stands in for showing the dialog: it reads what the dialog was filled with,
        // sets a new balance and returns the result as the dialog would.
        w.degistirGoster = [&](Tbakiyedegistir &d) {
            gorulen = QStringList{d.windowTitle(), d.alinanSiparis()->text(),
                                  d.teslimEdilen()->text(), d.eskiBakiye()->text()};
            gorulen << QString::number(d.barkod()->text().isEmpty())
                    << QString::number(d.aciklama()->text().isEmpty());
            elimizde = d.elimizde()->isVisibleTo(&d);
            // 2 is below the current balance of 5, so this is a decrease.
            d.adet()->setValue(2);
            return int(QDialog::Accepted);
        };
        w.bakiyeDegistir()->trigger();
        // "10", "3" and "5" are the quantities set by satirKur. The two "0" entries mean the
        // barcode and description fields are not empty.
        QCOMPARE(gorulen, (QStringList{"Bakiye Değiştir", "10", "3", "5", "0", "0"}));
        // A dealer of kind 0 sees the caption without the stock in hand.
        QVERIFY(!elimizde);
        const LocalTable &t = w.bakiyesepet();
        // The reloaded local table already shows the new balance.
        QCOMPARE(t.asDouble(satirBul(t, sirano), t.fieldIndex(QStringLiteral("KALAN"))), 2.0);
    });
    QCOMPARE(fake.messageTexts(),
             (QStringList{QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"),
                          QStringLiteral("Bakiye Değiştirildi !")}));
    QCOMPARE(fake.messages.first().defaultButton, MessageButton::Yes);
    QCOMPARE(fake.messages.last().kind, MessageKind::Information);
    QCOMPARE(kalan(sirano), 2.0);
    satirKur(10, 3, 5);
}

// A dealer cannot raise his balance: the server's reason shows instead of a success, nothing
// changed, and the window still works.
void TestBakiyeSiparisler::reddedilenDegisiklik()
{
    FakeSystemServices fake;
    fake.answers = {MessageButton::Yes, MessageButton::Ok};
    const int sirano = satirKur(10, 3, 5);
    GirisliForm form;
    modal(form, [&](Tbakiyesiparisler &w) {
        QVERIFY(w.cxGridDBTableView1()->setFocusedRow(satirBul(w.bakiyesepet(), sirano)));
        w.degistirGoster = [](Tbakiyedegistir &d) {
            // 7 is above the current balance of 5, a raise the server turns down.
            d.adet()->setValue(7);
            return int(QDialog::Accepted);
        };
        w.bakiyeDegistir()->trigger();
        // The line is still listed and the window still enabled after the refusal.
        QCOMPARE(satirBul(w.bakiyesepet(), sirano) >= 0, true);
        QVERIFY(w.isEnabled());
    });
    // Two messages: the confirmation and the server's error, with no success message.
    QCOMPARE(fake.messages.size(), 2);
    QCOMPARE(fake.messages.last().kind, MessageKind::Error);
    QVERIFY(fake.messages.last().text.contains(QStringLiteral("azaltılabilir")));
    QCOMPARE(kalan(sirano), 5.0);
}

// "Fiyat Değiştir" of a salesperson of kind 2: the dialog starts from the line's price and rate,
// the new ones reach the line, the list is reloaded, then "Fiyat Değiştirildi !".
void TestBakiyeSiparisler::fiyatDegistir()
{
    FakeSystemServices fake;
    // A customer of SATICI2 with at least one open line, so row 0 exists when the window opens.
    const int carino = int(*db().scalarInt(
        "SELECT MIN(o.CARINO) FROM siparis o JOIN cariler c ON c.CARINO = o.CARINO JOIN"
        " kullanicilar u ON u.SATICINO = c.SATICINO JOIN siparis_satir l ON l.IDNO = o.IDNO"
        " WHERE u.ADI = 'SATICI2' AND l.KALAN > 0 AND o.DURUM NOT IN (8, 9)"));
    GirisliForm form(QStringLiteral("SATICI2"), carino);
    int sirano = 0;
    modal(form, [&](Tbakiyesiparisler &w) {
        const LocalTable &t = w.bakiyesepet();
        QVERIFY(w.cxGridDBTableView1()->setFocusedRow(0));
        sirano = int(t.asInt(0, t.fieldIndex(QStringLiteral("SIRANO"))));
        const double eski = t.asDouble(0, t.fieldIndex(QStringLiteral("BIRIMFIYAT")));
        double baslangic = 0;
        QString netMetni;
        w.fiyatGoster = [&](Tfiyatdegistir &d) {
            baslangic = d._fiyat()->value();
            netMetni = d.LBLNET()->text();
            d._fiyat()->setValue(200);
            d._iskonto()->setValue(10);
            return int(QDialog::Accepted);
        };
        w.fiyatDegistir()->trigger();
        // The dialog starts from the focused line's unit price.
        QCOMPARE(baslangic, eski);
        QCOMPARE(netMetni, QStringLiteral("Net Fiyat:"));
        const int r = satirBul(t, sirano);
        QCOMPARE(t.asDouble(r, t.fieldIndex(QStringLiteral("BIRIMFIYAT"))), 200.0);
        QCOMPARE(t.asDouble(r, t.fieldIndex(QStringLiteral("INDIRIMORANI1"))), 10.0);
        // İlk Fiyat is still positive after the change.
        QCOMPARE(t.asDouble(r, t.fieldIndex(QStringLiteral("ILKFIYAT"))) > 0, true);
    });
    // A price change asks no question: its only message is the success.
    QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Fiyat Değiştirildi !")});
    QCOMPARE(fake.messages.first().kind, MessageKind::Information);
}

// The new balance: whole numbers from 1 to 1000, starting at 1; Enter accepts.
void TestBakiyeSiparisler::bakiyeDegistirPenceresi()
{
    Tbakiyedegistir d;
    QCOMPARE(d.adet()->minimum(), 1);
    QCOMPARE(d.adet()->maximum(), 1000);
    QCOMPARE(d.adet()->value(), 1);
    // Out-of-range values are clamped rather than refused: 0 becomes 1 and 5000 becomes 1000.
    d.adet()->setValue(0);
    QCOMPARE(d.adet()->value(), 1);
    d.adet()->setValue(5000);
    QCOMPARE(d.adet()->value(), 1000);
    d.show();
    // Return in the field accepts the dialog, and Escape rejects it, as checked just below.
    QTest::keyClick(d.adet(), Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    Tbakiyedegistir iptal;
    iptal.show();
    QTest::keyClick(&iptal, Qt::Key_Escape);
    QCOMPARE(iptal.result(), int(QDialog::Rejected));
}

void TestBakiyeSiparisler::fiyatPenceresi_data()
{
    QTest::addColumn<QString>("fiyat");
    QTest::addColumn<QString>("oran");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("kdvli");
    QTest::addColumn<double>("kdvOrani");
    // The net price is the price less the discount, and the VAT-inclusive price adds the line's
    // rate to that. For example, 200 at 10 % gives 180,00, and 180 × 1.18 gives 212,40.
    QTest::newRow("200 at 10 %") << "200"
                                 << "10"
                                 << "180,00"
                                 << "212,40" << 18.0;
    QTest::newRow("rate 0") << "200"
                            << "0"
                            << "200,00"
                            << "236,00" << 18.0;
    // The integer part is padded to two digits, so 5 shows as "05,00" and 5 × 1.18 as "05,90".
    QTest::newRow("below ten") << "5"
                               << "0"
                               << "05,00"
                               << "05,90" << 18.0;
    // The line's own VAT rate, and the discount rounded to the kuruş as the server stores it.
    QTest::newRow("8 % line") << "200"
                              << "10"
                              << "180,00"
                              << "194,40" << 8.0;
    // The discount is 9.99 × 12.5 % = 1.24875, rounded to 1.25, which leaves 8.74. Then 8.74 ×
    // 1.20 = 10.488, shown as 10,49.
    QTest::newRow("20 %, discount rounded") << "9,99"
                                            << "12,5"
                                            << "08,74"
                                            << "10,49" << 20.0;
}

// The results show after a key released in either field, not before.
void TestBakiyeSiparisler::fiyatPenceresi()
{
    QFETCH(QString, fiyat);
    QFETCH(QString, oran);
    QFETCH(QString, net);
    QFETCH(QString, kdvli);
    QFETCH(double, kdvOrani);
    Tfiyatdegistir d;
    // The rate is set before any key is typed, because the calculation uses it.
    d.setKdvOrani(kdvOrani);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Fiyat Değiştir"));
    QCOMPARE(d.LBLNET()->text(), QStringLiteral("Net Fiyat:"));
    // Until a key is released, both result labels still show their initial text.
    QCOMPARE(d.LABELKDV()->text(), QStringLiteral("Net Fiyat:"));
    d._fiyat()->selectAll();
    // keyClicks presses and releases each character, and the releases trigger the recalculation.
    // selectAll first makes the typed text replace the old value.
    QTest::keyClicks(d._fiyat(), fiyat);
    d._iskonto()->selectAll();
    QTest::keyClicks(d._iskonto(), oran);
    QCOMPARE(d.LBLNET()->text(), net);
    QCOMPARE(d.LABELKDV()->text(), kdvli);
    QVERIFY(d._fiyat()->text().endsWith(QStringLiteral(" TL")));
    // The rate is a plain rate, not an amount in TL.
    QVERIFY(!d._iskonto()->text().contains(QStringLiteral("TL")));
}

// Without the server the window says so and stays usable; nothing ends unannounced.
void TestBakiyeSiparisler::baglantiYok()
{
    FakeSystemServices fake;
    GirisliForm form;
    // The stopped server's port is taken for the connection, so the window tries to reach a port
    // where nothing listens.
    TestServer kapali;
    kapali.stop();
    form.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    modal(form, [&](Tbakiyesiparisler &w) {
        // The list stays empty while the window stays enabled.
        QCOMPARE(w.bakiyesepet().rowCount(), 0);
        QVERIFY(w.isEnabled());
    });
    // Exactly one message announces the failed connection.
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
}

void TestBakiyeSiparisler::ekranGoruntuleri()
{
    // Runs only when KERVO_SCREENSHOT_DIR names a folder to write into; otherwise the test is
    // skipped.
    const QString klasor = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("KERVO_SCREENSHOT_DIR is not set");
    FakeSystemServices fake;
    const int carino = int(*db().scalarInt(
        "SELECT MIN(o.CARINO) FROM siparis o JOIN cariler c ON c.CARINO = o.CARINO JOIN"
        " kullanicilar u ON u.SATICINO = c.SATICINO JOIN siparis_satir l ON l.IDNO = o.IDNO"
        " WHERE u.ADI = 'SATICI2' AND l.KALAN > 0 AND o.DURUM NOT IN (8, 9)"));
    GirisliForm form(QStringLiteral("SATICI2"), carino);
    form.BilgileriYaz();
    form.resize(form.screen()->availableGeometry().size());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.sekmeyeGec(form.sTabbakiyeler());
    // The waits give the widgets time to paint before each grab.
    QTest::qWait(300);
    QVERIFY(form.grab().save(klasor + QStringLiteral("/bakiyeler.png")));
    modal(form, [&](Tbakiyesiparisler &w) {
        w.show();
        QTest::qWait(300);
        w.grab().save(klasor + QStringLiteral("/bakiyesiparisler.png"));
        w.cxGridDBTableView1()->setFocusedRow(0);
        w.degistirGoster = [&](Tbakiyedegistir &d) {
            d.show();
            QTest::qWait(200);
            d.grab().save(klasor + QStringLiteral("/bakiyedegistir.png"));
            // Each dialog is closed as rejected after its screenshot, as Escape would close it.
            return int(QDialog::Rejected);
        };
        // Queued for the question that "Bakiye Değiştir" asks, so the dialog gets to show.
        fake.answers = {MessageButton::Yes};
        w.bakiyeDegistir()->trigger();
        w.fiyatGoster = [&](Tfiyatdegistir &d) {
            d.show();
            d._iskonto()->selectAll();
            QTest::keyClicks(d._iskonto(), QStringLiteral("10"));
            QTest::qWait(200);
            d.grab().save(klasor + QStringLiteral("/fiyatdegistir.png"));
            return int(QDialog::Rejected);
        };
        w.fiyatDegistir()->trigger();
    });
    // Only the last screenshot's file is checked; the saves made inside the hooks return values
    // that are not checked.
    QVERIFY(QFile::exists(klasor + QStringLiteral("/fiyatdegistir.png")));
}

QTEST_MAIN(TestBakiyeSiparisler)
#include "tst_bakiyesiparisler.moc"
