// The "Cari Ekstre" tab offscreen against a live application server: the background load with
// the running balance and its marks, the footer, the kinds of movement that open a document, and
// the invoice and collection windows with their totals, sizes and failures.
#include "account/ayrinti_fatura.h"
#include "account/ayrinti_tahsilat.h"
#include "account/cariekstre.h"
#include "app/form1.h"
#include "calls/methodregistry.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "storage/database.h"
#include "testkabuk.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace kervo;
using appserver::Database;

namespace {

// Every connection failure in these tests is expected to surface as exactly this text among the
// fake system services' messages, once per failed call.
const QString kBaglantiMesaji = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// The statement screen alone in a test shell, signed in as BAYI, the dealer of customer 1.
struct GirisliEkran
{
    // The screen already exists when this body runs, because members are built before the body;
    // the sign-in, customer 1, customer type 0 and then hesapKurallariniBelirle follow in that
    // order.
    GirisliEkran()
    {
        kabuk.girisYap(QStringLiteral("BAYI"));
        TSonucBilgisi &b = kabuk.sbilgi();
        b.SetCARINO(1);
        b.SetMusteriTipi(0);
        kabuk.oturum().hesapKurallariniBelirle();
    }
    Connection &bagc() const { return kabuk.oturum().bagc(); }
    CariEkstre &ekran() const { return *m_ekran; }

    // Must stay declared before m_ekran, since members are built in declaration order and
    // m_ekran's initializer uses the shell's session and page.
    TestKabuk kabuk;

private:
    // In its page, as the main window places it.
    CariEkstre *m_ekran = new CariEkstre(kabuk.oturum(), kabuk, kabuk.sayfa(Sekme::CariEkstre));
};

// A main window whose login is done: BAYI, the dealer of customer 1 (for the pictures of the
// tab in the window).
class GirisliForm : public TForm1
{
public:
    // Signs in through the form's own connection and copies the returned Sirano, name, customer 1
    // and type 0 into its session info before SutunlariUyarla runs.
    GirisliForm()
    {
        const std::unique_ptr<TSonucBilgisi> oturum =
            TestServer::signIn(bagc(), QStringLiteral("BAYI"));
        TSonucBilgisi &b = sbilgi();
        b.SetSirano(oturum->Sirano());
        b.SetADI(QStringLiteral("BAYI"));
        b.SetSIFRE(QStringLiteral("1234"));
        b.SetCARINO(1);
        b.SetMusteriTipi(0);
        SutunlariUyarla();
    }
    // Returns true unconditionally; the constructor has already done the sign-in.
    bool GirisGoster() override { return true; }
    CariEkstre &ekran() const { return *cariEkstre(); }
};

// The spy is attached before the switch so that the yuklemeBitti from the load the switch starts
// is recorded; false means no such signal within 30 seconds.
bool sekmeyiYukle(GirisliEkran &sekme)
{
    QSignalSpy bitti(&sekme.ekran(), &CariEkstre::yuklemeBitti);
    sekme.kabuk.sekmeyeGec(Sekme::CariEkstre);
    return bitti.wait(30000);
}

// Same wait as for the shell, but the switch goes through the main window's own statement tab.
bool sekmeyiYukle(GirisliForm &form)
{
    QSignalSpy bitti(&form.ekran(), &CariEkstre::yuklemeBitti);
    form.sekmeyeGec(form.sccariekstre());
    return bitti.wait(30000);
}

// A statement row the test makes the server answer.
struct Hareket
{
    double borc;
    double alacak;
    // The default kind makes a row an invoice movement unless a test names another kind.
    QString turAdi = QStringLiteral("Satış Faturası");
    int idno = 0;
};

} // namespace

// Needed so QList<Hareket> can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Hareket)

