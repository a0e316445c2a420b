// The "Sepet" tab offscreen against a live application server: reload, totals and badge, the
// line actions with their questions, the selection, the order checks, the summary and the
// submission with its success and refusal.
#include "app/form1.h"
#include "basket/ayrinti_siparis.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetekrani.h"
#include "basket/siparisdurumlari.h"
#include "calls/methodregistry.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/urunsecimi.h"
#include "common/parabicimle.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// The message a failed connection shows. Two tests expect it among the texts FakeSystemServices
// records.
const QString kBaglantiMesaji = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// A main window whose login is already done: the demo dealer BAYI of customer 1.
class GirisliForm : public TForm1
{
public:
    // The customer type defaults to 0. hesapTuru builds forms of types 3, 1 and 0, and
    // boyutlandirma builds one of type 4, to see the grid change.
    explicit GirisliForm(int musteriTipi = 0)
    {
        TSonucBilgisi &b = sbilgi();
        b.SetSirano(1);
        b.SetADI(QStringLiteral("BAYI"));
        b.SetSIFRE(QStringLiteral("1234"));
        b.SetCARINO(1);
        b.SetCariAdi(QStringLiteral("YILDIZ OTOMOTİV"));
        b.Setcarikod(QStringLiteral("120.01.001"));
        b.SetMusteriTipi(musteriTipi);
        SutunlariUyarla();
        TestServer::signIn(bagc(), QStringLiteral("BAYI")); // the main connection's session
    }
    bool GirisGoster() override { return true; }
    // Shorthand for the form's basket tab.
    SepetEkrani &ekran() const { return *sepetEkrani(); }
};

// One basket line for sepetiKur: stock number, quantity, gross amount, discount, net amount and
// the SEC flag. A SEC of 1 counts the line in the totals, 0 leaves it out, and secDegistir also
// starts from 2.
struct Satir
{
    int stokno;
    double miktar;
    double tutar;
    double indirim;
    double net;
    int sec;
};

} // namespace

class TestSepetEkrani : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void yuklemeVeToplamlar();
    void sekmeGosterilince();
    void baglantiYoksaDegismez();
    void satirSil_data();
    void satirSil();
    void hepsiniSil_data();
    void hepsiniSil();
    void hepsiniSecVeKaldir();
    void secDegistir_data();
    void secDegistir();
    void satirDegistirDiyalogu();
    void teslimKargoYukle();
    void tekVeyaHicTeslim();
    void kargoUyarisi();
    void gonderKontrolleri_data();
    void gonderKontrolleri();
    void ozet_data();
    void ozet();
    void basariliSiparis();
    void birKdvHerYerde();
    void reddedilenSiparis();
    void onayPenceresi();
    void boyutlandirma_data();
    void boyutlandirma();
    void excelKaydet();
    void hesapTuru();
    void ekranGoruntuleri();

private:
    Database &db() { return m_server->database(); }
    void sepetiKur(const QList<Satir> &satirlar);
    // Counts customer 1's basket lines straight from the server's database, bypassing the screen.
    int sepettekiler()
    {
        return int(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"));
    }
    // Counts the orders of every customer, so tests compare it before and after an action rather
    // than against a fixed number.
    int siparisler() { return int(*db().scalarInt("SELECT COUNT(*) FROM siparis")); }
    // Loads the choices and picks delivery, carrier type and carrier as the user would.
    void secimleriYap(SepetEkrani &e, int kargoTuruSira = 0, int kargoSira = 1);

    std::unique_ptr<TestServer> m_server;
    // Guards m_silinenler, which the wrapped server method appends to and init clears.
    QMutex m_kayitKilidi;
    QStringList m_silinenler; // descriptions SepetSatirSil received
};

// Sets the Turkish number format and starts one demo-data server shared by every test. The
// server's SepetSatirSil method is wrapped so the tests can read what it received.
void TestSepetEkrani::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(
        [this](appserver::MethodRegistry &r) {
            // The original handler is copied out before replace, so the wrapper can still call it
            // afterwards.
            const appserver::MethodHandler asil = *r.find("SepetSatirSil");
            r.replace("SepetSatirSil", [this, asil](const appserver::CallArgs &a,
                                                    appserver::CallResult &res, Database &d) {
                {
                    QMutexLocker kilit(&m_kayitKilidi);
                    // Records the "aciklamam" argument under the lock and releases the lock before
                    // the original handler runs, so deletions behave as usual.
                    m_silinenler << a.string("aciklamam");
                }
                asil(a, res, d);
            });
        },
        o);
}

void TestSepetEkrani::cleanupTestCase()
{
    m_server.reset();
}

// Runs before each test function. tekVeyaHicTeslim and reddedilenSiparis switch delivery and
// carrier rows off, so all of them are switched on again, and the deletion log is emptied.
void TestSepetEkrani::init()
{
    db().exec("UPDATE teslim SET AKTIF = 1");
    db().exec("UPDATE kargo SET AKTIF = 1");
    QMutexLocker kilit(&m_kayitKilidi);
    m_silinenler.clear();
}

// Replaces customer 1's basket with exactly the given lines, one INSERT ... SELECT per line.
// Barcode and name come from stok, while unit price 10, VAT rate 18 and VERENIDNO 1 are fixed. A
// stock number missing from stok inserts nothing, and an empty list leaves the basket empty.
void TestSepetEkrani::sepetiKur(const QList<Satir> &satirlar)
{
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    Statement st = db().prepare(
        "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
        " INDIRIMTUTAR, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, SEC, VERENIDNO, TARIH)"
        " SELECT 1, STOKNO, BARKOD, ADI, ?, 10, ?, ?, ?, 18, ?, ?, ?, 1, '2022-11-30T10:15:00'"
        " FROM stok WHERE STOKNO = ?");
    for (const Satir &s : satirlar) {
        // Lines at 18 %, their VAT rounded per line as the server stores it.
        const double vergi = roundMoney(s.net * 0.18);
        // The statement is reset before each line, so it can be bound and run again.
        st.reset();
        // The binds follow the placeholders: quantity, gross, discount, net, VAT, VAT-included
        // amount, SEC, and last the stock number in the WHERE clause.
        st.bind(1, s.miktar).bind(2, s.tutar).bind(3, s.indirim).bind(4, s.net);
        st.bind(5, vergi).bind(6, roundMoney(s.net + vergi)).bind(7, s.sec).bind(8, s.stokno);
        st.run();
    }
}

void TestSepetEkrani::secimleriYap(SepetEkrani &e, int kargoTuruSira, int kargoSira)
{
    e.TeslimKargoYukle();
    QTest::mouseClick(e.boxkargo()->dugme(kargoTuruSira), Qt::LeftButton);
    // The carrier combo fills only after a type is clicked. The guard stops the test when the list
    // is too short for the wanted position.
    QVERIFY(e.kargocombo()->count() > kargoSira);
    e.kargocombo()->setCurrentIndex(kargoSira);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to run the screen's handler.
    emit e.kargocombo()->activated(kargoSira);
}

