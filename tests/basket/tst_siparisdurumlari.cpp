// The "Sipariş Durumları" tab offscreen against a live application server: the background load of
// the order list with its columns and account-kind rules, a showing during a running load, the
// order detail with its totals, footer and salesperson note, the failures of both loads, and the
// order lines window for all items and for one.
#include "app/form1.h"
#include "basket/ayrinti_siparis.h"
#include "basket/sepetekrani.h"
#include "basket/siparisdurumlari.h"
#include "basket/tumsiparisler.h"
#include "calls/accounts.h"
#include "calls/methodregistry.h"
#include "catalogue/stokaramasi.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/busyindicator.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testkabuk.h"
#include "testserver.h"
#include "wire/kurallar.h"
#include "wire/siparisdipayrinti.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// The message expected when a call cannot reach the server.
const QString kBaglantiMesaji = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
// The message expected when the detail window cannot be filled.
const QString kAyrintiYok = QStringLiteral("Sipariş ayrıntısı alınamadı, sipariş gösterilemiyor !");

// A main window whose login is already done: a user of customer 1 with the given account kind,
// signed in as a demo user who reaches that customer (BAYI, or SATICI1 for the salesperson
// kinds) unless another is named.
class GirisliForm : public TForm1
{
public:
    // Signs in on the form's own connection and copies the record number the server gave into the
    // form's record. The customer fields and account kind are filled before SutunlariUyarla runs,
    // so the columns it sets up can follow the kind.
    explicit GirisliForm(int musteriTipi = 0, int carino = 1, const QString &kullanici = {})
    {
        // The salesperson kinds sign in as SATICI1, the others as BAYI; an explicit name wins over
        // both.
        const QString adi = !kullanici.isEmpty()        ? kullanici
                            : saticiHesabi(musteriTipi) ? QStringLiteral("SATICI1")
                                                        : QStringLiteral("BAYI");
        const std::unique_ptr<TSonucBilgisi> oturum = TestServer::signIn(bagc(), adi);
        TSonucBilgisi &b = sbilgi();
        b.SetSirano(oturum->Sirano());
        b.SetADI(adi);
        b.SetSIFRE(QStringLiteral("1234"));
        b.SetCARINO(carino);
        b.SetCariAdi(QStringLiteral("YILDIZ OTOMOTİV"));
        b.Setcarikod(QStringLiteral("120.01.001"));
        b.SetMusteriTipi(musteriTipi);
        SutunlariUyarla();
    }
    // Answers true at once, so the form goes ahead as after a successful login without asking for
    // one.
    bool GirisGoster() override { return true; }
    SiparisDurumlari &ekran() const { return *siparisDurumlari(); }
};

// The order-status screen alone in a test shell, signed in as GirisliForm is.
class GirisliEkran
{
public:
    // The screen itself was built by the member initializer before this body runs, so it exists
    // before the sign-in. The account rules are set after the account kind, so they follow it.
    explicit GirisliEkran(int musteriTipi = 0, int carino = 1, const QString &kullanici = {})
    {
        const QString adi = !kullanici.isEmpty()        ? kullanici
                            : saticiHesabi(musteriTipi) ? QStringLiteral("SATICI1")
                                                        : QStringLiteral("BAYI");
        kabuk.girisYap(adi);
        TSonucBilgisi &b = kabuk.sbilgi();
        b.SetCARINO(carino);
        b.SetCariAdi(QStringLiteral("YILDIZ OTOMOTİV"));
        b.Setcarikod(QStringLiteral("120.01.001"));
        b.SetMusteriTipi(musteriTipi);
        kabuk.oturum().hesapKurallariniBelirle();
    }
    Connection &bagc() const { return kabuk.oturum().bagc(); }
    SiparisDurumlari &ekran() const { return *m_ekran; }

    // kabuk is declared before m_ekran, so it is constructed first; m_ekran's initializer uses
    // kabuk's session, the shell itself and its page.
    TestKabuk kabuk;

private:
    SiparisDurumlari *m_ekran =
        new SiparisDurumlari(kabuk.oturum(), kabuk, kabuk.sayfa(Sekme::Oncekiler));
};

struct Satir
{
    double tutar;
    double indirim;
    // The line's VAT is derived from this rate in siparisKur; 18 is used when a row gives only the
    // amount and the discount.
    double kdv = 18; // the line's own VAT rate; its VAT is stored rounded, as the server does
};

} // namespace

// Lets QList<Satir> be a column type in the data-driven toplamlar rows.
Q_DECLARE_METATYPE(Satir)

namespace {

// Shows the tab and waits for its load.
bool sekmeyiYukle(GirisliForm &form)
{
    // The spy is created before the switch so that a load finishing quickly is not missed; the
    // wait allows 20 seconds.
    QSignalSpy bitti(&form.ekran(), &SiparisDurumlari::yuklemeBitti);
    form.sekmeyeGec(form.sonceki());
    return bitti.wait(20000);
}

bool sekmeyiYukle(GirisliEkran &sekme)
{
    QSignalSpy bitti(&sekme.ekran(), &SiparisDurumlari::yuklemeBitti);
    sekme.kabuk.sekmeyeGec(Sekme::Oncekiler);
    return bitti.wait(20000);
}

// A linear search over the loaded rows by IDNO; -1 when the order is not in the list.
int satiriBul(const LocalTable &t, int idno)
{
    const int sutun = t.fieldIndex(QStringLiteral("IDNO"));
    for (int r = 0; r < t.rowCount(); ++r) {
        if (t.asInt(r, sutun) == idno)
            return r;
    }
    return -1;
}

// What the detail window showed when it was opened.
struct Ayrinti
{
    // Stays false when the screen never reached the point of showing the window.
    bool acildi = false;
    int satirlar = 0;
    QStringList toplamlar; // Toplam, İndirim Toplam, Ara Toplam, Vergi, Genel Toplam
    QStringList bilgiler;  // Sipariş Durumu, Teslim Cinsi, Kargo Cinsi, Kargo, Veren
    QString sizin;
    QString bizim;
    QString baslik;
    QRect yer;
};

void ayrintiyiTopla(SiparisDurumlari &e, Ayrinti &a)
{
    // The hook captures a by reference, so the Ayrinti must outlive the action that opens the
    // window; each test keeps it as a local until after ac.
    e.ayrintiGoster = [&a](Tayrinti_siparis &w) {
        a.acildi = true;
        a.satirlar = w.sepet().rowCount();
        a.toplamlar =
            QStringList{w.toplaml()->text(), w.indirimToplaml()->text(), w.araToplaml()->text(),
                        w.vergil()->text(), w.genelToplaml()->text()};
        a.bilgiler = QStringList{w.durumu()->text(), w.teslimCinsi()->text(),
                                 w.kargoCinsi()->text(), w.kargo()->text(), w.veren()->text()};
        a.sizin = w.sizinMesaj()->toPlainText();
        a.bizim = w.bizimMesaj()->toPlainText();
        a.baslik = w.windowTitle();
        a.yer = w.geometry();
    };
}

} // namespace