namespace {

// What the grid shows in a column, row by row.
QStringList sutun(const DataGrid &g, const char *alan)
{
    QStringList s;
    const LocalTable &t = *g.table();
    const int c = t.fieldIndex(QLatin1String(alan));
    for (int r = 0; r < t.rowCount(); ++r)
        s << t.displayText(r, c);
    return s;
}

// Order is debit sum, credit sum, net balance, mark; the data rows of ornekEkstre list their
// footers in this same order.
QStringList altBilgi(const DataGrid &g)
{
    return {g.footerText(QStringLiteral("BORC")), g.footerText(QStringLiteral("ALACAK")),
            g.footerText(QStringLiteral("BAKIYE")), g.footerText(QStringLiteral("D"))};
}

} // namespace

class TestCariEkstre : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void ornekEkstre_data();
    void ornekEkstre();
    void gercekEkstre();
    void yenidenYuklenince();
    void baglantiYoksaEkstreKalir();
    void hareketTuru_data();
    void hareketTuru();
    void hareketIncele();
    void faturaToplamlari_data();
    void faturaToplamlari();
    void faturaYuklenemezse();
    void tahsilatPenceresi();
    void ekranGoruntuleri();

private:
    // Lets tests compute expected values straight from the server's tables instead of through the
    // screen.
    Database &db() { return m_server->database(); }
    // The lock is shared with the replaced CariEkstreVer handler, which reads these members while
    // answering; from here on the fake rows answer until init clears m_sahte.
    void hareketler(const QList<Hareket> &h)
    {
        std::lock_guard kilit(m_kilit);
        m_hareketler = h;
        m_sahte = true;
    }

    std::unique_ptr<TestServer> m_server;
    std::mutex m_kilit;
    // While false, CariEkstreVer answers with the server's real handler and demo data.
    bool m_sahte = false;
    QList<Hareket> m_hareketler;
    // Totals rows FaturaAltGetir answers instead of the invoice's own (-1: its own).
    std::atomic<int> m_altSatirlari{-1};
};

// The Turkish locale gives the comma decimals every expected string uses, e.g. "70,00" and
// "-10,00".
void TestCariEkstre::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(
        [this](appserver::MethodRegistry &r) {
            // The original handler is captured by value before replace, so the fake can fall back
            // to it when no fake rows are set.
            const appserver::MethodHandler ekstre = *r.find("CariEkstreVer");
            r.replace("CariEkstreVer", [this, ekstre](const appserver::CallArgs &a,
                                                      appserver::CallResult &res, Database &d) {
                // Held for the whole answer so hareketler cannot swap the rows halfway through
                // building the table.
                std::lock_guard kilit(m_kilit);
                if (!m_sahte)
                    return ekstre(a, res, d);
                // BAKIYE and D go out as nulls, so every balance and mark the tests see must be
                // computed by the screen itself from BORC and ALACAK.
                res.table.emplace();
                appserver::TableWriter &w = *res.table;
                using appserver::ColumnType;
                w.addColumn("CARINO", ColumnType::Int32);
                w.addColumn("TURADI", ColumnType::String);
                w.addColumn("BORC", ColumnType::Double);
                w.addColumn("ALACAK", ColumnType::Double);
                w.addColumn("BAKIYE", ColumnType::Double);
                w.addColumn("D", ColumnType::String);
                w.addColumn("IDNO", ColumnType::Int32);
                for (const Hareket &h : m_hareketler) {
                    w.beginRow();
                    w.addInt(1);
                    w.addString(h.turAdi.toStdString());
                    w.addDouble(h.borc);
                    w.addDouble(h.alacak);
                    w.addNull();
                    w.addNull();
                    w.addInt(h.idno);
                    w.endRow();
                }
            });
            const appserver::MethodHandler alt = *r.find("FaturaAltGetir");
            r.replace("FaturaAltGetir", [this, alt](const appserver::CallArgs &a,
                                                    appserver::CallResult &res, Database &d) {
                // Read once from the atomic; the value stays the same for the whole answer without
                // taking the lock.
                const int satirlar = m_altSatirlari;
                if (satirlar < 0)
                    return alt(a, res, d);
                res.table.emplace();
                appserver::TableWriter &w = *res.table;
                // Row i carries i times the base amounts, so with 3 rows the last row is 300, 30,
                // 270, 48.6, 318.6; with 0 rows the table has the columns and no rows.
                for (const char *c : {"TOPLAM", "TOPLAMINDIRIM", "MATRAH", "KDVTUTAR", "KDVDAHIL"})
                    w.addColumn(c, appserver::ColumnType::Double);
                for (int i = 1; i <= satirlar; ++i) {
                    w.beginRow();
                    for (double v : {100.0 * i, 10.0 * i, 90.0 * i, 16.2 * i, 106.2 * i})
                        w.addDouble(v);
                    w.endRow();
                }
            });
        },
        o);
}