// Loads a three-line basket and checks the total labels, the badge, the grid footer, every column,
// and the stock fields joined into each line.
void TestSepetEkrani::yuklemeVeToplamlar()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // The basket screen lives inside the form's ssepet tab page.
    QCOMPARE(e.parentWidget(), form.ssepet());
    // Design texts until the first computation.
    QCOMPARE(e.aratoplaml()->text(), QStringLiteral("Aratoplam:"));
    QCOMPARE(e.indiriml()->text(), QStringLiteral("İndirim Toplam:"));
    QCOMPARE(e.nettutarl()->text(), QStringLiteral("İndirim Toplam:"));
    QCOMPARE(e.vergil()->text(), QStringLiteral("Vergi:"));
    QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("Genel Toplam:"));

    // Two selected lines with gross 10,004 and net 10 each, and an unselected line of net 450. The
    // totals count the selected lines only: gross 20,008 shown as 20,00, VAT 2 × 1,80 = 3,60 and a
    // grand total of 23,60.
    sepetiKur({{5, 2, 10.004, 0, 10.0, 1}, {7, 3, 10.004, 0, 10.0, 1}, {9, 4, 500, 50, 450, 0}});
    form.SepetYukle();
    QVERIFY(fake.messages.isEmpty());
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 3);
    QCOMPARE(form.rozet(form.ssepet()), 3); // the badge counts unselected lines too
    QCOMPARE(e.aratoplaml()->text(), QStringLiteral("20,00"));
    QCOMPARE(e.indiriml()->text(), QStringLiteral("0,00"));
    QCOMPARE(e.nettutarl()->text(), QStringLiteral("20,00"));
    QCOMPARE(e.vergil()->text(), QStringLiteral("3,60"));
    QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("23,60"));
    // The footer sums every line, selected or not.
    QCOMPARE(e.cxGrid2()->footerText(QStringLiteral("VERILISTARIHI")), QStringLiteral("3"));
    // Footer sums: quantity 2 + 3 + 4 = 9 and net 10 + 10 + 450 = 470. The "3" in the date column
    // counts the lines.
    QCOMPARE(e.cxGrid2()->footerText(QStringLiteral("MIKTAR")), QStringLiteral("9,00"));
    QCOMPARE(e.cxGrid2()->footerText(QStringLiteral("NETTUTAR")), QStringLiteral("470,00"));

    // Every column of the grid comes with the table, with the item's stock state and texts.
    const LocalTable &t = form.sepetEkrani()->sepet();
    // Each field the load must deliver, from the basket row and from the joined stock and customer
    // data. Each must exist both in the table and as a grid column.
    const QStringList alanlar = {
        "SEC",           "VERILISTARIHI", "SIRANO",        "SIPARISNO",    "CARINO",
        "TARIH",         "AKTAR",         "STOKNO",        "BARKOD",       "FINISHKOD",
        "OEMNO",         "STOKADI",       "MIKTAR",        "BIRIMFIYAT",   "TUTAR",
        "INDIRIMORANI1", "INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMTUTAR", "NETBIRIMFIYAT",
        "KDV",           "VERGITUTARI",   "NETTUTAR",      "KUR",          "KURTL",
        "VERENIDNO",     "SAAT",          "TESLIMID",      "KARGOID",      "ACIKLAMA",
        "IDNO",          "VERENSIRANO",   "VEREN",         "CARIKOD",      "CARIADI",
        "OEM1",          "OEM2",          "OEM3",          "OEM4",         "STOK_STOKNO",
        "URETICIKODU",   "DIGERADI",      "DPKOD",         "MARKA",        "MODEL",
        "ANAGRUP",       "OZELKOD",       "PKOD",          "DURUM",        "KALAN"};
    for (const QString &alan : alanlar) {
        QVERIFY2(t.fieldIndex(alan) >= 0, qPrintable(alan));
        QVERIFY2(e.cxGrid2()->hasColumn(alan), qPrintable(alan));
    }
    // Row 2 of the table is item 9, as its STOK_STOKNO confirms. Its stock state, remaining stock,
    // finish code and make must match the stok row.
    Statement stok =
        db().prepare("SELECT DURUM, KALAN, FINISHKOD, MARKA FROM stok WHERE STOKNO = 9");
    QVERIFY(stok.step());
    QCOMPARE(t.value(2, QStringLiteral("DURUM")).toInt(), stok.int32(0));
    QCOMPARE(t.value(2, QStringLiteral("KALAN")).toDouble(), stok.real(1));
    QCOMPARE(t.value(2, QStringLiteral("FINISHKOD")).toString(), stok.qstring(2));
    QCOMPARE(t.value(2, QStringLiteral("MARKA")).toString(), stok.qstring(3));
    QCOMPARE(t.value(2, QStringLiteral("STOK_STOKNO")).toInt(), 9);
    // VEREN carries the user name BAYI.
    QCOMPARE(t.value(2, QStringLiteral("VEREN")).toString(), QStringLiteral("BAYI"));
    QCOMPARE(t.value(2, QStringLiteral("CARIADI")).toString().isEmpty(), false);
    // Money columns show with the money format after the load.
    QCOMPARE(t.field(t.fieldIndex(QStringLiteral("TUTAR"))).displayFormat,
             QStringLiteral("#,###,##0.00"));

    // A basket with no selected line: zeros everywhere, the footer still counts.
    db().exec("UPDATE sepet SET SEC = 0 WHERE CARINO = 1");
    form.SepetYukle();
    for (QLabel *l : {e.aratoplaml(), e.indiriml(), e.nettutarl(), e.vergil(), e.geneltoplaml()})
        QCOMPARE(l->text(), QStringLiteral("0,00"));
    // 470,00 is still 10 + 10 + 450, the same sum as before the lines were unselected.
    QCOMPARE(e.cxGrid2()->footerText(QStringLiteral("NETTUTAR")), QStringLiteral("470,00"));
}

// The basket and its choices load when the tab is switched to, not when the window first shows.
void TestSepetEkrani::sekmeGosterilince()
{
    FakeSystemServices fake;
    GirisliForm form;
    sepetiKur({{5, 1, 100, 0, 100, 1}, {6, 1, 100, 0, 100, 1}});
    form.show();
    QVERIFY(form.sepetEkrani()->sepet().rowCount() == 0); // not loaded while the tab is hidden
    // Switching tabs runs the load. It gives two lines and a badge of 2, four delivery options
    // with the second preselected, and three carrier types with none chosen.
    form.sekmeyeGec(form.ssepet());
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 2);
    QCOMPARE(form.rozet(form.ssepet()), 2);
    SepetEkrani &e = form.ekran();
    QCOMPARE(e.teslimbox()->sayi(), 4);
    QCOMPARE(e.teslimbox()->secili(), 1);
    QCOMPARE(e.boxkargo()->sayi(), 3);
    QCOMPARE(e.boxkargo()->secili(), -1);
    QVERIFY(fake.messages.isEmpty());
}

// A reload that cannot reach the server shows the connection message once and leaves the loaded
// basket as it was.
void TestSepetEkrani::baglantiYoksaDegismez()
{
    FakeSystemServices fake;
    GirisliForm form;
    sepetiKur({{5, 1, 100, 0, 100, 1}});
    form.SepetYukle();
    const QString genel = form.ekran().geneltoplaml()->text();

    TestServer kapali; // a port nobody answers on once it has stopped
    kapali.stop();
    // Points the main connection at the stopped server's port, so the next call fails to connect.
    form.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    // The contents, the badge and the grand total stay as the previous load left them.
    form.SepetYukle();
    QCOMPARE(fake.messageTexts(), QStringList{kBaglantiMesaji});
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 1);
    QCOMPARE(form.rozet(form.ssepet()), 1);
    QCOMPARE(form.ekran().geneltoplaml()->text(), genel);
}

// Rows pair the answer to the delete question with the number of lines left: three after "Hayır",
// two after "Evet".
void TestSepetEkrani::satirSil_data()
{
    QTest::addColumn<int>("cevap");
    QTest::addColumn<int>("kalan");
    // Closing the question is "Hayır": the message dialog answers so (tst_mesajgoster).
    QTest::newRow("Hayır") << int(MessageButton::No) << 3;
    QTest::newRow("Evet") << int(MessageButton::Yes) << 2;
}