class TestSiparisDurumlari : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void listeYuklenir();
    void saticiNotuSutunu_data();
    void saticiNotuSutunu();
    void yuklenirkenGosterilirse();
    void baglantiYoksaListeKalir();
    void bosListe();
    void gonderilenSiparis();
    void toplamlar_data();
    void toplamlar();
    void saticiNotu_data();
    void saticiNotu();
    void baskaCarininSiparisi();
    void ayrintiBaglantiYok();
    void ayrintiSunucuHatasi();
    void dipSunucuHatasi();
    void ayrintiGenislikleri();
    void excelKaydet();
    void tumSiparisler();
    void siparisleriGoster();
    void hareketlerHesapTuru_data();
    void hareketlerHesapTuru();
    void hareketlerHatasi();
    void ekranGoruntuleri();

private:
    Database &db() { return m_server->database(); }
    // A new order of customer 1 with lines of the given amounts and the given notes; its IDNO.
    int siparisKur(const QList<Satir> &satirlar, const QString &bizim = QStringLiteral("Hazır"),
                   const QString &saticiNotu = QString(), int carino = 1);
    // Opens the order with the given number from the loaded list as a double click does.
    void ac(SiparisDurumlari &e, int idno);

    std::unique_ptr<TestServer> m_server;
    // Incremented on the server's thread and read here, hence atomic.
    std::atomic<int> m_listeCagrilari{0};
    // While set, the list method blocks on m_listeKapisi until a release.
    std::atomic<bool> m_listeyiTut{false};
    QSemaphore m_listeKapisi;
    // The order number whose detail lines fail on the server.
    std::atomic<int> m_ayrintiHatasi{0};
    // The order number whose footer fails on the server.
    std::atomic<int> m_dipHatasi{0};
    // The last stock number the movements method received, or -1 when it was not called.
    std::atomic<int> m_hareketStokNo{-1};
};

void TestSiparisDurumlari::initTestCase()
{
    // Turkish number formatting gives the "200,00" and "1.234,57" forms the checks expect.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(
        [this](appserver::MethodRegistry &r) {
            // Each replacement keeps the real handler and wraps it, so the method still answers
            // normally unless the test asks for a delay or a failure.
            const appserver::MethodHandler liste = *r.find("OncekiSiparisler2");
            r.replace("OncekiSiparisler2", [this, liste](const appserver::CallArgs &a,
                                                         appserver::CallResult &res, Database &d) {
                ++m_listeCagrilari;
                // Blocks the server-side call itself, so on the client the load stays running for
                // as long as the test needs.
                if (m_listeyiTut)
                    m_listeKapisi.acquire();
                liste(a, res, d);
            });
            const appserver::MethodHandler satirlar = *r.find("SiparisAyrintisi");
            r.replace("SiparisAyrintisi",
                      [this, satirlar](const appserver::CallArgs &a, appserver::CallResult &res,
                                       Database &d) {
                          // The error is thrown before the real handler runs, so the client gets a
                          // method error carrying this text.
                          if (a.int32("idnosu") == m_ayrintiHatasi)
                              throw appserver::MethodError("EDatabaseError", "Sipariş okunamadı");
                          satirlar(a, res, d);
                      });
            const appserver::MethodHandler dip = *r.find("SiparisAytintisiDip");
            r.replace("SiparisAytintisiDip", [this, dip](const appserver::CallArgs &a,
                                                         appserver::CallResult &res, Database &d) {
                if (a.int32("siranosu") == m_dipHatasi)
                    throw appserver::MethodError("EDatabaseError", "Sipariş dipi okunamadı");
                dip(a, res, d);
            });
            const appserver::MethodHandler hareketler = *r.find("TumSiparislerVer");
            r.replace("TumSiparislerVer", [this, hareketler](const appserver::CallArgs &a,
                                                             appserver::CallResult &res,
                                                             Database &d) {
                // The stock number is recorded before the sentinel check, so even a failed call
                // shows what was asked.
                m_hareketStokNo = a.int32("stokno");
                // 999999 serves as the number that makes this method fail.
                if (m_hareketStokNo == 999999)
                    throw appserver::MethodError("EDatabaseError", "Hareketler okunamadı");
                hareketler(a, res, d);
            });
        },
        o);
}

void TestSiparisDurumlari::cleanupTestCase()
{
    m_server.reset();
}

void TestSiparisDurumlari::init()
{
    // Every hook is reset before each test, so one test's held list or planned failure cannot
    // reach the next.
    m_listeCagrilari = 0;
    m_listeyiTut = false;
    m_ayrintiHatasi = 0;
    m_dipHatasi = 0;
    m_hareketStokNo = -1;
}