// Destroys the server once after all tests have run.
void TestCariEkstre::cleanupTestCase()
{
    m_server.reset();
}

// Runs before each test so a previous test's fake statement or totals rows cannot leak into the
// next one.
void TestCariEkstre::init()
{
    std::lock_guard kilit(m_kilit);
    m_sahte = false;
    m_altSatirlari = -1;
}

// Worked statement: 100 then credits of 30, 70 and 10 give 100, 70, 0, -10; positive balances mark
// B, zero a blank, negative A; footer sums are 100 and 110 with net -10.
void TestCariEkstre::ornekEkstre_data()
{
    QTest::addColumn<QList<Hareket>>("satirlar");
    QTest::addColumn<QStringList>("bakiyeler");
    QTest::addColumn<QStringList>("isaretler");
    QTest::addColumn<QStringList>("altBilgi");

    QTest::newRow("worked statement")
        << QList<Hareket>{{100, 0}, {0, 30}, {0, 70}, {0, 10}}
        << QStringList{"100,00", "70,00", "0,00", "-10,00"} << QStringList{"B", "B", " ", "A"}
        << QStringList{"100,00", "110,00", "-10,00", "A"};
    // No rows: no sums under the amounts, a net balance of 0 and no mark.
    QTest::newRow("empty statement")
        << QList<Hareket>{} << QStringList{} << QStringList{} << QStringList{"", "", "0,00", " "};
    // Full precision: 0.1 + 0.2 - 0.3 is not 0 in binary, the running balance keeps it; the
    // footer's net balance is in kuruş.
    QTest::newRow("full precision")
        << QList<Hareket>{{0.1, 0}, {0.2, 0}, {0, 0.3}} << QStringList{"0,10", "0,30", "0,00"}
        << QStringList{"B", "B", "B"} << QStringList{"0,30", "0,30", "0,00", " "};
}

// The fake services exist before the screen and the fake rows are set before it, so the very first
// load already uses them.
void TestCariEkstre::ornekEkstre()
{
    QFETCH(QList<Hareket>, satirlar);
    QFETCH(QStringList, bakiyeler);
    QFETCH(QStringList, isaretler);
    QFETCH(QStringList, altBilgi);
    FakeSystemServices fake;
    hareketler(satirlar);
    GirisliEkran sekme;
    QVERIFY(sekmeyiYukle(sekme));
    QVERIFY(fake.messages.isEmpty());
    const DataGrid &g = *sekme.ekran().cxGridDBTableView4();
    QCOMPARE(sutun(g, "BAKIYE"), bakiyeler);
    QCOMPARE(sutun(g, "D"), isaretler);
    // Qualified with :: because the fetched local altBilgi hides the helper function of the same
    // name.
    QCOMPARE(::altBilgi(g), altBilgi);
}