// Deletes the line under the grid cursor, after a question, through the server's SepetSatirSil.
void TestSepetEkrani::satirSil()
{
    QFETCH(int, cevap);
    QFETCH(int, kalan);
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Three selected lines of 100, 50 and 25. Sorted by amount in either direction, the 50 line is
    // the middle one, grid row 1, and it is also row 1 of the table. Table row 1 therefore
    // describes the line under the cursor.
    sepetiKur({{5, 1, 100, 0, 100, 1}, {6, 1, 50, 0, 50, 1}, {7, 1, 25, 0, 25, 1}});
    form.SepetYukle();
    // The grid sorted otherwise than the table: the line under the cursor is the one deleted.
    e.cxGrid2()->sortBy(QStringLiteral("TUTAR"));
    QVERIFY(e.cxGrid2()->setFocusedRow(1)); // TUTAR 50
    const int sirano = form.sepetEkrani()->sepet().value(1, QStringLiteral("SIRANO")).toInt();
    const QString barkod =
        form.sepetEkrani()->sepet().value(1, QStringLiteral("BARKOD")).toString();
    const QString stokadi =
        form.sepetEkrani()->sepet().value(1, QStringLiteral("STOKADI")).toString();

    // Queues the answer the fake gives to the next question.
    fake.answers = {MessageButton(cevap)};
    e.SatrSil1()->trigger();
    // The question ends in a blank, is a confirmation and defaults to "Hayır".
    QCOMPARE(fake.messages.first().text, QStringLiteral("Satırı silmek istiyor musunuz "));
    QCOMPARE(fake.messages.first().kind, MessageKind::Confirmation);
    QCOMPARE(fake.messages.first().defaultButton, MessageButton::No);
    QCOMPARE(sepettekiler(), kalan);
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), kalan);
    QCOMPARE(form.rozet(form.ssepet()), kalan);
    if (MessageButton(cevap) == MessageButton::Yes) {
        QCOMPARE(fake.messageTexts(), (QStringList{QStringLiteral("Satırı silmek istiyor musunuz "),
                                                   QStringLiteral("Satır silindi !")}));
        QCOMPARE(fake.messages.last().kind, MessageKind::Information);
        QVERIFY(!form.sepetEkrani()->sepet().locate(QStringLiteral("SIRANO"), sirano));
        // The server received the description as barcode, '-', then name.
        QCOMPARE(m_silinenler, QStringList{barkod + QLatin1Char('-') + stokadi});
        QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("147,50")); // 125 + 18 %
        // After the deletion the main connection is left closed.
        QVERIFY(!form.bagc().isOpen());
    } else {
        // With "Hayır", only the question was shown and no server delete ran.
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(m_silinenler.isEmpty());
    }
}

// Rows give the answer to the empty-the-basket question and whether the lines are gone afterwards.
void TestSepetEkrani::hepsiniSil_data()
{
    QTest::addColumn<int>("cevap");
    QTest::addColumn<bool>("silindi");
    // Closing the question is "Hayır": the message dialog answers so (tst_mesajgoster).
    QTest::newRow("Hayır") << int(MessageButton::No) << false;
    QTest::newRow("Evet") << int(MessageButton::Yes) << true;
}