int TestSiparisDurumlari::siparisKur(const QList<Satir> &satirlar, const QString &bizim,
                                     const QString &saticiNotu, int carino)
{
    // The head has a fixed date, VERENIDNO 1, TESLIMID 1, the first carrier and its own cargo
    // type, DURUM 5, and "Acele & dikkat" as the orderer's note. bizim goes to ALANNOTU and
    // saticiNotu to SATICINOTU.
    Statement head = db().prepare(
        "INSERT INTO siparis (CARINO, TARIH, VERENIDNO, TESLIMID, KARGOTURID, KARGOID,"
        " VERENINNOTU, ALANNOTU, SATICINOTU, DURUM)"
        " SELECT ?, '2026-03-14T10:30:00', 1, 1, KARGOTURID, SIRANO, 'Acele & dikkat', ?, ?, 5"
        " FROM kargo ORDER BY SIRANO LIMIT 1");
    head.bind(1, carino).bind(2, bizim).bind(3, saticiNotu);
    head.run();
    // The head just inserted has the highest number.
    const int idno = int(*db().scalarInt("SELECT MAX(IDNO) FROM siparis"));
    Statement line = db().prepare(
        "INSERT INTO siparis_satir (IDNO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
        " INDIRIMTUTAR, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, TESLIMEDILEN, KALAN)"
        " SELECT ?, STOKNO, BARKOD, ADI, 2, ?, ?, ?, ?, ?, ?, ?, 1, 1 FROM stok WHERE STOKNO = ?");
    // Each line takes the next item from 5 upward, so the lines of one order are different items.
    int stokno = 5;
    for (const Satir &s : satirlar) {
        // Net and VAT are rounded as the server does. For {7, 2}: net 5, VAT 5 × 18 % = 0.90, and
        // 5.90 with VAT; the unit price is half the total because the quantity is 2.
        const double net = roundMoney(s.tutar - s.indirim);
        const double vergi = roundMoney(net * s.kdv / 100);
        line.reset();
        line.bind(1, idno).bind(2, s.tutar / 2).bind(3, s.tutar).bind(4, s.indirim);
        line.bind(5, net).bind(6, s.kdv).bind(7, vergi).bind(8, roundMoney(net + vergi));
        line.bind(9, stokno++);
        line.run();
    }
    return idno;
}

void TestSiparisDurumlari::ac(SiparisDurumlari &e, int idno)
{
    DataGrid &g = *e.cxGridDBTableView2();
    const int satir = satiriBul(*e.ONCEKILER(), idno);
    // A failed QVERIFY here returns only from ac; the caller then fails on its own check that the
    // window opened.
    QVERIFY(satir >= 0);
    QVERIFY(g.setFocusedRow(satir));
    // The action acts on the focused row, the same as a double click on it.
    e.siparisiIncele()->trigger();
}

void TestSiparisDurumlari::listeYuklenir()
{
    FakeSystemServices fake;
    GirisliForm form;
    SiparisDurumlari &e = form.ekran();
    // The screen is placed in the form's previous-orders page and shares its table with the form's
    // accessor.
    QCOMPARE(e.parentWidget(), form.sonceki());
    QCOMPARE(form.siparisDurumlari()->ONCEKILER(), e.ONCEKILER());
    QCOMPARE(e.ONCEKILER()->objectName(), QStringLiteral("ONCEKILER"));

    QVERIFY(sekmeyiYukle(form));
    QVERIFY(fake.messages.isEmpty());
    const int siparisler = int(*db().scalarInt("SELECT COUNT(*) FROM siparis WHERE CARINO = 1"));
    QVERIFY(siparisler > 0);
    QCOMPARE(e.ONCEKILER()->rowCount(), siparisler);
    // One showing made exactly one list call.
    QCOMPARE(m_listeCagrilari.load(), 1);
    DataGrid &g = *e.cxGridDBTableView2();
    QCOMPARE(g.table(), e.ONCEKILER());
    QVERIFY(g.isEnabled());
    QVERIFY(!form.kabuk().mesgul(Mesgul::Oncekiler));
    // The chooser offers Cari Kod and Cari Adı as well, although they are not among the visible
    // columns.
    QCOMPARE(g.visibleFields(),
             QStringList({"IDNO", "TARIH", "KARGO", "TESLIM", "VEREN", "VERGI", "NETTUTAR", "TUTAR",
                          "KDVDAHIL", "DURUM", "KARGOADI", "VERENINNOTU", "ALANNOTU"}));
    QCOMPARE(g.chooserCaptions(),
             QStringList({"Sipariş No", "Tarih", "Kargo Türü", "Teslim", "Veren", "Cari Kod",
                          "Cari Adı", "Vergi Tutarı", "Net Tutar", "Tutar", "Genel Toplam", "Durum",
                          "Kargo Adı", "Verenin Notu", "Alanın Notu"}));
    QCOMPARE(g.columnWidth(QStringLiteral("VERENINNOTU")), 200);
    QCOMPARE(g.columnWidth(QStringLiteral("ALANNOTU")), 200);
    QCOMPARE(g.rowHeight(), 40);
    QCOMPARE(g.headerHeight(), 40);
    QVERIFY(g.isReadOnly());

    // A row as the server wrote it: state text, money as money, the notes.
    const int idno = int(*db().scalarInt(
        "SELECT IDNO FROM siparis WHERE CARINO = 1 AND DURUM = 5 ORDER BY IDNO LIMIT 1"));
    const LocalTable &t = *e.ONCEKILER();
    const int r = satiriBul(t, idno);
    QVERIFY(r >= 0);
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("DURUM"))),
             QStringLiteral("Parçalı Hazırlandı"));
    Statement st = db().prepare("SELECT TUTAR FROM siparis WHERE IDNO = ?");
    st.bind(1, idno);
    QVERIFY(st.step());
    const double tutar = st.real(0);
    // The expected money text comes from the same formatter and the default locale, not a literal.
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("TUTAR"))),
             formatNumber(tutar, kMoneyFormat, QLocale()));
    QVERIFY(!t.displayText(r, t.fieldIndex(QStringLiteral("VERENINNOTU"))).isEmpty());
    QVERIFY(!t.displayText(r, t.fieldIndex(QStringLiteral("KARGOADI"))).isEmpty());

    // Every second row is tinted light blue.
    form.resize(1280, 760);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView *v = g.view();
    // The left part of the right-aligned order number cell of a row.
    auto renk = [&](int satir) {
        // Column 1 is the right-aligned order number, so 4 pixels in from the left edge falls on
        // background, not text.
        const QRect hucre = v->visualRect(v->model()->index(satir, 1));
        return v->viewport()->grab().toImage().pixelColor(hucre.left() + 4, hucre.center().y());
    };
    // Row 2 is white and row 3 tinted: odd rows carry the light blue.
    QCOMPARE(renk(2), QColor(Qt::white));
    QCOMPARE(renk(3), QColor(237, 245, 255));

    // Each showing reloads.
    form.sekmeyeGec(form.sstoklistesi());
    QVERIFY(sekmeyiYukle(form));
    QCOMPARE(m_listeCagrilari.load(), 2);
}