// The demo statement: every row's balance is the running sum from the first row, the footer's
// net balance is the last one.
void TestCariEkstre::gercekEkstre()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    // The screen is parented to its page before any load has happened.
    QCOMPARE(sekme.ekran().parentWidget(), sekme.kabuk.sayfa(Sekme::CariEkstre));
    QVERIFY(sekmeyiYukle(sekme));
    QVERIFY(fake.messages.isEmpty());
    const LocalTable &t = *sekme.ekran().EKSTRE();
    QCOMPARE(t.rowCount(), int(*db().scalarInt("SELECT COUNT(*) FROM ekstre WHERE CARINO = 1")));
    // Compared exactly, so the screen must add rows in load order from the first one, without
    // rounding in between.
    double b = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        b += t.asDouble(r, t.fieldIndex(QStringLiteral("BORC"))) -
             t.asDouble(r, t.fieldIndex(QStringLiteral("ALACAK")));
        QCOMPARE(t.asDouble(r, t.fieldIndex(QStringLiteral("BAKIYE"))), b);
    }
    const DataGrid &g = *sekme.ekran().cxGridDBTableView4();
    QCOMPARE(g.footerText(QStringLiteral("BAKIYE")), sutun(g, "BAKIYE").last());
    // Sorting stays off; each row's balance depends on the rows above it in load order.
    QVERIFY(!g.isSortingAllowed());
    // After a successful load the grid is enabled again and the busy flag for the statement is
    // cleared.
    QVERIFY(g.isEnabled());
    QVERIFY(!sekme.kabuk.mesgul(Mesgul::Ekstre));
    QCOMPARE(g.visibleFields(), QStringList({"TARIH", "TURADI", "EVRAK", "BORC", "ALACAK", "KUR",
                                             "BAKIYE", "D", "ACIKLAMA"}));
    // The key columns are neither visible nor offered for the user to show.
    QVERIFY(!g.isColumnOffered(QStringLiteral("IDNO")));
    QVERIFY(!g.isColumnOffered(QStringLiteral("CARINO")));
}

// A movement the server added meanwhile shows on the next showing, balances recomputed from
// the first row.
void TestCariEkstre::yenidenYuklenince()
{
    FakeSystemServices fake;
    hareketler({{100, 0}, {0, 30}});
    GirisliEkran sekme;
    QVERIFY(sekmeyiYukle(sekme));
    // The fake now answers three rows; switching to another tab and back makes the statement load
    // again.
    hareketler({{100, 0}, {0, 30}, {0, 80}});
    sekme.kabuk.sekmeyeGec(Sekme::StokListesi);
    QVERIFY(sekmeyiYukle(sekme));
    const DataGrid &g = *sekme.ekran().cxGridDBTableView4();
    // 100 - 30 - 80 gives -10, marked A, so the balances are recomputed over the new rows.
    QCOMPARE(sutun(g, "BAKIYE"), (QStringList{"100,00", "70,00", "-10,00"}));
    QCOMPARE(sutun(g, "D"), (QStringList{"B", "B", "A"}));
}

void TestCariEkstre::baglantiYoksaEkstreKalir()
{
    FakeSystemServices fake;
    hareketler({{100, 0}, {0, 30}});
    GirisliEkran sekme;
    QVERIFY(sekmeyiYukle(sekme));
    // A server started and stopped leaves a port with nothing listening; pointing the connection
    // at it makes the next load fail.
    TestServer kapali;
    kapali.stop();
    sekme.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    sekme.kabuk.sekmeyeGec(Sekme::StokListesi);
    // Attached by hand here because the test also reads the signal's argument.
    QSignalSpy bitti(&sekme.ekran(), &CariEkstre::yuklemeBitti);
    sekme.kabuk.sekmeyeGec(Sekme::CariEkstre);
    QVERIFY(bitti.wait(30000));
    // The signal's first argument is true for this failed load.
    QCOMPARE(bitti.first().first().toBool(), true);
    QCOMPARE(fake.messageTexts(), QStringList{kBaglantiMesaji});
    const DataGrid &g = *sekme.ekran().cxGridDBTableView4();
    // The rows of the previous load stay, and the grid and busy flag are restored as after a
    // success.
    QCOMPARE(sutun(g, "BAKIYE"), (QStringList{"100,00", "70,00"}));
    QVERIFY(g.isEnabled());
    QVERIFY(!sekme.kabuk.mesgul(Mesgul::Ekstre));
}