// "Evet" empties customer 1's basket. An empty basket asks nothing, and other customers' baskets
// stay untouched.
void TestSepetEkrani::hepsiniSil()
{
    QFETCH(int, cevap);
    QFETCH(bool, silindi);
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Another customer's basket is never touched.
    const int digerleri = int(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO <> 1"));
    // The demo data must hold other customers' lines, or the closing check would prove nothing.
    QVERIFY(digerleri > 0);

    // An empty basket asks nothing.
    sepetiKur({});
    form.SepetYukle();
    e.HepsiniSil1()->trigger();
    QVERIFY(fake.messages.isEmpty());

    // One selected and one unselected line. Both go on "Evet", since the whole basket is deleted
    // whatever the selection.
    sepetiKur({{5, 1, 100, 0, 100, 1}, {6, 1, 50, 0, 50, 0}});
    form.SepetYukle();
    fake.answers = {MessageButton(cevap)};
    e.HepsiniSil1()->trigger();
    QCOMPARE(fake.messages.first().text, QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "));
    QCOMPARE(fake.messages.first().defaultButton, MessageButton::No);
    QCOMPARE(sepettekiler(), silindi ? 0 : 2);
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), silindi ? 0 : 2);
    QCOMPARE(form.rozet(form.ssepet()), silindi ? 0 : 2);
    if (silindi) {
        QCOMPARE(fake.messages.size(), 2);
        QCOMPARE(fake.messages.last().text, QStringLiteral("Sepet Silindi !"));
        // The grand total drops to zero along with the basket.
        QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("0,00"));
    } else {
        QCOMPARE(fake.messages.size(), 1);
    }
    QCOMPARE(int(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO <> 1")), digerleri);
}

// Button4 selects every line and Button5 unselects every line, both on the server and in the local
// table, with the totals computed again.
void TestSepetEkrani::hepsiniSecVeKaldir()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Lines of 100 gross with 10 off, 50 with quantity 2, and 25. Only the middle one is selected.
    sepetiKur({{5, 1, 100, 10, 90, 0}, {6, 2, 50, 0, 50, 1}, {7, 1, 25, 0, 25, 0}});
    form.SepetYukle();
    // The selection shows: the "Seç" column and the bar with its two buttons.
    QVERIFY(!e.panelsec()->isHidden());
    QVERIFY(e.cxGrid2()->isColumnVisible(QStringLiteral("SEC")));
    // Text is put in the search box to see where the focus goes after the button.
    form.araedit()->setText(QStringLiteral("FREN"));

    e.Button4()->click();
    QCOMPARE(int(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1 AND SEC = 1")), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(form.sepetEkrani()->sepet().value(r, QStringLiteral("SEC")).toInt(), 1);
    // All selected: gross 100 + 50 + 25 = 175, discount 10, net 165, VAT 165 × 0,18 = 29,70 and a
    // grand total of 194,70.
    QCOMPARE(e.aratoplaml()->text(), QStringLiteral("175,00"));
    QCOMPARE(e.indiriml()->text(), QStringLiteral("10,00"));
    QCOMPARE(e.nettutarl()->text(), QStringLiteral("165,00"));
    QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("194,70"));
    // The search box ends up with its text selected, so typing replaces it.
    QCOMPARE(form.araedit()->selectedText(), QStringLiteral("FREN"));

    e.Button5()->click();
    QCOMPARE(int(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1 AND SEC = 0")), 3);
    QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("0,00"));
    // The footer still sums all quantities: 1 + 2 + 1 = 4.
    QCOMPARE(e.cxGrid2()->footerText(QStringLiteral("MIKTAR")), QStringLiteral("4,00"));
    QVERIFY(fake.messages.isEmpty());
    // Local changes only: the basket was not reloaded, the badge stays.
    QCOMPARE(form.rozet(form.ssepet()), 3);
}

// Rows start the second line at SEC 0, 1 or 2 and expect it flipped, while the first line, net 50,
// stays selected. Going 0 to 1 gives (50 + 100) × 1,18 = 177,00. Going to 0 leaves 50 × 1,18 =
// 59,00.
void TestSepetEkrani::secDegistir_data()
{
    QTest::addColumn<int>("once");
    QTest::addColumn<int>("sonra");
    QTest::addColumn<QString>("genel");
    QTest::newRow("0 -> 1") << 0 << 1 << QStringLiteral("177,00");
    QTest::newRow("1 -> 0") << 1 << 0 << QStringLiteral("59,00");
    QTest::newRow("2 -> 0") << 2 << 0 << QStringLiteral("59,00");
}

// With the cursor on the "Seç" column, the change action flips the line's selection instead of
// opening the product dialog.
void TestSepetEkrani::secDegistir()
{
    QFETCH(int, once);
    QFETCH(int, sonra);
    QFETCH(QString, genel);
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    sepetiKur({{5, 1, 50, 0, 50, 1}, {6, 1, 100, 0, 100, once}});
    form.SepetYukle();
    int diyaloglar = 0;
    // The dialog hook counts openings and rejects each one. The count must stay at zero.
    form.urunSecimi()->setDiyalogGosterici([&](Tstokayarinti &) {
        ++diyaloglar;
        return int(QDialog::Rejected);
    });
    // The column is made visible so the cursor can be placed on it.
    e.cxGrid2()->setColumnVisible(QStringLiteral("SEC"), true);
    QVERIFY(e.cxGrid2()->setFocusedRow(1));
    e.cxGrid2()->setFocusedField(QStringLiteral("SEC"));
    // focusedCaption confirms the cursor is on "Seç" before the action runs.
    QCOMPARE(e.cxGrid2()->focusedCaption(), QStringLiteral("Seç"));
    const int sirano = form.sepetEkrani()->sepet().value(1, QStringLiteral("SIRANO")).toInt();

    e.Deitir1()->trigger();
    QCOMPARE(diyaloglar, 0);
    QCOMPARE(form.sepetEkrani()->sepet().value(1, QStringLiteral("SEC")).toInt(), sonra);
    Statement st = db().prepare("SELECT SEC FROM sepet WHERE SIRANO = ?");
    st.bind(1, sirano);
    QVERIFY(st.step());
    // The new value reached the server's row, found by its SIRANO.
    QCOMPARE(st.int32(0), sonra);
    QCOMPARE(e.geneltoplaml()->text(), genel);
    QVERIFY(fake.messages.isEmpty());
}

// The change action and a double click open the product dialog on the focused line. Confirming a
// new quantity updates the server and reloads the basket.
void TestSepetEkrani::satirDegistirDiyalogu()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    sepetiKur({{5, 1, 50, 0, 50, 1}, {6, 1, 100, 0, 100, 1}});
    form.show();
    form.sekmeyeGec(form.ssepet());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList acilan; // barcode the dialog showed, each time it opened
    int yeniAdet = 0;   // 0: "Vazgeç"
    // The hook records the barcode each opening shows. While yeniAdet is 0 it rejects; otherwise
    // it sets that quantity and accepts.
    form.urunSecimi()->setDiyalogGosterici([&](Tstokayarinti &d) {
        acilan << d.barkod()->text();
        if (yeniAdet == 0)
            return int(QDialog::Rejected);
        d.adet()->setValue(yeniAdet);
        return int(QDialog::Accepted);
    });

    // No focused row: nothing.
    e.cxGrid2()->sortBy(QStringLiteral("TUTAR"), Qt::DescendingOrder);
    e.Deitir1()->trigger();
    QVERIFY(acilan.isEmpty());

    // Any column but "Seç" opens the change of the focused line, under any sort order.
    QVERIFY(e.cxGrid2()->setFocusedRow(1));
    e.cxGrid2()->setFocusedField(QStringLiteral("STOKADI"));
    const int sirano = form.sepetEkrani()->sepet().value(1, QStringLiteral("SIRANO")).toInt();
    const QString barkod =
        form.sepetEkrani()->sepet().value(1, QStringLiteral("BARKOD")).toString();
    e.Deitir1()->trigger();
    QCOMPARE(acilan, QStringList{barkod});
    // Rejecting the dialog changed nothing, so both lines are still there.
    QCOMPARE(sepettekiler(), 2);

    // Confirmed: the line changes on the server and the basket is reloaded; a double click on
    // the row does the same.
    yeniAdet = 4;
    QTableView *v = e.cxGrid2()->view();
    // The middle of the current cell, which lies on the focused line's row.
    const QPoint yer = v->visualRect(v->currentIndex()).center();
    // A real double click is a click, then the double-click event.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, yer);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, yer);
    // The dialog opened a second time, on the same line.
    QCOMPARE(acilan.size(), 2);
    QCOMPARE(acilan.last(), barkod);
    Statement st = db().prepare("SELECT MIKTAR FROM sepet WHERE SIRANO = ?");
    st.bind(1, sirano);
    QVERIFY(st.step());
    QCOMPARE(st.real(0), 4.0);
    // locate moves the table cursor to that line, so fieldValue reads its reloaded quantity.
    QVERIFY(form.sepetEkrani()->sepet().locate(QStringLiteral("SIRANO"), sirano));
    QCOMPARE(form.sepetEkrani()->sepet().fieldValue(QStringLiteral("MIKTAR")).toDouble(), 4.0);
}

// The choices as loaded from the server, the carrier list a carrier type fills, the tab order
// across the panel, and a second load.
void TestSepetEkrani::teslimKargoYukle()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    e.TeslimKargoYukle();
    QCOMPARE(e.teslimbox()->sayi(), 4);
    // The first option is "Gel Al", and the fourth has id 4.
    QCOMPARE(e.teslimbox()->metin(0), QStringLiteral("Gel Al (Depodan Teslim)"));
    QCOMPARE(e.teslimbox()->id(3), 4);
    // The second delivery option is preselected, and no carrier type is.
    QCOMPARE(e.teslimbox()->secili(), 1);
    QCOMPARE(e.boxkargo()->sayi(), 3);
    QCOMPARE(e.boxkargo()->metin(1), QStringLiteral("Gönderici Ödemeli"));
    QCOMPARE(e.boxkargo()->secili(), -1);

    // Clicking the second type button selects it and fills the combo.
    QTest::mouseClick(e.boxkargo()->dugme(1), Qt::LeftButton);
    QCOMPARE(e.boxkargo()->secili(), 1);
    QCOMPARE(e.kargocombo()->count(), 4); // the blank entry and the three carriers of type 2
    QCOMPARE(e.kargocombo()->itemText(0), QStringLiteral(" "));
    QCOMPARE(e.kargocombo()->itemText(3), QStringLiteral("Şehir İçi Kurye"));
    // No carrier is current until the user picks one.
    QCOMPARE(e.kargocombo()->currentIndex(), -1);
    // The table behind the combo holds the three carriers, without the blank entry.
    QCOMPARE(form.sepetEkrani()->kargo().rowCount(), 3);

    // Tab order follows the panel from left to right.
    QCOMPARE(e.teslimbox()->dugme(3)->nextInFocusChain(), e.boxkargo()->dugme(0));
    QCOMPARE(e.boxkargo()->dugme(2)->nextInFocusChain(), e.kargocombo());
    QCOMPARE(e.aciklamagir()->nextInFocusChain()->nextInFocusChain(), e.Button1());

    // Shown again: the choices reload, the carrier type starts unselected, the carriers of the
    // earlier type stay listed.
    e.TeslimKargoYukle();
    QCOMPARE(e.teslimbox()->sayi(), 4);
    QCOMPARE(e.boxkargo()->secili(), -1);
    QCOMPARE(e.kargocombo()->count(), 4);
    QVERIFY(fake.messages.isEmpty());
}