void TestSiparisDurumlari::saticiNotuSutunu_data()
{
    QTest::addColumn<int>("musteriTipi");
    QTest::addColumn<bool>("gorunur");
    // Only kinds 1 and 2 show and offer the salesperson note column.
    QTest::newRow("bayi 0") << 0 << false;
    QTest::newRow("satıcı 1") << 1 << true;
    QTest::newRow("satıcı 2") << 2 << true;
    QTest::newRow("bayi 3") << 3 << false;
    QTest::newRow("bayi 4") << 4 << false;
}

void TestSiparisDurumlari::saticiNotuSutunu()
{
    QFETCH(int, musteriTipi);
    QFETCH(bool, gorunur);
    FakeSystemServices fake;
    GirisliEkran sekme(musteriTipi);
    QVERIFY(sekmeyiYukle(sekme));
    const DataGrid &g = *sekme.ekran().cxGridDBTableView2();
    QCOMPARE(g.isColumnVisible(QStringLiteral("SATICINOTU")), gorunur);
    QCOMPARE(g.isColumnOffered(QStringLiteral("SATICINOTU")), gorunur);
    QCOMPARE(g.chooserCaptions().contains(QStringLiteral("Satıcı Notu")), gorunur);
    if (gorunur)
        QCOMPARE(g.columnWidth(QStringLiteral("SATICINOTU")), 200);
}

void TestSiparisDurumlari::yuklenirkenGosterilirse()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    SiparisDurumlari &e = sekme.ekran();
    QSignalSpy bitti(&e, &SiparisDurumlari::yuklemeBitti);
    // The first list call will block on the server until it is released.
    m_listeyiTut = true;
    e.soncekiShow();
    // While the load runs, the grid is disabled and detached from its table, and the shell shows
    // the tab as busy.
    QVERIFY(e.yukleniyor());
    QVERIFY(!e.cxGridDBTableView2()->isEnabled());
    QCOMPARE(e.cxGridDBTableView2()->table(), nullptr);
    QVERIFY(sekme.kabuk.mesgul(Mesgul::Oncekiler));
    // Two more showings while the load runs: one more load, after the running one.
    e.soncekiShow();
    e.soncekiShow();
    // Nothing has finished while the first call is held.
    QCOMPARE(bitti.count(), 0);
    // The flag is cleared before the release. Otherwise the queued second load's call would wait
    // for a release that never comes.
    m_listeyiTut = false;
    m_listeKapisi.release();
    QVERIFY(bitti.wait(20000));
    // The second finish may land after the first wait returns, so it is waited for separately
    // unless it is already there.
    QVERIFY(bitti.count() == 2 || bitti.wait(20000));
    QCOMPARE(bitti.count(), 2);
    // Two calls, not three: the two showings made during the load merge into one further load.
    QCOMPARE(m_listeCagrilari.load(), 2);
    QVERIFY(!e.yukleniyor());
    QVERIFY(e.cxGridDBTableView2()->isEnabled());
    QCOMPARE(e.ONCEKILER()->rowCount(),
             int(*db().scalarInt("SELECT COUNT(*) FROM siparis WHERE CARINO = 1")));
    QVERIFY(fake.messages.isEmpty());
}

void TestSiparisDurumlari::baglantiYoksaListeKalir()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    QVERIFY(sekmeyiYukle(sekme));
    const int satirlar = sekme.ekran().ONCEKILER()->rowCount();

    TestServer kapali; // a port nobody answers on once it has stopped
    kapali.stop();
    // From here on, every connect on this screen's connection goes to the stopped port and fails.
    sekme.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    // Switching away and back starts a new load that will meet the dead port.
    sekme.kabuk.sekmeyeGec(Sekme::StokListesi);
    QSignalSpy bitti(&sekme.ekran(), &SiparisDurumlari::yuklemeBitti);
    sekme.kabuk.sekmeyeGec(Sekme::Oncekiler);
    QVERIFY(bitti.wait(30000));
    QCOMPARE(bitti.first().first().toBool(), true);
    QCOMPARE(fake.messageTexts(), QStringList{kBaglantiMesaji});
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    // After the failure the rows of the earlier load stay, and the grid is usable again.
    QCOMPARE(sekme.ekran().ONCEKILER()->rowCount(), satirlar);
    QVERIFY(sekme.ekran().cxGridDBTableView2()->isEnabled());
    QVERIFY(!sekme.kabuk.mesgul(Mesgul::Oncekiler));
}

void TestSiparisDurumlari::bosListe()
{
    FakeSystemServices fake;
    // The lowest customer number with no orders, so its list comes back empty.
    const int bos = int(*db().scalarInt(
        "SELECT MIN(CARINO) FROM cariler WHERE CARINO NOT IN (SELECT CARINO FROM siparis)"));
    // A dealer of that customer, to sign in as.
    appserver::NewAccount hesap;
    hesap.name = QStringLiteral("BOSBAYI");
    hesap.customer = bos;
    hesap.computerId = appserver::demoComputerId(hesap.name);
    appserver::addAccount(
        db(), hesap,
        appserver::hashPassword(appserver::kDemoPassword, appserver::PasswordCost::Minimal),
        QStringLiteral("2026-03-15T09:00:00"));
    // Signs in as the new dealer and shows that customer.
    GirisliEkran sekme(0, bos, hesap.name);
    SiparisDurumlari &e = sekme.ekran();
    Ayrinti a;
    ayrintiyiTopla(e, a);
    QVERIFY(sekmeyiYukle(sekme));
    QCOMPARE(e.ONCEKILER()->rowCount(), 0);
    // With no row, the action opens nothing and shows no message.
    e.siparisiIncele()->trigger();
    QVERIFY(!a.acildi);
    QVERIFY(fake.messages.isEmpty());
    // An empty list leaves the order-number footer blank.
    QCOMPARE(e.cxGridDBTableView2()->footerText(QStringLiteral("IDNO")), QString());
}