void TestCariEkstre::hareketTuru_data()
{
    QTest::addColumn<QString>("turAdi");
    QTest::addColumn<int>("hareket");
    // The enum values go into an int column because the data table holds them as plain ints.
    const int f = int(EkstreHareketi::Fatura);
    const int t = int(EkstreHareketi::Tahsilat);
    const int y = int(EkstreHareketi::Yok);
    QTest::newRow("Satış Faturası") << "Satış Faturası" << f;
    QTest::newRow("Fatura alone") << "Fatura" << f;
    QTest::newRow("inside a word") << "İadeFaturasıdır" << f;
    QTest::newRow("Tahsilat") << "Tahsilat" << t;
    QTest::newRow("Tediye") << "Tediye" << t;
    QTest::newRow("lower case tahsilat") << "tahsilat" << y;
    QTest::newRow("lower case fatura") << "satış faturası" << y;
    QTest::newRow("Tahsilat with more") << "Tahsilat Makbuzu" << y;
    QTest::newRow("Tediye with a blank") << "Tediye " << y;
    QTest::newRow("Devir") << "Devir" << y;
    QTest::newRow("empty") << "" << y;
}

void TestCariEkstre::hareketTuru()
{
    QFETCH(QString, turAdi);
    QFETCH(int, hareket);
    QCOMPARE(int(ekstreHareketi(turAdi)), hareket);
}

// "Hareket İncele" and the double click open the window the row's kind names, with the row's
// document; a row of another kind, or no focused row, opens nothing.
void TestCariEkstre::hareketIncele()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    QVERIFY(sekmeyiYukle(sekme));
    CariEkstre &e = sekme.ekran();
    int fatura = 0, tahsilat = 0, faturaSatirlari = 0;
    QString evrakNo;
    // Both show callbacks are replaced, so the counters and the captured values are the only
    // effect of opening a window.
    e.faturaGoster = [&](Tayrinti_fatura &w) {
        ++fatura;
        faturaSatirlari = w.fatura().rowCount();
        evrakNo = w.evrakNo()->text();
    };
    e.tahsilatGoster = [&](Tayrinti_tahsilat &w) {
        ++tahsilat;
        QVERIFY(w.TAH().rowCount() > 0);
    };
    DataGrid &g = *e.cxGridDBTableView4();
    const LocalTable &t = *sekme.ekran().EKSTRE();
    // Returns the first row of that kind, or -1 when the demo statement has none.
    auto satir = [&](const QString &tur) {
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.asString(r, t.fieldIndex(QStringLiteral("TURADI"))) == tur)
                return r;
        return -1;
    };
    const int f = satir(QStringLiteral("Satış Faturası"));
    QVERIFY(g.setFocusedRow(f));
    e.hareketIncele()->trigger();
    QCOMPARE(fatura, 1);
    // The invoice window must arrive with its rows already loaded and the focused row's EVRAK as
    // its number.
    QVERIFY(faturaSatirlari > 0);
    QCOMPARE(evrakNo, t.asString(f, t.fieldIndex(QStringLiteral("EVRAK"))));
    QVERIFY(g.setFocusedRow(satir(QStringLiteral("Tahsilat"))));
    // The double click path is driven through the grid's signal with the focused row.
    emit g.rowDoubleClicked(g.focusedRow());
    QVERIFY(g.setFocusedRow(satir(QStringLiteral("Tediye"))));
    e.hareketIncele()->trigger();
    // Tahsilat reached by double click and Tediye reached by the action both open the collection
    // window.
    QCOMPARE(tahsilat, 2);
    QVERIFY(g.setFocusedRow(satir(QStringLiteral("Devir"))));
    e.hareketIncele()->trigger();
    // The Devir row leaves the total of opened windows at 3.
    QCOMPARE(fatura + tahsilat, 3);
    QVERIFY(fake.messages.isEmpty());
}