// A single active delivery option is preselected. With none, there is no choice to make, and
// submitting asks for one.
void TestSepetEkrani::tekVeyaHicTeslim()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Only option 3 stays active. init switches them all back on for the next test.
    db().exec("UPDATE teslim SET AKTIF = 0 WHERE TESLIMID <> 3");
    e.TeslimKargoYukle();
    QCOMPARE(e.teslimbox()->sayi(), 1);
    // The single option is selected, at index 0.
    QCOMPARE(e.teslimbox()->secili(), 0);

    db().exec("UPDATE teslim SET AKTIF = 0");
    e.TeslimKargoYukle();
    QCOMPARE(e.teslimbox()->sayi(), 0);
    QCOMPARE(e.teslimbox()->secili(), -1);
    sepetiKur({{5, 1, 50, 0, 50, 1}});
    form.SepetYukle();
    // With no option, the delivery check speaks even though a line is selected.
    e.Button1()->click();
    QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Lütfen Teslim Durumu Seçiniz !")});
}

// A carrier's warning text shows under the combo. It goes away when the carrier has none, when the
// blank entry is picked, or when the carrier type changes.
void TestSepetEkrani::kargoUyarisi()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Type button 0 and carrier 1, whose warning gives the cut-off hour.
    secimleriYap(e, 0, 1);
    QCOMPARE(e.kargocombo()->currentText(), QStringLiteral("Anadolu Ekspres Kargo"));
    QCOMPARE(e.uyarikargo()->text(),
             QStringLiteral("Saat 16:00'dan sonra verilen siparişler ertesi gün kargoya verilir."));
    // A carrier without warning, then the blank entry: nothing shown.
    e.kargocombo()->setCurrentIndex(2);
    emit e.kargocombo()->activated(2);
    QCOMPARE(e.uyarikargo()->text(), QString());
    e.kargocombo()->setCurrentIndex(3);
    emit e.kargocombo()->activated(3);
    // Carrier 3 has a warning of its own.
    QVERIFY(!e.uyarikargo()->text().isEmpty());
    e.kargocombo()->setCurrentIndex(0);
    emit e.kargocombo()->activated(0);
    QCOMPARE(e.uyarikargo()->text(), QString());
    // Choosing a carrier type clears the warning and reloads the carriers.
    e.kargocombo()->setCurrentIndex(1);
    emit e.kargocombo()->activated(1);
    QVERIFY(!e.uyarikargo()->text().isEmpty());
    // Clicking the third type button clears the warning and reloads the list: the blank entry and
    // four carriers, five entries in all.
    QTest::mouseClick(e.boxkargo()->dugme(2), Qt::LeftButton);
    QCOMPARE(e.uyarikargo()->text(), QString());
    QCOMPARE(e.kargocombo()->count(), 5);
    QCOMPARE(e.kargocombo()->itemText(1), QStringLiteral("Anadolu Ekspres Kargo (Anlaşmalı)"));
}

// Rows set the selection, the delivery option, the carrier type and the carrier position, and give
// the warning expected.
void TestSepetEkrani::gonderKontrolleri_data()
{
    QTest::addColumn<bool>("secili");
    QTest::addColumn<bool>("teslim");
    QTest::addColumn<bool>("kargoTuru");
    QTest::addColumn<int>("kargo"); // position in kargocombo, -1 none
    QTest::addColumn<QString>("mesaj");
    // The first failing check speaks, in this order.
    QTest::newRow("seçili satır yok")
        << false << true << true << 1 << QStringLiteral("Gönderilecek Parça Yok ");
    QTest::newRow("teslim yok") << true << false << false << -1
                                << QStringLiteral("Lütfen Teslim Durumu Seçiniz !");
    QTest::newRow("kargo türü yok")
        << true << true << false << -1 << QStringLiteral("Lütfen Kargo Türünü Seçiniz !");
    QTest::newRow("kargo seçilmedi")
        << true << true << true << -1 << QStringLiteral("Lütfen Kargo  Seçiniz !");
    // Entry 0 is the blank " " entry, which counts as no carrier.
    QTest::newRow("boş satır seçildi")
        << true << true << true << 0 << QStringLiteral("Lütfen Kargo  Seçiniz !");
}

// Submitting with something missing shows one OK-only warning. It neither asks for confirmation
// nor creates an order.
void TestSepetEkrani::gonderKontrolleri()
{
    QFETCH(bool, secili);
    QFETCH(bool, teslim);
    QFETCH(bool, kargoTuru);
    QFETCH(int, kargo);
    QFETCH(QString, mesaj);
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Only the first line can be selected; the second is always unselected.
    sepetiKur({{5, 1, 50, 0, 50, secili ? 1 : 0}, {6, 1, 50, 0, 50, 0}});
    form.show();
    form.sekmeyeGec(form.ssepet()); // loads the basket and the choices
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 2);
    // Clears the preselected delivery option.
    if (!teslim)
        e.teslimbox()->setSecili(-1);
    // A type button is clicked only when the row wants a type. A position of -1 leaves no carrier
    // current.
    if (kargoTuru) {
        QTest::mouseClick(e.boxkargo()->dugme(0), Qt::LeftButton);
        e.kargocombo()->setCurrentIndex(kargo);
    }
    bool onaySoruldu = false;
    // The confirmation hook must never run in these cases, and it rejects if it does.
    e.onayGoster = [&](TONAYSIP &) {
        onaySoruldu = true;
        return int(QDialog::Rejected);
    };
    const int once = siparisler();
    e.Button1()->click();
    QCOMPARE(fake.messageTexts(), QStringList{mesaj});
    QCOMPARE(fake.messages.first().kind, MessageKind::Warning);
    QCOMPARE(fake.messages.first().buttons, MessageButtons(MessageButton::Ok));
    QVERIFY(!onaySoruldu);
    QCOMPARE(siparisler(), once);
    // For a missing carrier, the focus moves to the carrier combo.
    if (mesaj == QStringLiteral("Lütfen Kargo  Seçiniz !"))
        QCOMPARE(form.focusWidget(), e.kargocombo());
}

// Rows give the note typed and how the summary's last line reads. An empty note still ends with
// "Açıklama : ".
void TestSepetEkrani::ozet_data()
{
    QTest::addColumn<QString>("mesaj");
    QTest::addColumn<QString>("son");
    QTest::newRow("boş mesaj") << QString() << QStringLiteral("Açıklama : ");
    QTest::newRow("iki satır") << QStringLiteral("Öğleden önce\nteslim lütfen")
                               << QStringLiteral("Açıklama : Öğleden önce\nteslim lütfen");
}

// The confirmation summary is built from the session, the choices and the grand total. "Hayır"
// sends nothing.
void TestSepetEkrani::ozet()
{
    QFETCH(QString, mesaj);
    QFETCH(QString, son);
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // Nets of 1000 and 46,24 give VAT 180 + 8,32 (8,3232 rounded) = 188,32, and a grand total of
    // 1046,24 + 188,32 = 1234,56.
    sepetiKur({{5, 2, 1000, 0, 1000, 1}, {6, 1, 46.24, 0, 46.24, 1}});
    form.SepetYukle();
    QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("1.234,56"));
    // Type button 1 and carrier 3, "Gönderici Ödemeli" and "Şehir İçi Kurye". The delivery stays
    // at the preselected second option.
    secimleriYap(e, 1, 3);
    e.aciklamagir()->setPlainText(mesaj);

    QString gosterilen;
    QString pencereBasligi;
    e.onayGoster = [&](TONAYSIP &w) {
        gosterilen = w.ozet();
        pencereBasligi = w.windowTitle();
        return int(QDialog::Rejected);
    };
    const int once = siparisler();
    e.Button1()->click();
    // Each caption is padded to nine characters before the colon, and lines end in CR LF. The
    // note's own line breaks stay as typed, and the note line comes last with no line end.
    const QString beklenen = QStringLiteral("Kullanıcı: BAYI\r\n"
                                            "Cari     : YILDIZ OTOMOTİV\r\n"
                                            "Teslim   : Kargo ile Gönderim\r\n"
                                            "Kargo    : Gönderici Ödemeli\r\n"
                                            "Tutar    : 1.234,56\r\n"
                                            "Kargo    : Şehir İçi Kurye\r\n") +
                             son;
    QCOMPARE(gosterilen, beklenen);
    QCOMPARE(pencereBasligi, QStringLiteral("Sipariş Onay"));
    // "Hayır": nothing sent, the message stays.
    QCOMPARE(siparisler(), once);
    QCOMPARE(sepettekiler(), 2);
    // The note is kept, so the user can submit again.
    QCOMPARE(e.aciklamagir()->toPlainText(), mesaj);
    QVERIFY(fake.messages.isEmpty());
}