void TestSiparisDurumlari::gonderilenSiparis()
{
    FakeSystemServices fake;
    GirisliForm form;
    // Two basket lines of 100 each go out as an order through the basket tab.
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    // Two selected lines of 100 at 18 %: the order should total 200, with VAT 36 and 236 in all.
    db().exec("INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
              " INDIRIMTUTAR, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, SEC, VERENIDNO, TARIH)"
              " SELECT 1, STOKNO, BARKOD, ADI, 1, 100, 100, 0, 100, 18, 18, 118, 1, 1,"
              " '2026-03-15T09:00:00' FROM stok WHERE STOKNO IN (11, 12)");
    const int teslim = int(*db().scalarInt("SELECT MIN(TESLIMID) FROM teslim"));
    const int kargo = int(*db().scalarInt("SELECT MIN(SIRANO) FROM kargo"));
    // The carrier's own cargo type, so the order's carrier and type belong together.
    const int kargoTur = int(*db().scalarInt(
        QStringLiteral("SELECT KARGOTURID FROM kargo WHERE SIRANO = %1").arg(kargo).toStdString()));
    // The text typed in the basket screen's note box should come back as the orderer's note.
    form.sepetEkrani()->aciklamagir()->setPlainText(QStringLiteral("Öğleden önce lütfen"));
    QVERIFY(form.sepetEkrani()->SiparisGonder(kargo, kargoTur, teslim));
    // The order just sent has the highest number of customer 1.
    const int idno = int(*db().scalarInt("SELECT MAX(IDNO) FROM siparis WHERE CARINO = 1"));

    SiparisDurumlari &e = form.ekran();
    Ayrinti a;
    ayrintiyiTopla(e, a);
    QVERIFY(sekmeyiYukle(form));
    const LocalTable &t = *form.siparisDurumlari()->ONCEKILER();
    const int r = satiriBul(t, idno);
    QVERIFY(r >= 0);
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("TUTAR"))), QStringLiteral("200,00"));
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("VERGI"))), QStringLiteral("36,00"));
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("KDVDAHIL"))), QStringLiteral("236,00"));
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("DURUM"))), QStringLiteral("Alındı"));
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("VEREN"))), QStringLiteral("BAYI"));
    QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("VERENINNOTU"))),
             QStringLiteral("Öğleden önce lütfen"));

    // A double click on its row opens it.
    form.resize(1280, 760);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    DataGrid &g = *e.cxGridDBTableView2();
    QVERIFY(g.setFocusedRow(r));
    QTableView *v = g.view();
    // Column 1 of the focused row is the order-number cell.
    const QModelIndex siparisNo = v->model()->index(v->currentIndex().row(), 1);
    // Scrolling first makes the cell's rectangle valid for the click.
    v->scrollTo(siparisNo);
    const QPoint yer = v->visualRect(siparisNo).center();
    // A real double click is a click, then the double-click event.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, yer);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, yer);
    QVERIFY(a.acildi);
    QCOMPARE(a.baslik, QStringLiteral("Sipariş Ayrıntısı"));
    QCOMPARE(a.satirlar, 2);
    QCOMPARE(a.toplamlar, QStringList({"200,00", "0,00", "200,00", "36,00", "236,00"}));
    QCOMPARE(a.bilgiler.at(0), QStringLiteral("Alındı"));
    QCOMPARE(a.bilgiler.at(4), QStringLiteral("BAYI"));
    QVERIFY(!a.bilgiler.at(1).isEmpty());
    QVERIFY(!a.bilgiler.at(2).isEmpty());
    QVERIFY(!a.bilgiler.at(3).isEmpty());
    QCOMPARE(a.sizin, QStringLiteral("Öğleden önce lütfen"));
    const QRect ekran = form.screen()->availableGeometry();
    // The window is placed against the available screen: 50 in from the left, 100 narrower and 150
    // shorter than the screen.
    QCOMPARE(a.yer.x(), ekran.left() + 50);
    QCOMPARE(a.yer.width(), ekran.width() - 100);
    QCOMPARE(a.yer.height(), ekran.height() - 150);
    QVERIFY(fake.messages.isEmpty());
}

void TestSiparisDurumlari::toplamlar_data()
{
    QTest::addColumn<QList<Satir>>("satirlar");
    QTest::addColumn<QStringList>("beklenen");
    QTest::newRow("two lines of 100") << QList<Satir>{{100, 0}, {100, 0}}
                                      << QStringList{"200,00", "0,00", "200,00", "36,00", "236,00"};
    // Net 7 − 2 = 5, VAT 0.90, 5.90 in all.
    QTest::newRow("net of 5") << QList<Satir>{{7, 2}}
                              << QStringList{"7,00", "2,00", "5,00", "0,90", "05,90"};
    // Rounded after every line: 10,004 three times is 30,00, not 30,01.
    QTest::newRow("running rounding")
        << QList<Satir>{{10.004, 0.004}, {10.004, 0.004}, {10.004, 0.004}}
        << QStringList{"30,00", "0,00", "30,00", "5,40", "35,40"};
    // First line: net 1234.56 − 34.56 = 1200.00, VAT 216.00. Second line: net 0.01, whose 18 %
    // rounds to 0.00. Totals: 1234.57, 34.56, 1200.01, 216.00 and 1416.01.
    QTest::newRow("thousands") << QList<Satir>{{1234.56, 34.56}, {0.01, 0}}
                               << QStringList{"1.234,57", "34,56", "1.200,01", "216,00",
                                              "1.416,01"};
    // The VAT is the lines' own, each at its rate: 8,00 + 20,00, not 18 % of 200.
    QTest::newRow("own rates 8 and 20")
        << QList<Satir>{{100, 0, 8}, {100, 0, 20}}
        << QStringList{"200,00", "0,00", "200,00", "28,00", "228,00"};
}