// The totals labels show the last row of the totals table; an empty one shows zeros.
void TestCariEkstre::faturaToplamlari_data()
{
    QTest::addColumn<int>("altSatirlari");
    QTest::addColumn<QStringList>("toplamlar");
    QTest::newRow("three rows: the last")
        << 3 << QStringList{"300,00", "30,00", "270,00", "48,60", "318,60"};
    QTest::newRow("no rows") << 0 << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
}

void TestCariEkstre::faturaToplamlari()
{
    QFETCH(int, altSatirlari);
    QFETCH(QStringList, toplamlar);
    FakeSystemServices fake;
    GirisliEkran sekme;
    // Set after the screen exists but before the window opens; the handler reads it on each call.
    m_altSatirlari = altSatirlari;
    // The smallest invoice number of customer 1 in the demo data.
    const int idno = int(*db().scalarInt("SELECT MIN(IDNO) FROM fatura WHERE CARINO = 1"));
    QStringList gorulen, baslik;
    QString pencereBasligi;
    // The window is inspected inside the callback; the comparisons after the open call rely on it
    // having run before faturaAyrintisiAc returns.
    sekme.ekran().faturaGoster = [&](Tayrinti_fatura &w) {
        pencereBasligi = w.windowTitle();
        gorulen = QStringList{w.toplam()->text(), w.toplamIndirim()->text(), w.matrah()->text(),
                              w.kdvTutar()->text(), w.kdvDahil()->text()};
        baslik = QStringList{w.tarih()->text(), w.evrakCinsi()->text(), w.temsilci()->text(),
                             w.evrakNo()->text(), w.vade()->text()};
        const DataGrid &g = *w.cxGrid1DBTableView1();
        QVERIFY(g.isColumnVisible(QStringLiteral("STOKHAR_NETTLTUTAR")));
        QVERIFY(!g.isColumnVisible(QStringLiteral("BARKOD")));
        QVERIFY(g.isColumnOffered(QStringLiteral("BARKOD")));
        QVERIFY(!g.isColumnOffered(QStringLiteral("STOKHAR_INDIRIM3")));
        QVERIFY(!g.isColumnOffered(QStringLiteral("SATICIADI")));
        // The caption keeps its trailing blank exactly.
        QCOMPARE(g.columnCaption(QStringLiteral("STOKHAR_INDIRIM1")), QStringLiteral("%İnd1 "));
    };
    sekme.ekran().faturaAyrintisiAc(idno);
    QVERIFY(fake.messages.isEmpty());
    QCOMPARE(pencereBasligi, QStringLiteral("Evrak Ayrıntısı"));
    QCOMPARE(gorulen, toplamlar);
    // Indexes follow baslik's order: 0 date, 1 document kind, 3 document number.
    QVERIFY(!baslik[0].isEmpty());
    QCOMPARE(baslik[1], QStringLiteral("Satış Faturası"));
    QVERIFY(!baslik[3].isEmpty());
}

// Without the server the invoice window does not open: the connection message for each load and
// a clear word why, instead of a window made of nothing.
void TestCariEkstre::faturaYuklenemezse()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    TestServer kapali;
    kapali.stop();
    sekme.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    // Stays false unless faturaGoster is reached.
    bool acildi = false;
    sekme.ekran().faturaGoster = [&](Tayrinti_fatura &) { acildi = true; };
    sekme.ekran().faturaAyrintisiAc(5001);
    QVERIFY(!acildi);
    QCOMPARE(fake.messageTexts(),
             (QStringList{kBaglantiMesaji, kBaglantiMesaji,
                          QStringLiteral("Evrak ayrıntısı alınamadı, evrak gösterilemiyor !")}));
}