// An accepted order sends the selected lines only and stores the choices and the note. The basket
// is then reloaded, and the choices stay as they were.
void TestSepetEkrani::basariliSiparis()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    // The selected lines are item 5 (quantity 2, gross 100, discount 10, net 90) and item 7 (gross
    // 30). Item 6 stays in the basket.
    sepetiKur({{5, 2, 100, 10, 90, 1}, {6, 1, 50, 0, 50, 0}, {7, 3, 30, 0, 30, 1}});
    form.SepetYukle();
    const int satirlarOnce = int(*db().scalarInt("SELECT COUNT(*) FROM siparis_satir"));
    secimleriYap(e, 2, 2); // "Anlaşmalı Kargo", "Kıtalararası Lojistik (Anlaşmalı)"
    // Clicks the first delivery option.
    QTest::mouseClick(e.teslimbox()->dugme(0), Qt::LeftButton);
    e.aciklamagir()->setPlainText(QStringLiteral("Acele\nlütfen"));
    // The hook answers the confirmation with "Evet".
    e.onayGoster = [](TONAYSIP &) { return int(QDialog::Accepted); };
    e.Button1()->click();

    QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Siparişiniz Gönderildi !")});
    QCOMPARE(fake.messages.first().kind, MessageKind::Information);
    // The note box is emptied after a successful order.
    QCOMPARE(e.aciklamagir()->toPlainText(), QString());
    // Reloaded: the unselected line stays.
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 1);
    QCOMPARE(form.rozet(form.ssepet()), 1);
    QCOMPARE(e.geneltoplaml()->text(), QStringLiteral("0,00"));
    QCOMPARE(sepettekiler(), 1);
    // The choices stay as they were.
    QCOMPARE(e.teslimbox()->secili(), 0);
    QCOMPARE(e.boxkargo()->secili(), 2);
    QCOMPARE(e.kargocombo()->currentIndex(), 2);

    // The newest order carries customer 1, VERENIDNO 1, the chosen delivery, carrier type and
    // carrier, and the note. Its totals cover the selected lines only: gross 100 + 30 = 130,
    // discount 10, net 90 + 30 = 120.
    Statement s = db().prepare("SELECT IDNO, CARINO, VERENIDNO, TESLIMID, KARGOTURID, KARGOID,"
                               " VERENINNOTU, DURUM, TUTAR, INDIRIMTUTAR, NETTUTAR"
                               " FROM siparis ORDER BY IDNO DESC LIMIT 1");
    QVERIFY(s.step());
    QCOMPARE(s.int32(1), 1);
    QCOMPARE(s.int32(2), 1);
    QCOMPARE(s.int32(3), 1);
    QCOMPARE(s.int32(4), 3);
    QCOMPARE(s.int32(5), 9);
    QCOMPARE(s.qstring(6), QStringLiteral("Acele\nlütfen"));
    QCOMPARE(s.int32(7), 2);
    QCOMPARE(s.real(8), 130.0);
    QCOMPARE(s.real(9), 10.0);
    QCOMPARE(s.real(10), 120.0);
    const qint64 idno = s.int64(0);
    // Its lines in stock order: item 5, with quantity 2 and KALAN 2, then item 7, and no third
    // line.
    Statement l = db().prepare(
        "SELECT STOKNO, MIKTAR, KALAN FROM siparis_satir WHERE IDNO = ? ORDER BY STOKNO");
    l.bind(1, idno);
    QVERIFY(l.step());
    QCOMPARE(l.int32(0), 5);
    QCOMPARE(l.real(1), 2.0);
    QCOMPARE(l.real(2), 2.0);
    QVERIFY(l.step());
    QCOMPARE(l.int32(0), 7);
    QVERIFY(!l.step());
    QCOMPARE(int(*db().scalarInt("SELECT COUNT(*) FROM siparis_satir")), satirlarOnce + 2);
}

void TestSepetEkrani::birKdvHerYerde()
{
    // Three lines at 8 %, 18 % and 20 %, added through the server as the add-to-basket dialog
    // adds them: the basket, the confirmation, the order list row and the order detail show the
    // same VAT and grand total, to the kuruş: the sum of the lines' own VAT.
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    const QList<std::pair<int, double>> kalemler = {{11, 8}, {12, 18}, {13, 20}};
    QList<double> eskiOranlar;
    // Each item's stock VAT rate is saved, then set to 8, 18 and 20 for items 11, 12 and 13, so
    // the server uses those rates when adding.
    for (const auto &[stokno, oran] : kalemler) {
        Statement eski = db().prepare("SELECT KDV FROM stok WHERE STOKNO = ?");
        eski.bind(1, stokno);
        QVERIFY(eski.step());
        eskiOranlar << eski.real(0);
        Statement yeni = db().prepare("UPDATE stok SET KDV = ? WHERE STOKNO = ?");
        yeni.bind(1, oran).bind(2, stokno);
        yeni.run();
    }
    {
        // A second connection, signed in on its own as BAYI, adds the lines as the dialog would.
        std::unique_ptr<Connection> c = m_server->connection();
        c->open();
        const std::unique_ptr<TSonucBilgisi> oturum =
            TestServer::signIn(*c, QStringLiteral("BAYI"));
        TServerMethods1Client client(*c);
        double miktar = 3;
        for (const auto &[stokno, oran] : kalemler) {
            auto kayit = std::make_unique<TSonucBilgisi>();
            // Each call takes its own copy of the session record, moved into the call.
            kayit->Kopyala(*oturum);
            // Quantities 3, 4 and 5 come from miktar++. Each call must return 1.
            QCOMPARE(client.SepetEkle(std::move(kayit), 1, stokno, QString(), QString(), miktar++,
                                      oran, 0, 0, 1, 0),
                     1);
        }
    }
    // The saved stock rates are put back once the lines exist.
    for (int i = 0; i < kalemler.size(); ++i) {
        Statement geri = db().prepare("UPDATE stok SET KDV = ? WHERE STOKNO = ?");
        geri.bind(1, eskiOranlar[i]).bind(2, kalemler[i].first);
        geri.run();
    }
    // What the server stores: each line's own VAT.
    Statement st = db().prepare("SELECT COUNT(DISTINCT KDV), SUM(VERGITUTARI), SUM(NETTUTAR)"
                                " FROM sepet WHERE CARINO = 1");
    QVERIFY(st.step());
    QCOMPARE(st.int32(0), 3);
    // The sums are rounded to the kuruş, then formatted in the labels' own pattern.
    const double vergi = roundMoney(st.real(1)), net = roundMoney(st.real(2));
    st.reset();
    const QLocale tr;
    const QString vergiMetni = formatNumber(vergi, QStringLiteral("#,###,##0.00"), tr);
    const QString genelMetni =
        formatNumber(roundMoney(net + vergi), QStringLiteral("#,###,##0.00"), tr);
    // A fixed 18 % of the net would show another figure.
    QVERIFY(roundMoney(net * 1.18) - net != vergi);

    form.SepetYukle();
    QCOMPARE(e.vergil()->text(), vergiMetni);
    QCOMPARE(e.geneltoplaml()->text(), genelMetni);

    // Type button 0 and carrier 1, then a confirmation that accepts.
    secimleriYap(e, 0, 1);
    QString ozet;
    e.onayGoster = [&](TONAYSIP &w) {
        ozet = w.ozet();
        return int(QDialog::Accepted);
    };
    e.Button1()->click();
    QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Siparişiniz Gönderildi !")});
    QVERIFY2(ozet.contains(QStringLiteral("Tutar    : ") + genelMetni + QStringLiteral("\r\n")),
             qPrintable(ozet));
    // The order just placed has the highest IDNO.
    const int idno = int(*db().scalarInt("SELECT MAX(IDNO) FROM siparis"));

    // The order list row: the server's stored totals.
    SiparisDurumlari &liste = *form.siparisDurumlari();
    QSignalSpy bitti(&liste, &SiparisDurumlari::yuklemeBitti);
    // Switching to the order list tab loads it. The wait allows twenty seconds.
    form.sekmeyeGec(form.sonceki());
    QVERIFY(bitti.wait(20000));
    LocalTable &t = *form.siparisDurumlari()->ONCEKILER();
    int satir = -1;
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.value(r, QStringLiteral("IDNO")).toInt() == idno)
            satir = r;
    QVERIFY(satir >= 0);
    QCOMPARE(t.displayText(satir, t.fieldIndex(QStringLiteral("VERGI"))), vergiMetni);
    QCOMPARE(t.displayText(satir, t.fieldIndex(QStringLiteral("KDVDAHIL"))), genelMetni);

    // The order detail: summed from the order's lines.
    QString ayrintiVergi, ayrintiGenel;
    liste.ayrintiGoster = [&](Tayrinti_siparis &w) {
        ayrintiVergi = w.vergil()->text();
        ayrintiGenel = w.genelToplaml()->text();
    };
    // The detail opens for the focused row, which is the new order.
    QVERIFY(liste.cxGridDBTableView2()->setFocusedRow(satir));
    liste.siparisiIncele()->trigger();
    QCOMPARE(ayrintiVergi, vergiMetni);
    QCOMPARE(ayrintiGenel, genelMetni);
}