void TestSiparisDurumlari::toplamlar()
{
    QFETCH(QList<Satir>, satirlar);
    QFETCH(QStringList, beklenen);
    FakeSystemServices fake;
    // The order is written before the screen loads, so it is in the list the screen fetches.
    const int idno = siparisKur(satirlar);
    GirisliEkran sekme;
    Ayrinti a;
    ayrintiyiTopla(sekme.ekran(), a);
    QVERIFY(sekmeyiYukle(sekme));
    ac(sekme.ekran(), idno);
    QVERIFY(a.acildi);
    QCOMPARE(a.satirlar, int(satirlar.size()));
    QCOMPARE(a.toplamlar, beklenen);
    // siparisKur writes DURUM 5, shown with this text.
    QCOMPARE(a.bilgiler.at(0), QStringLiteral("Parçalı Hazırlandı"));
    // Ampersands show as they are.
    QCOMPARE(a.sizin, QStringLiteral("Acele & dikkat"));
    QVERIFY(fake.messages.isEmpty());
}

void TestSiparisDurumlari::saticiNotu_data()
{
    QTest::addColumn<int>("musteriTipi");
    QTest::addColumn<QString>("bizim");
    QTest::addColumn<QString>("saticiNotu");
    QTest::addColumn<QString>("beklenen");
    // The block placed between our own note and the salesperson note.
    const QString ek = QStringLiteral("\n----------------------\nSatıcı Notu:\n");
    for (int tip : {1, 2}) {
        const QByteArray t = QByteArray::number(tip);
        // For kinds 1 and 2, the salesperson note is appended after the block with its spaces
        // kept; a note of only spaces adds nothing; with no own note the block starts without the
        // leading newline. Dealer kinds 0, 3 and 4 never see the note.
        QTest::newRow(("salesperson " + t).constData()) << tip << "Hazır"
                                                        << " Fiyat sorulsun "
                                                        << "Hazır" + ek + " Fiyat sorulsun ";
        QTest::newRow(("salesperson blank note " + t).constData()) << tip << "Hazır"
                                                                   << "   "
                                                                   << "Hazır";
    }
    QTest::newRow("salesperson no own note") << 1 << ""
                                             << "Acil"
                                             << "----------------------\nSatıcı Notu:\nAcil";
    for (int tip : {0, 3, 4}) {
        QTest::newRow(("dealer " + QByteArray::number(tip)).constData()) << tip << "Hazır"
                                                                         << "Fiyat sorulsun"
                                                                         << "Hazır";
    }
}

void TestSiparisDurumlari::saticiNotu()
{
    QFETCH(int, musteriTipi);
    QFETCH(QString, bizim);
    QFETCH(QString, saticiNotu);
    QFETCH(QString, beklenen);
    FakeSystemServices fake;
    const int idno = siparisKur({{10, 0}}, bizim, saticiNotu);
    GirisliEkran sekme(musteriTipi);
    Ayrinti a;
    ayrintiyiTopla(sekme.ekran(), a);
    QVERIFY(sekmeyiYukle(sekme));
    ac(sekme.ekran(), idno);
    QVERIFY(a.acildi);
    QCOMPARE(a.bizim, beklenen);
}

void TestSiparisDurumlari::baskaCarininSiparisi()
{
    // An order of another customer has no lines for this one: the window shows nothing of it.
    FakeSystemServices fake;
    // An order of customer 2, with one line.
    const int baska = siparisKur({{10, 0}}, QStringLiteral("Hazır"), QString(), 2);
    Statement st = db().prepare("SELECT COUNT(*) FROM siparis_satir WHERE IDNO = ?");
    st.bind(1, baska);
    QVERIFY(st.step());
    QCOMPARE(st.int32(0), 1);
    auto c = m_server->connection();
    c->open();
    TServerMethods1Client client(*c);
    // A salesperson of both customers: the order under customer 1 has no lines.
    TestServer::signIn(*c, QStringLiteral("SATICI1"));
    // Under the wrong customer number the lines come back empty and the footer state blank rather
    // than refused; under the right one, the one line and the state appear.
    QCOMPARE(client.SiparisAyrintisi(1, baska)->rowCount(), 0);
    QCOMPARE(client.SiparisAyrintisi(2, baska)->rowCount(), 1);
    QCOMPARE(client.SiparisAytintisiDip(1, baska)->Durumu(), QString());
    QCOMPARE(client.SiparisAytintisiDip(2, baska)->Durumu(), QStringLiteral("Parçalı Hazırlandı"));
    // Customer 1's dealer does not reach customer 2's order at all, under either number.
    TestServer::signIn(*c, QStringLiteral("BAYI"));
    // Both numbers are refused with 403, so the dealer learns nothing of the order even by naming
    // its own customer.
    for (int carino : {1, 2}) {
        try {
            client.SiparisAyrintisi(carino, baska);
            QFAIL("another customer's order was given out");
        } catch (const RemoteError &e) {
            QCOMPARE(e.httpStatus(), 403);
        }
        try {
            client.SiparisAytintisiDip(carino, baska);
            QFAIL("another customer's order was given out");
        } catch (const RemoteError &e) {
            QCOMPARE(e.httpStatus(), 403);
        }
    }
    c->close();
}

void TestSiparisDurumlari::ayrintiBaglantiYok()
{
    FakeSystemServices fake;
    const int idno = siparisKur({{10, 0}});
    GirisliEkran sekme;
    Ayrinti a;
    ayrintiyiTopla(sekme.ekran(), a);
    QVERIFY(sekmeyiYukle(sekme));
    // A stopped server's port, where a connect fails.
    TestServer kapali;
    kapali.stop();
    sekme.bagc().setParam(QStringLiteral("Port"), QString::number(kapali.port()));
    ac(sekme.ekran(), idno);
    // Once for the lines, once for the footer, then the order cannot be shown.
    QCOMPARE(fake.messageTexts(), QStringList({kBaglantiMesaji, kBaglantiMesaji, kAyrintiYok}));
    QCOMPARE(fake.messages.last().kind, MessageKind::Error);
    QVERIFY(!a.acildi);
}

void TestSiparisDurumlari::ayrintiSunucuHatasi()
{
    FakeSystemServices fake;
    const int idno = siparisKur({{10, 0}});
    // The server's detail method fails for this order only.
    m_ayrintiHatasi = idno;
    GirisliEkran sekme;
    Ayrinti a;
    ayrintiyiTopla(sekme.ekran(), a);
    QVERIFY(sekmeyiYukle(sekme));
    ac(sekme.ekran(), idno);
    QVERIFY(!a.acildi);
    QCOMPARE(fake.messages.size(), 1);
    QVERIFY2(fake.messages.first().text.contains(QStringLiteral("Sipariş okunamadı")),
             qPrintable(fake.messages.first().text));
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    // The screen's connection is left closed after the failed action.
    QVERIFY(!sekme.bagc().isOpen());
}