// The collection window keeps its design size, with the columns named after their fields.
void TestCariEkstre::tahsilatPenceresi()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    const int idno = int(*db().scalarInt("SELECT MIN(IDNO) FROM tahsilat WHERE CARINO = 1"));
    QSize boyut;
    QStringList sutunlar;
    QString baslik;
    double tutar = 0;
    sekme.ekran().tahsilatGoster = [&](Tayrinti_tahsilat &w) {
        // Shown and waited for until exposed, so the size read is the window's real one.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        boyut = w.size();
        baslik = w.windowTitle();
        sutunlar = w.cxGrid1DBTableView1()->visibleFields();
        const LocalTable &t = w.TAH();
        for (int r = 0; r < t.rowCount(); ++r)
            tutar += t.asDouble(r, t.fieldIndex(QStringLiteral("Tutar")));
        w.close();
    };
    sekme.ekran().tahsilatAyrintisiAc(idno);
    QCOMPARE(baslik, QStringLiteral("Evrak Ayrıntı"));
    QCOMPARE(boyut, QSize(1064, 529));
    QCOMPARE(sutunlar, (QStringList{"Tarih", "Türü", "Cins", "Vade", "Tutar", "Açıklama"}));
    // The expected amount is the statement row with the same IDNO, limited to collection kinds.
    Database &d = db();
    appserver::Statement st = d.prepare("SELECT ALACAK + BORC FROM ekstre WHERE IDNO = ?"
                                        " AND TURADI IN ('Tahsilat', 'Tediye')");
    st.bind(1, idno);
    QVERIFY(st.step());
    // Compared in kuruş after rounding, e.g. 1234.5 becomes 123450 on both sides, so small binary
    // differences in the sum do not fail the check.
    QCOMPARE(std::round(tutar * 100), std::round(st.real(0) * 100));
}

void TestCariEkstre::ekranGoruntuleri()
{
    // Pictures are taken only when a folder is given; otherwise the test is skipped.
    const QString klasor = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        QSKIP("KERVO_SCREENSHOT_DIR is not set");
    FakeSystemServices fake;
    GirisliForm form;
    form.BilgileriYaz();
    // Sized to the screen's available area so the picture shows the full window.
    form.resize(form.screen()->availableGeometry().size());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(sekmeyiYukle(form));
    // A short wait before grabbing so the loaded grid is painted.
    QTest::qWait(300);
    QVERIFY(form.grab().save(klasor + QStringLiteral("/cariekstre.png")));
    // The save result is not checked here; the file checks at the end cover both pictures.
    auto kaydet = [&](QDialog &w, const char *ad) {
        w.show();
        QTest::qWait(300);
        w.grab().save(klasor + u'/' + QLatin1String(ad));
    };
    form.ekran().faturaGoster = [&](Tayrinti_fatura &w) { kaydet(w, "fatura.png"); };
    form.ekran().tahsilatGoster = [&](Tayrinti_tahsilat &w) { kaydet(w, "tahsilat.png"); };
    // The highest invoice number of customer 1.
    form.ekran().faturaAyrintisiAc(
        int(*db().scalarInt("SELECT MAX(IDNO) FROM fatura WHERE CARINO = 1")));
    // The first collection of customer 1 with more than one line, so its picture shows several
    // rows.
    form.ekran().tahsilatAyrintisiAc(int(
        *db().scalarInt("SELECT t.IDNO FROM tahsilat t WHERE CARINO = 1 AND (SELECT COUNT(*) FROM"
                        " tahsilat_satir l WHERE l.IDNO = t.IDNO) > 1 ORDER BY t.IDNO LIMIT 1")));
    QVERIFY(QFile::exists(klasor + QStringLiteral("/fatura.png")));
    QVERIFY(QFile::exists(klasor + QStringLiteral("/tahsilat.png")));
}

// Creates the application object and runs every private slot as a test, with init before each.
QTEST_MAIN(TestCariEkstre)
#include "tst_cariekstre.moc"