// A refused order and an unreachable server both end in "Sipariş Göndermede Hata" and change
// nothing.
void TestSepetEkrani::reddedilenSiparis()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    sepetiKur({{5, 2, 100, 0, 100, 1}});
    form.SepetYukle();
    secimleriYap(e, 0, 1);
    e.aciklamagir()->setPlainText(QStringLiteral("Mesajım"));
    e.onayGoster = [](TONAYSIP &) { return int(QDialog::Accepted); };
    // The carrier was withdrawn meanwhile: the server refuses the order.
    db().exec("UPDATE kargo SET AKTIF = 0 WHERE SIRANO = 1");
    const int once = siparisler();
    e.Button1()->click();
    // The error comes with no order saved, the basket line kept and the note kept.
    QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Sipariş Göndermede Hata")});
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    QCOMPARE(siparisler(), once);
    QCOMPARE(sepettekiler(), 1);
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 1);
    QCOMPARE(e.aciklamagir()->toPlainText(), QStringLiteral("Mesajım"));

    // Unreachable at sending: the connection message, then the failure.
    fake.messages.clear();
    // Carriers are switched back on, so the next failure comes from the connection alone.
    db().exec("UPDATE kargo SET AKTIF = 1");
    TestServer kapali;
    kapali.stop();
    // The main connection now points at a stopped server's port.
    form.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    e.Button1()->click();
    QCOMPARE(fake.messageTexts(),
             (QStringList{kBaglantiMesaji, QStringLiteral("Sipariş Göndermede Hata")}));
    QCOMPARE(siparisler(), once);
}

// The confirmation window: its fixed size, its texts, its fixed-pitch summary, its placement over
// the parent and its keys.
void TestSepetEkrani::onayPenceresi()
{
    FakeSystemServices fake;
    // A shown parent window, so the centring over it can be measured.
    QWidget ana;
    ana.resize(1200, 800);
    ana.show();
    TONAYSIP w(&ana);
    w.setOzet(TONAYSIP::ozetMetni(QStringLiteral("BAYI"), QStringLiteral("CARİ"),
                                  QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("1,00"),
                                  QStringLiteral("X"), QString()));
    QCOMPARE(w.size(), QSize(527, 334));
    QCOMPARE(w.windowTitle(), QStringLiteral("Sipariş Onay"));
    QCOMPARE(w.Label1()->text(),
             QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"));
    QCOMPARE(w.evet()->text(), QStringLiteral("Evet"));
    QCOMPARE(w.hayir()->text(), QStringLiteral("Hayır"));
    // Fixed pitch: every 11-character label is equally wide, so the colons line up.
    const QFontMetrics fm(w.Label2()->font());
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("Kullanıcı: ")),
             fm.horizontalAdvance(QStringLiteral("Açıklama : ")));
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("Kullanıcı: ")),
             fm.horizontalAdvance(QStringLiteral("Cari     : ")));
    QVERIFY(w.Label2()->font().bold());
    // The summary has seven lines, so six line breaks, with the empty note last.
    QCOMPARE(w.Label2()->text().count(QLatin1Char('\n')), 6);

    // Enter answers with the focused "Evet"; Escape is "Hayır".
    w.open();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The focus arrives after the window shows, so the check retries until it does.
    QTRY_COMPARE(QApplication::focusWidget(), w.evet());
    // The window is centred on its parent to within one pixel.
    QVERIFY((w.frameGeometry().center() - ana.frameGeometry().center()).manhattanLength() <= 1);
    QTest::keyClick(&w, Qt::Key_Return);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Reopened, so Escape has an open window to reject.
    w.open();
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

// The rows lie either side of the screen width at which the grid changes method: at 1152 it fits
// columns to their content, at 1153 it shares the width by weight.
void TestSepetEkrani::boyutlandirma_data()
{
    QTest::addColumn<int>("ekran");
    QTest::addColumn<bool>("agirlikla");
    QTest::newRow("1152: en uygun") << 1152 << false;
    QTest::newRow("1153: ağırlıkla") << 1153 << true;
}