void TestSiparisDurumlari::dipSunucuHatasi()
{
    // The lines came, the footer call failed: the action ends with the error, no window.
    FakeSystemServices fake;
    const int idno = siparisKur({{10, 0}});
    // The lines load, and only the footer call fails for this order.
    m_dipHatasi = idno;
    GirisliEkran sekme;
    Ayrinti a;
    ayrintiyiTopla(sekme.ekran(), a);
    QVERIFY(sekmeyiYukle(sekme));
    ac(sekme.ekran(), idno);
    QVERIFY(!a.acildi);
    QCOMPARE(fake.messages.size(), 1);
    QVERIFY2(fake.messages.first().text.contains(QStringLiteral("Sipariş dipi okunamadı")),
             qPrintable(fake.messages.first().text));
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    QVERIFY(!sekme.bagc().isOpen());
}

void TestSiparisDurumlari::ayrintiGenislikleri()
{
    FakeSystemServices fake;
    const int idno = siparisKur({{10, 0}, {20, 0}});
    GirisliForm form;
    QVERIFY(sekmeyiYukle(form));
    QList<int> genislikler;
    QStringList gorunenler;
    QStringList dipler;
    form.ekran().ayrintiGoster = [&](Tayrinti_siparis &w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const DataGrid &g = *w.cxGridDBTableView1();
        gorunenler = g.visibleFields();
        dipler = QStringList{g.footerText(QStringLiteral("VERILISTARIHI")),
                             g.footerText(QStringLiteral("MIKTAR")),
                             g.footerText(QStringLiteral("KALAN"))};
        // By weight over what the columns kept whole (dates, amounts, codes) leave.
        const auto birimi = [&g](bool *dogru) {
            // STOKADI's width over 3 gives the unit, and it must divide evenly. Every other
            // visible weighted column must then be its weight times the unit, or its whole width
            // when that is larger.
            const int birim = g.columnWidth(QStringLiteral("STOKADI")) / 3;
            *dogru = g.columnWidth(QStringLiteral("STOKADI")) == 3 * birim;
            for (const GridColumn &c : g.columns()) {
                if (g.isColumnVisible(c.field) && c.weight > 0 &&
                    g.columnWidth(c.field) != qMax(c.weight * birim, g.wholeWidth(c.field)))
                    *dogru = false;
            }
            return birim;
        };
        bool dogru = false;
        genislikler << birimi(&dogru);
        QVERIFY(dogru);
        // Every resize distributes again.
        w.resize(w.width() + 400, w.height());
        QCoreApplication::processEvents();
        genislikler << birimi(&dogru);
        QVERIFY(dogru);
    };
    ac(form.ekran(), idno);
    QCOMPARE(gorunenler,
             QStringList({"VERILISTARIHI", "BARKOD", "FINISHKOD", "OEMNO", "STOKADI", "MIKTAR",
                          "BIRIMFIYAT", "TUTAR", "INDIRIMORANI1", "NETBIRIMFIYAT", "KDV",
                          "VERGITUTARI", "NETTUTAR", "VEREN", "TESLIMEDILEN", "KALAN"}));
    // The footer counts the 2 lines, sums the quantity 2 + 2 = 4,00 and the open quantity 1 + 1 =
    // 2,00, as siparisKur writes them.
    QCOMPARE(dipler, QStringList({"2", "4,00", "2,00"}));
    QCOMPARE(genislikler.size(), 2);
    QVERIFY(genislikler.at(1) > genislikler.at(0));
}

void TestSiparisDurumlari::excelKaydet()
{
    FakeSystemServices fake;
    const int idno = siparisKur({{10, 0}, {20, 0}});
    GirisliEkran sekme;
    QVERIFY(sekmeyiYukle(sekme));
    QTemporaryDir dir;
    // The fake save dialog answers with this path.
    fake.savePaths = {dir.filePath(QStringLiteral("siparis.xls"))};
    bool kapandi = false;
    sekme.ekran().ayrintiGoster = [&](Tayrinti_siparis &w) {
        w.show();
        w.excel()->click();
        // A real click on the close button must hide the window.
        QTest::mouseClick(w.kapat(), Qt::LeftButton);
        kapandi = !w.isVisible();
    };
    ac(sekme.ekran(), idno);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("siparis.xlsx"))));
    QVERIFY(kapandi);
    QVERIFY(fake.messages.isEmpty());
}

void TestSiparisDurumlari::tumSiparisler()
{
    FakeSystemServices fake;
    GirisliForm form;
    SiparisDurumlari &e = form.ekran();
    int satirlar = -1;
    QString baslik;
    QRect yer;
    QStringList gorunenler;
    e.hareketlerGoster = [&](Ttumsiparisler &w) {
        satirlar = w.bakiyesepet().rowCount();
        baslik = w.windowTitle();
        yer = w.geometry();
        gorunenler = w.grid()->visibleFields();
        // The window's own connection is closed once it is loaded, and it shares the form's record
        // rather than holding its own.
        QVERIFY(!w.bagim->isOpen());
        QCOMPARE(w.bilgi, &form.sbilgi());
    };
    // Five entries, with separators at positions 1 and 3.
    QCOMPARE(e.poponceki()->actions().size(), 5);
    QVERIFY(e.poponceki()->actions().at(1)->isSeparator());
    QVERIFY(e.poponceki()->actions().at(3)->isSeparator());
    e.tumSiparisler()->trigger();
    // Stock number 0 asks for the movements of all items.
    QCOMPARE(m_hareketStokNo.load(), 0);
    // One row per order line of customer 1.
    QCOMPARE(satirlar, int(*db().scalarInt("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o"
                                           " ON o.IDNO = l.IDNO WHERE o.CARINO = 1")));
    QCOMPARE(baslik, QStringLiteral("Sipariş Hareketleri"));
    const QRect ekran = form.screen()->availableGeometry();
    QCOMPARE(yer,
             QRect(ekran.left() + 50, ekran.top() + 50, ekran.width() - 100, ekran.height() - 150));
    QCOMPARE(gorunenler,
             QStringList({"VERILISTARIHI", "BARKOD", "FINISHKOD", "OEMNO", "STOKADI", "MIKTAR",
                          "BIRIMFIYAT", "TUTAR", "INDIRIMORANI1", "NETBIRIMFIYAT", "KDV",
                          "VERGITUTARI", "NETTUTAR", "VEREN", "TESLIMEDILEN", "KALAN", "DURUM"}));
    QVERIFY(fake.messages.isEmpty());
}