// How the basket grid spreads its width over the columns, depending on the screen width the hook
// reports.
void TestSepetEkrani::boyutlandirma()
{
    QFETCH(int, ekran);
    QFETCH(bool, agirlikla);
    FakeSystemServices fake;
    // Customer type 4 shows the columns that the weight count below is based on.
    GirisliForm form(4);
    SepetEkrani &e = form.ekran();
    sepetiKur({{5, 1, 50, 0, 50, 1}});
    // The hook stands in for the screen width the grid reads.
    e.ekranGenisligi = [ekran] { return ekran; };
    form.resize(1400, 900);
    form.show();
    form.sekmeyeGec(form.ssepet());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    DataGrid &g = *e.cxGrid2();
    // By weight: the columns kept whole (dates, amounts, codes) take their width, the others
    // share the rest, each its weight times one unit.
    const auto agirliklaDagitilmis = [&g] {
        // STOKADI is taken to weigh 3, so a third of its width is one unit. Each visible weighted
        // column must then be weight × unit wide, or its whole width when that is larger.
        const int birim = g.columnWidth(QStringLiteral("STOKADI")) / 3;
        for (const GridColumn &c : g.columns()) {
            if (g.isColumnVisible(c.field) && c.weight > 0 &&
                g.columnWidth(c.field) != qMax(c.weight * birim, g.wholeWidth(c.field)))
                return false;
        }
        // STOKADI must be exactly three units wide, so its width divides by 3 without remainder.
        return g.columnWidth(QStringLiteral("STOKADI")) == 3 * birim;
    };
    g.resize(1366, 400);
    QCOMPARE(agirliklaDagitilmis(), agirlikla);
    // Type 4: the columns shown at start ("Seç" among them) weigh 19; (1366 - 30) / 19 = 70
    // before the whole ones take theirs, so a unit is less.
    if (agirlikla)
        QVERIFY(g.columnWidth(QStringLiteral("STOKADI")) <= 210);
    const int dar = g.columnWidth(QStringLiteral("STOKADI"));
    // The rule follows the window's size.
    form.resize(1600, 900);
    // The layout settles some time after the resize, hence the retry.
    QTRY_VERIFY(g.width() > 1400);
    QCOMPARE(agirliklaDagitilmis(), agirlikla);
    if (agirlikla)
        QVERIFY(g.columnWidth(QStringLiteral("STOKADI")) > dar);
    // A disabled grid keeps its widths.
    const int once = g.columnWidth(QStringLiteral("STOKADI"));
    // Disabled, the grid ignores both a new screen width and a new size.
    g.setEnabled(false);
    e.ekranGenisligi = [] { return 1920; };
    g.resize(1100, 400);
    QCOMPARE(g.columnWidth(QStringLiteral("STOKADI")), once);
}

// Button2 writes the basket to the path the save dialog gives, as an .xlsx file.
void TestSepetEkrani::excelKaydet()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    sepetiKur({{5, 1, 50, 0, 50, 1}, {6, 1, 100, 0, 100, 0}});
    form.SepetYukle();
    QTemporaryDir dir;
    // One path is queued, ending in ".xls"; the file is written as "sepetim.xlsx".
    fake.savePaths = {dir.filePath(QStringLiteral("sepetim.xls"))};
    e.Button2()->click();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("sepetim.xlsx"))));
    QVERIFY(fake.messages.isEmpty());
    // Cancelled: nothing written.
    e.Button2()->click();
    // The second click found no path queued, so the folder still holds only one file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// Which columns the grid shows and offers depends on the customer type given at sign-in.
void TestSepetEkrani::hesapTuru()
{
    FakeSystemServices fake;
    {
        // Type 3: stock state and remaining stock are neither shown nor offered.
        GirisliForm form(3);
        const DataGrid &g = *form.ekran().cxGrid2();
        QVERIFY(!g.isColumnVisible(QStringLiteral("DURUM")));
        QVERIFY(!g.isColumnOffered(QStringLiteral("DURUM")));
        QVERIFY(!g.isColumnVisible(QStringLiteral("KALAN")));
    }
    {
        // Type 1: both are shown, and remaining stock is offered too.
        GirisliForm form(1);
        const DataGrid &g = *form.ekran().cxGrid2();
        QVERIFY(g.isColumnVisible(QStringLiteral("DURUM")));
        QVERIFY(g.isColumnVisible(QStringLiteral("KALAN")));
        QVERIFY(g.isColumnOffered(QStringLiteral("KALAN")));
    }
    {
        // Type 0: stock state is shown, remaining stock is hidden and not offered, and "Seç" is
        // shown but not offered in the column list. The visible columns come in exactly this
        // order.
        GirisliForm form(0);
        const DataGrid &g = *form.ekran().cxGrid2();
        QVERIFY(g.isColumnVisible(QStringLiteral("DURUM")));
        QVERIFY(!g.isColumnVisible(QStringLiteral("KALAN")));
        QVERIFY(!g.isColumnOffered(QStringLiteral("KALAN")));
        QVERIFY(!g.isColumnOffered(QStringLiteral("SEC")));
        QCOMPARE(g.columnCaption(QStringLiteral("KDV")), QStringLiteral("KDV"));
        QCOMPARE(g.visibleFields(),
                 (QStringList{"SEC", "VERILISTARIHI", "BARKOD", "FINISHKOD", "STOKADI", "MIKTAR",
                              "BIRIMFIYAT", "TUTAR", "INDIRIMORANI1", "NETBIRIMFIYAT", "KDV",
                              "VERGITUTARI", "NETTUTAR", "VEREN", "DURUM"}));
    }
}

// Pictures of the tab and of the confirmation window for visual checks, written only when
// KERVO_SCREENSHOT_DIR names a folder (run under a real or virtual display).
void TestSepetEkrani::ekranGoruntuleri()
{
    // Without the folder the test is skipped rather than failed.
    const QString klasor = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("KERVO_SCREENSHOT_DIR is not set");
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = form.ekran();
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    // Six lines at list price with 12,5 % off and 18 % VAT, the amounts rounded to the kuruş. The
    // minute digit of the time comes from the loop index, giving 09:40 to 09:45.
    Statement st = db().prepare(
        "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, INDIRIMORANI1,"
        " TUTAR, INDIRIMTUTAR, NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, SEC,"
        " VERENIDNO, TARIH)"
        " SELECT 1, STOKNO, BARKOD, ADI, ?, LISTEFIYATI, 12.5, ? * LISTEFIYATI,"
        " ROUND(? * LISTEFIYATI * 0.125, 2), ROUND(LISTEFIYATI * 0.875, 2),"
        " ROUND(? * LISTEFIYATI * 0.875, 2), 18, ROUND(? * LISTEFIYATI * 0.875 * 0.18, 2),"
        " ROUND(? * LISTEFIYATI * 0.875 * 1.18, 2), ?, 1, '2022-11-30T09:4' || ? || ':00'"
        " FROM stok WHERE STOKNO = ?");
    const int stoklar[] = {12, 27, 45, 81, 102, 150};
    for (int i = 0; i < 6; ++i) {
        // Quantities run 1, 2, 3, 1, 2, 3.
        const double miktar = 1 + i % 3;
        st.reset();
        // The first six placeholders all take the quantity.
        for (int b = 1; b <= 6; ++b)
            st.bind(b, miktar);
        // The fourth line is unselected. Parameter 8 fills the minute digit and parameter 9 the
        // stock number.
        st.bind(7, i == 3 ? 0 : 1).bind(8, i).bind(9, stoklar[i]);
        st.run();
    }
    form.BilgileriYaz();
    // The window fills the screen's available area, for a full-size picture.
    form.resize(form.screen()->availableGeometry().size());
    form.show();
    form.sekmeyeGec(form.ssepet());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Carrier type 0 and carrier 1, so the carrier warning shows in the picture.
    QTest::mouseClick(e.boxkargo()->dugme(0), Qt::LeftButton);
    e.kargocombo()->setCurrentIndex(1);
    emit e.kargocombo()->activated(1);
    e.aciklamagir()->setPlainText(QStringLiteral("Öğleden önce teslim rica ederiz.\nTeşekkürler."));
    // Gives the window time to paint before the grab.
    QTest::qWait(300);
    QVERIFY(form.grab().save(klasor + QStringLiteral("/sepet.png")));
    // The hook pictures the confirmation and then rejects it, so no order is sent.
    e.onayGoster = [&](TONAYSIP &w) {
        w.show();
        QTest::qWait(300);
        w.grab().save(klasor + QStringLiteral("/onay.png"));
        return int(QDialog::Rejected);
    };
    e.Button1()->click();
    QVERIFY(QFile::exists(klasor + QStringLiteral("/onay.png")));
}

// QTEST_MAIN runs the slots in their declared order, calling init before each test function.
QTEST_MAIN(TestSepetEkrani)
#include "tst_sepetekrani.moc"