void TestSiparisDurumlari::siparisleriGoster()
{
    FakeSystemServices fake;
    GirisliForm form;
    int satirlar = -1;
    form.ekran().hareketlerGoster = [&](Ttumsiparisler &w) {
        satirlar = w.bakiyesepet().rowCount();
    };
    StokAramasi &s = *form.stokAramasi();
    // No stock row focused: nothing opens.
    s.siparisleriGoster()->trigger();
    QCOMPARE(m_hareketStokNo.load(), -1);
    QCOMPARE(satirlar, -1);

    // The item of an order line of the customer, found through the search box.
    Statement ilk = db().prepare(
        "SELECT t.BARKOD FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
        " JOIN stok t ON t.STOKNO = l.STOKNO WHERE o.CARINO = 1 ORDER BY l.SIRANO LIMIT 1");
    QVERIFY(ilk.step());
    const QString barkod = ilk.qstring(0);
    QSignalSpy bitti(&s, &StokAramasi::aramaBitti);
    // The search goes through the form's search box and is waited for.
    form.araeditAra(barkod);
    QVERIFY(bitti.wait(20000));
    QVERIFY(s.stok()->rowCount() > 0);
    QVERIFY(s.grid()->setFocusedRow(0));
    // The stock number of the focused row is the one that reaches the server.
    const int stokno = s.grid()->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
    s.siparisleriGoster()->trigger();
    QCOMPARE(m_hareketStokNo.load(), stokno);
    Statement st = db().prepare("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o"
                                " ON o.IDNO = l.IDNO WHERE o.CARINO = 1 AND l.STOKNO = ?");
    st.bind(1, stokno);
    QVERIFY(st.step());
    QVERIFY(st.int32(0) > 0);
    QCOMPARE(satirlar, st.int32(0));
}

void TestSiparisDurumlari::hareketlerHesapTuru_data()
{
    QTest::addColumn<int>("musteriTipi");
    QTest::addColumn<bool>("eldeki");
    QTest::addColumn<bool>("durum");
    // ELDEKI is shown only to kinds 1 and 2, and DURUM is hidden only for kind 3.
    QTest::newRow("dealer 0") << 0 << false << true;
    QTest::newRow("salesperson 1") << 1 << true << true;
    QTest::newRow("salesperson 2") << 2 << true << true;
    QTest::newRow("dealer 3") << 3 << false << false;
    QTest::newRow("dealer 4") << 4 << false << true;
}

void TestSiparisDurumlari::hareketlerHesapTuru()
{
    QFETCH(int, musteriTipi);
    QFETCH(bool, eldeki);
    QFETCH(bool, durum);
    FakeSystemServices fake;
    GirisliEkran sekme(musteriTipi);
    bool acildi = false;
    sekme.ekran().hareketlerGoster = [&](Ttumsiparisler &w) {
        acildi = true;
        const DataGrid &g = *w.grid();
        QCOMPARE(g.isColumnVisible(QStringLiteral("ELDEKI")), eldeki);
        QCOMPARE(g.isColumnOffered(QStringLiteral("ELDEKI")), eldeki);
        QCOMPARE(g.isColumnVisible(QStringLiteral("DURUM")), durum);
        QCOMPARE(g.isColumnOffered(QStringLiteral("DURUM")), durum);
    };
    sekme.ekran().tumSiparisler()->trigger();
    QVERIFY(acildi);
}

void TestSiparisDurumlari::hareketlerHatasi()
{
    FakeSystemServices fake;
    GirisliEkran sekme;
    bool acildi = false;
    sekme.ekran().hareketlerGoster = [&](Ttumsiparisler &) { acildi = true; };
    // The sentinel stock number makes the server fail; one message, and no window.
    sekme.ekran().siparisleriGoster(999999);
    QVERIFY(!acildi);
    QCOMPARE(fake.messages.size(), 1);
    QVERIFY(fake.messages.first().text.contains(QStringLiteral("Hareketler okunamadı")));
}

void TestSiparisDurumlari::ekranGoruntuleri()
{
    const QString klasor = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    // Screenshots are taken only when a folder is named in the environment.
    if (klasor.isEmpty())
        QSKIP("KERVO_SCREENSHOT_DIR is not set");
    FakeSystemServices fake;
    // Kind 1, so the salesperson columns are in the pictures.
    GirisliForm form(1);
    form.BilgileriYaz();
    form.resize(form.screen()->availableGeometry().size());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(sekmeyiYukle(form));
    // Waiting lets pending paint events run before the grab.
    QTest::qWait(300);
    QVERIFY(form.grab().save(klasor + QStringLiteral("/siparisdurumlari.png")));
    const int idno = int(*db().scalarInt(
        "SELECT IDNO FROM siparis WHERE CARINO = 1 AND DURUM = 5 ORDER BY IDNO LIMIT 1"));
    form.ekran().ayrintiGoster = [&](Tayrinti_siparis &w) {
        w.show();
        QTest::qWait(300);
        w.grab().save(klasor + QStringLiteral("/ayrinti.png"));
    };
    // The hook opens and saves the detail window during this call.
    ac(form.ekran(), idno);
    form.ekran().hareketlerGoster = [&](Ttumsiparisler &w) {
        w.show();
        QTest::qWait(300);
        w.grab().save(klasor + QStringLiteral("/hareketler.png"));
    };
    // The movements window is saved the same way.
    form.ekran().tumSiparisler()->trigger();
    QVERIFY(QFile::exists(klasor + QStringLiteral("/ayrinti.png")));
    QVERIFY(QFile::exists(klasor + QStringLiteral("/hareketler.png")));
}

// A full QApplication, since the screens are widgets.
QTEST_MAIN(TestSiparisDurumlari)
#include "tst_siparisdurumlari.moc"
