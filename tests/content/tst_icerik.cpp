// The content screens offscreen against a live application server: the new items, campaign and
// announcement tabs (loads, columns, fitting, tags, double clicks, picture strings), the start-up
// notices (news line, banner, rates label and the rates the product pick prices with, badges,
// failed loaders) and the opening advert window, and the "Dosyalar" tab with its download.
#include "app/form1.h"
#include "calls/methodregistry.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/urunsecimi.h"
#include "common/genislikdagit.h"
#include "common/oturum.h"
#include "content/acilisreklam.h"
#include "content/baslangicbildirimleri.h"
#include "content/dosyalar.h"
#include "content/duyurular.h"
#include "content/hexcoz.h"
#include "content/kalemlistesi.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridheaderview.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/marqueeline.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"
#include "publishing/publishing.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/acilisekranlar.h"
#include "wire/resimhex.h"
#include "wire/sonucbilgisi.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace kervo;
using appserver::CallArgs;
using appserver::CallResult;
using appserver::Database;
using appserver::MethodHandler;
using appserver::Statement;

namespace {

// The weight rule as the screens apply it: the columns kept whole take their width, the others
// share the rest by weight (GenislikDagit with the grid's floors).
bool agirliklaDagitilmis(const DataGrid &g, int margin)
{
    // For each visible field, in display order, the loop collects that field's column weight and
    // uses the field's whole width as its floor. GenislikDagit then computes the widths from the
    // grid width, the margin and the header's minimum section size, and every visible column must
    // match its expected width exactly.
    QList<int> agirliklar;
    QList<int> tabanlar;
    const QStringList alanlar = g.visibleFields();
    for (const QString &alan : alanlar) {
        for (const GridColumn &c : g.columns()) {
            if (c.field == alan)
                agirliklar << c.weight;
        }
        tabanlar << g.wholeWidth(alan);
    }
    const QList<int> beklenen =
        GenislikDagit(g.width(), margin, agirliklar, g.header()->minimumSectionSize(), tabanlar);
    for (qsizetype i = 0; i < alanlar.size(); ++i) {
        // value(i) gives 0 past the end of the list, so a result with too few entries fails the
        // check instead of reading out of range.
        if (g.columnWidth(alanlar[i]) != beklenen.value(i))
            return false;
    }
    return true;
}

// The exact text that a failed connection is expected to show in these tests.
const QString kBaglantiMesaji = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// What the test makes the server answer besides its own.
struct Sunucu
{
    // Guards ekranlar, belge and bakiye. The test writes these fields and the replaced handlers
    // read them, always under this lock.
    std::mutex mutex;
    // Opening screens to answer instead of the published ones: (picture string, search text).
    std::optional<std::vector<std::pair<std::string, QString>>> ekranlar;
    // A document to answer instead of the published ones: bytes, announced size, name.
    std::optional<std::tuple<std::string, qint64, std::string>> belge;
    // The fifth column of the badges.
    std::optional<double> bakiye;
    // Atomic, so the DosyaListesi2 handler counts calls without the lock; dosyaListesiBirKez uses
    // it to check that a loaded list is not fetched again.
    std::atomic<int> dosyaListesi{0};
};

TestServer::Handlers icerikSunucusu(Sunucu &s)
{
    // Each handler keeps the registered original and is replaced by one that answers from the
    // Sunucu field when that field is set, and otherwise calls the original. A test that sets
    // nothing therefore sees the published data. The Sunucu is captured by reference, so it must
    // outlive the server.
    return [&s](appserver::MethodRegistry &registry) {
        const MethodHandler ekranlar = *registry.find("AcilisEkranlarVer");
        registry.replace("AcilisEkranlarVer",
                         [&s, ekranlar](const CallArgs &args, CallResult &result, Database &db) {
                             std::lock_guard lock(s.mutex);
                             if (!s.ekranlar)
                                 return ekranlar(args, result, db);
                             // One screen per pair, numbered from 1 with the title "Duyuru n" and
                             // carrying the pair's picture string and search text; the whole list
                             // is marshalled as the call's value.
                             TAcilisEkranlar all;
                             int n = 0;
                             for (const auto &[resim, arama] : *s.ekranlar) {
                                 auto e = std::make_unique<TAcilisEkran>();
                                 e->SetSiraNo(++n);
                                 e->SetBaslik(QStringLiteral("Duyuru %1").arg(n));
                                 e->SetResim(QString::fromStdString(resim));
                                 e->SetArama(arama);
                                 all.Add(std::move(e));
                             }
                             result.value = wire::marshal(&all);
                         });
        const MethodHandler belge = *registry.find("BelgeIndir");
        registry.replace("BelgeIndir",
                         [&s, belge](const CallArgs &args, CallResult &result, Database &db) {
                             std::lock_guard lock(s.mutex);
                             if (!s.belge)
                                 return belge(args, result, db);
                             // The announced size goes out separately from the stream bytes, so a
                             // test can announce more bytes than it sends.
                             const auto &[bytes, size, name] = *s.belge;
                             result.outs = {size, name};
                             result.stream = bytes;
                         });
        const MethodHandler liste = *registry.find("DosyaListesi2");
        registry.replace("DosyaListesi2",
                         [&s, liste](const CallArgs &args, CallResult &result, Database &db) {
                             // Counts the call and then answers as published.
                             ++s.dosyaListesi;
                             liste(args, result, db);
                         });
        const MethodHandler balon = *registry.find("BalonGetir");
        registry.replace("BalonGetir",
                         [&s, balon](const CallArgs &args, CallResult &result, Database &db) {
                             std::lock_guard lock(s.mutex);
                             if (!s.bakiye)
                                 return balon(args, result, db);
                             // A table of four Int32 columns and one Double column with two rows.
                             // Row r holds r*10+1 to r*10+4, so the second row holds 11 to 14. The
                             // Double is 99 in the first row and bakiye in the second.
                             result.table.emplace();
                             for (const char *c : {"A", "B", "C", "D"})
                                 result.table->addColumn(c, wire::ColumnType::Int32);
                             result.table->addColumn("E", wire::ColumnType::Double);
                             for (int row = 0; row < 2; ++row) {
                                 result.table->beginRow();
                                 for (int i = 0; i < 4; ++i)
                                     result.table->addInt(row * 10 + i + 1);
                                 result.table->addDouble(row == 0 ? 99.0 : *s.bakiye);
                                 result.table->endRow();
                             }
                         });
    };
}

// With KERVO_SCREENSHOT_DIR set, a picture of the window for a visual check.
void resimCek(QWidget *w, const char *name)
{
    // Does nothing when the variable is unset or empty, so normal runs write no files.
    const QString dir = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

QString jpegHex(QColor renk)
{
    // Builds a 60x40 picture of one colour, saves it as JPEG into memory and writes it as the hex
    // picture string the screens read, so a test can supply a valid RESIM value.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(renk);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return resimHexYaz(bytes);
}

} // namespace

// One server, with the handlers of icerikSunucusu, serves every test. Each test gets a fresh fake
// system services object and a fresh main form signed in as BAYI, and init clears the overrides in
// m_sunucu so no answer carries into the next test.
class TestIcerik : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hexCoz_data();
    void hexCoz();
    void aramaEtiketleri_data();
    void aramaEtiketleri();
    void yeniStoklar();
    void kampanyaliStoklar();
    void sutunSigdirma_data();
    void sutunSigdirma();
    void sepettekiYeniKalem();
    void duyurular();
    void duyuruCiftTiklama_data();
    void duyuruCiftTiklama();
    void bozukResimDizisi();
    void sunucuYokkenSekme();
    void baslangicGorevi();
    void kurYazisi();
    void rozetYuvarlama_data();
    void rozetYuvarlama();
    void bosKayanYazi();
    void baglanamayanYukleyiciler();
    void kurlaFiyat();
    void reklamPenceresi();
    void bozukReklamResmi();
    void reklamSecimi_data();
    void reklamSecimi();
    void dosyaTurleri_data();
    void dosyaTurleri();
    void dosyaListesiBirKez();
    void indirme_data();
    void indirme();
    void indirmeKlasoru_data();
    void indirmeKlasoru();
    void acacakProgramYok();
    void ikinciIndirmeEngellenir();
    void guvenliAdlar_data();
    void guvenliAdlar();

private:
    void oturumAc(const QString &user);
    bool sekmeyiYukle(KalemListesi *ekran, QWidget *sayfa);
    bool duyurulariYukle();
    bool dosyalariYukle();
    void ciftTikla(DataGrid *grid, int tabloSatiri);

    Sunucu m_sunucu;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<FakeSystemServices> m_fake;
    std::unique_ptr<TForm1> m_form;
};

void TestIcerik::initTestCase()
{
    // The money and rate texts compared below are written with Turkish separators, so the default
    // locale is set before anything else.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TestServer::Options o;
    // The demo data fills the database from which the tests read their expected counts.
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(icerikSunucusu(m_sunucu), o);
}

void TestIcerik::cleanupTestCase()
{
    m_server.reset();
}

void TestIcerik::init()
{
    // The fake services are created before the form and, in cleanup, destroyed after it.
    m_fake = std::make_unique<FakeSystemServices>();
    m_form = std::make_unique<TForm1>();
    oturumAc(QStringLiteral("BAYI"));
    m_form->resize(1366, 768);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The overrides are reset under the lock, as the handlers may read them at any time.
    std::lock_guard lock(m_sunucu.mutex);
    m_sunucu.ekranlar.reset();
    m_sunucu.belge.reset();
    m_sunucu.bakiye.reset();
    m_sunucu.dosyaListesi = 0;
}

void TestIcerik::cleanup()
{
    m_form.reset();
    m_fake.reset();
}

void TestIcerik::oturumAc(const QString &user)
{
    // Copies the session that TestServer::signIn returns into the form's session, then lets
    // SutunlariUyarla adapt the columns to the new user; tests call this again to switch account
    // partway through.
    m_form->sbilgi().Kopyala(*TestServer::signIn(m_form->bagc(), user));
    m_form->SutunlariUyarla();
}

bool TestIcerik::sekmeyiYukle(KalemListesi *ekran, QWidget *sayfa)
{
    QSignalSpy bitti(ekran, &KalemListesi::yuklemeBitti);
    // Making the current tab current again raises no change, so the screen's sekmeGosterildi is
    // called directly to start the load. The spy is set up before either path, so a load that
    // finishes quickly is not missed.
    if (m_form->sPageControl1()->currentWidget() == sayfa)
        ekran->sekmeGosterildi();
    else
        m_form->sekmeyeGec(sayfa);
    // False when the load has not finished within 30 seconds.
    return bitti.wait(30000);
}

bool TestIcerik::duyurulariYukle()
{
    QSignalSpy bitti(m_form->duyuruEkrani(), &Duyurular::yuklemeBitti);
    m_form->duyuruEkrani()->sTabSheetduyuruShow();
    return bitti.wait(30000);
}

bool TestIcerik::dosyalariYukle()
{
    QSignalSpy bitti(m_form->dosyalar(), &Dosyalar::yuklemeBitti);
    m_form->sekmeyeGec(m_form->tabdosyalar());
    return bitti.wait(30000);
}

void TestIcerik::ciftTikla(DataGrid *grid, int tabloSatiri)
{
    // The table row is focused first, then the centre of the current cell is clicked and
    // double-clicked, so the double click lands on the row just chosen.
    QVERIFY(grid->setFocusedRow(tabloSatiri));
    QTableView *view = grid->view();
    const QRect r = view->visualRect(view->currentIndex());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// ------------------------------------------------------------------ picture strings and tags

void TestIcerik::hexCoz_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QByteArray>("baytlar");
    QTest::addColumn<bool>("hata");
    QTest::newRow("pairs") << "0A1B" << QByteArray("\x0a\x1b", 2) << false;
    // An odd length takes the last digit as a byte on its own: "ABC" gives AB, then 0C.
    QTest::newRow("odd length") << "ABC" << QByteArray("\xab\x0c", 2) << false;
    QTest::newRow("lower case") << "ff0e" << QByteArray("\xff\x0e", 2) << false;
    QTest::newRow("empty") << "" << QByteArray() << false;
    // Any character that is not a hex digit, a blank included, makes HexCoz throw HexCozHatasi
    // instead of skipping it.
    QTest::newRow("no hex digit") << "0AZZ" << QByteArray() << true;
    QTest::newRow("blank inside") << "0A 1" << QByteArray() << true;
}

void TestIcerik::hexCoz()
{
    QFETCH(QString, metin);
    QFETCH(QByteArray, baytlar);
    QFETCH(bool, hata);
    if (hata) {
        QVERIFY_THROWS_EXCEPTION(HexCozHatasi, HexCoz(metin));
        return;
    }
    QCOMPARE(HexCoz(metin), baytlar);
}

void TestIcerik::aramaEtiketleri_data()
{
    QTest::addColumn<QString>("arama");
    QTest::addColumn<int>("istek");
    // Only the exact tags count: "#YENİ#" needs the dotted capital İ, and a leading blank or lower
    // case makes the text a plain stock search. Text that is empty or only blanks asks for
    // nothing.
    QTest::newRow("campaign tag") << "#KAMPANYA#" << int(AramaIstegi::Kampanya);
    QTest::newRow("new items tag") << "#YENİ#" << int(AramaIstegi::Yeniler);
    QTest::newRow("new items with a plain I") << "#YENI#" << int(AramaIstegi::StokArama);
    QTest::newRow("tag after a blank") << " #KAMPANYA#" << int(AramaIstegi::StokArama);
    QTest::newRow("lower case tag") << "#kampanya#" << int(AramaIstegi::StokArama);
    QTest::newRow("stock search") << "FREN BALATASI" << int(AramaIstegi::StokArama);
    QTest::newRow("blanks") << "   \t" << int(AramaIstegi::Hicbiri);
    QTest::newRow("empty") << "" << int(AramaIstegi::Hicbiri);
}

void TestIcerik::aramaEtiketleri()
{
    QFETCH(QString, arama);
    QFETCH(int, istek);
    QCOMPARE(int(aramaIstegi(arama)), istek);
}

// ------------------------------------------------------------------ new and campaign items

void TestIcerik::yeniStoklar()
{
    KalemListesi *ekran = m_form->yeniler();
    QVERIFY(sekmeyiYukle(ekran, m_form->syeniler()));
    const int yeni = int(
        *m_server->database().scalarInt("SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1"));
    QVERIFY(yeni > 0);
    QCOMPARE(m_form->yeniler()->tablo()->rowCount(), yeni);
    QCOMPARE(m_form->rozet(m_form->syeniler()), yeni);
    resimCek(m_form.get(), "yeni_stoklar");
    DataGrid *grid = ekran->grid();
    QCOMPARE(grid->objectName(), QStringLiteral("cxGridDBTableView5"));
    // On this screen the captions are swapped: LISTEFIYATI shows as "Fiyat" and FIYAT as "Liste
    // Fiyatı".
    QCOMPARE(grid->columnCaption(QStringLiteral("LISTEFIYATI")), QStringLiteral("Fiyat"));
    QCOMPARE(grid->columnCaption(QStringLiteral("FIYAT")), QStringLiteral("Liste Fiyatı"));
    QCOMPARE(grid->visibleFields(),
             QStringList({"BARKOD", "FINISHKOD", "ADI", "BIRIM", "MARKA", "MODEL", "ANAGRUP",
                          "OZELKOD", "LISTEFIYATI", "FIYAT", "INDIRIM", "NETFIYAT", "KDVDAHIL"}));
    // For the BAYI account, STOK_STOKNO and KALAN are not even offered in the column chooser.
    QVERIFY(!grid->isColumnOffered(QStringLiteral("STOK_STOKNO")));
    QVERIFY(!grid->isColumnOffered(QStringLiteral("KALAN")));
    // The footer under BARKOD shows the number of rows.
    QCOMPARE(grid->footerText(QStringLiteral("BARKOD")), QString::number(yeni));
    // Money format on the prices.
    LocalTable *t = m_form->yeniler()->tablo();
    const int fiyat = t->fieldIndex(QStringLiteral("FIYAT"));
    // The money format must read like the locale's two-decimal text with its non-breaking spaces
    // removed.
    QCOMPARE(t->displayText(0, fiyat), QLocale()
                                           .toString(t->asDouble(0, fiyat), 'f', 2)
                                           .replace(QStringLiteral("\u00a0"), QString()));

    // A second showing loads again; salespeople see the stock columns.
    oturumAc(QStringLiteral("SATICI1"));
    // The SATICI1 session is given CARINO 1 before the reload; the same grid then shows KALAN and
    // offers ALINANSIPARIS.
    m_form->sbilgi().SetCARINO(1);
    QVERIFY(sekmeyiYukle(ekran, m_form->syeniler()));
    QVERIFY(grid->isColumnVisible(QStringLiteral("KALAN")));
    QVERIFY(grid->isColumnOffered(QStringLiteral("ALINANSIPARIS")));
}

void TestIcerik::kampanyaliStoklar()
{
    KalemListesi *ekran = m_form->kampanyalilar();
    QVERIFY(sekmeyiYukle(ekran, m_form->skampanyali()));
    LocalTable *t = m_form->kampanyalilar()->tablo();
    QVERIFY(t->rowCount() > 0);
    QCOMPARE(m_form->rozet(m_form->skampanyali()), t->rowCount());
    resimCek(m_form.get(), "kampanyali");
    DataGrid *grid = ekran->grid();
    QCOMPARE(grid->columnCaption(QStringLiteral("FINISHKOD")), QStringLiteral("Stok Kod"));
    // ESKIFIYAT, Y, K and DURUM appear only in the campaign layout; ADI wraps its words and
    // ESKIFIYAT does not.
    QCOMPARE(
        grid->visibleFields(),
        QStringList({"BARKOD", "FINISHKOD", "ADI", "BIRIM", "MARKA", "MODEL", "ANAGRUP", "OZELKOD",
                     "ESKIFIYAT", "FIYAT", "Y", "K", "INDIRIM", "NETFIYAT", "KDVDAHIL", "DURUM"}));
    QCOMPARE(grid->columnCaption(QStringLiteral("ESKIFIYAT")), QStringLiteral("Eski Fiyat"));
    QCOMPARE(grid->columnCaption(QStringLiteral("FIYAT")), QStringLiteral("Yeni Fiyat"));
    for (const GridColumn &c : grid->columns()) {
        if (c.field == QLatin1String("ADI"))
            QVERIFY(c.wordWrap);
        if (c.field == QLatin1String("ESKIFIYAT"))
            QVERIFY(!c.wordWrap);
    }

    // A double click hands the row to the add from the campaign list.
    QList<QString> etiketler;
    // The dialog is never shown: the stub records the discount label and rejects, so nothing
    // reaches the basket.
    m_form->urunSecimi()->setDiyalogGosterici([&](Tstokayarinti &d) {
        etiketler << d.indirimoran()->text();
        return int(QDialog::Rejected);
    });
    const int stoknoSutunu = t->fieldIndex(QStringLiteral("STOK_STOKNO"));
    int satir = -1;
    // Looks for the first row whose item is not yet in account 1's basket. value_or(1) treats a
    // failed query as "in the basket" and skips that row. A double click on the row found must
    // open the dialog exactly once.
    for (int r = 0; r < t->rowCount() && satir < 0; ++r) {
        if (!m_server->database()
                 .scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1 AND STOKNO = " +
                            std::to_string(t->asInt(r, stoknoSutunu)))
                 .value_or(1))
            satir = r;
    }
    QVERIFY(satir >= 0);
    ciftTikla(grid, satir);
    QCOMPARE(etiketler.size(), 1);
}

void TestIcerik::sutunSigdirma_data()
{
    QTest::addColumn<int>("ekran");
    QTest::addColumn<bool>("agirlikla");
    // At 1152 pixels the columns are fitted to their content, and from 1153 pixels the weight rule
    // applies.
    QTest::newRow("1152 pixels: best fit") << 1152 << false;
    QTest::newRow("1153 pixels: weights") << 1153 << true;
}

void TestIcerik::sutunSigdirma()
{
    QFETCH(int, ekran);
    QFETCH(bool, agirlikla);
    KalemListesi *yeniler = m_form->yeniler();
    // The screen width is replaced by a fixed value, so the result does not depend on the
    // machine's screen.
    yeniler->ekranGenisligi = [ekran] { return ekran; };
    QVERIFY(sekmeyiYukle(yeniler, m_form->syeniler()));
    DataGrid *grid = yeniler->grid();
    // ADI is set to 77 first. After the fit, a width other than 77 shows that SutunlariSigdir did
    // resize the column.
    grid->setColumnWidth(QStringLiteral("ADI"), 77);
    grid->resize(1280, 500);
    // The minimum width keeps the layout from shrinking the grid before the fit, and QTRY_COMPARE
    // waits until the resize has taken effect.
    grid->setMinimumWidth(1280);
    QTRY_COMPARE(grid->width(), 1280);
    yeniler->SutunlariSigdir();
    if (agirlikla) {
        // 25 weights share 1280 - 30 pixels over what the whole columns leave.
        QVERIFY(agirliklaDagitilmis(*grid, 30));
        QVERIFY(grid->columnWidth(QStringLiteral("ADI")) <= 150);
    } else {
        QVERIFY(grid->columnWidth(QStringLiteral("ADI")) != 77);
        QVERIFY(grid->columnWidth(QStringLiteral("ADI")) != 150);
    }
}

void TestIcerik::sepettekiYeniKalem()
{
    // An item of the new list that is already in the basket opens the change of its line.
    Database &db = m_server->database();
    // Takes the lowest-numbered active new item that is not a campaign item and puts it in account
    // 1's basket, with quantity 2 and price 10, before the tab loads.
    Statement st = db.prepare("SELECT STOKNO FROM stok WHERE YENI = 1 AND KAMPANYALI = 0"
                              " AND AKTIF = 1 ORDER BY STOKNO LIMIT 1");
    QVERIFY(st.step());
    const int stokno = st.int32(0);
    st.reset();
    // Deleting first makes sure the insert cannot add a second line for the same item.
    db.exec("DELETE FROM sepet WHERE CARINO = 1 AND STOKNO = " + std::to_string(stokno));
    db.exec("INSERT INTO sepet (CARINO, STOKNO, MIKTAR, BIRIMFIYAT, TARIH) VALUES (1, " +
            std::to_string(stokno) + ", 2, 10, '2026-03-15T10:00:00')");
    QVERIFY(sekmeyiYukle(m_form->yeniler(), m_form->syeniler()));
    LocalTable *t = m_form->yeniler()->tablo();
    int satir = -1;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->asInt(r, t->fieldIndex(QStringLiteral("STOK_STOKNO"))) == stokno)
            satir = r;
    QVERIFY(satir >= 0);
    QList<QString> etiketler;
    m_form->urunSecimi()->setDiyalogGosterici([&](Tstokayarinti &d) {
        etiketler << d.indirimoran()->text();
        return int(QDialog::Rejected);
    });
    ciftTikla(m_form->yeniler()->grid(), satir);
    // The change dialog of a basket line says only "İndirim:".
    QCOMPARE(etiketler, QList<QString>{QStringLiteral("İndirim:")});
    // Removes the basket line again, so later tests count the basket as it was.
    db.exec("DELETE FROM sepet WHERE CARINO = 1 AND STOKNO = " + std::to_string(stokno));
}

// ------------------------------------------------------------------ announcements

void TestIcerik::duyurular()
{
    m_form->sekmeyeGec(m_form->sTabSheetduyuru());
    QVERIFY(duyurulariYukle());
    resimCek(m_form.get(), "duyurular");
    LocalTable *t = m_form->duyuruEkrani()->duyurular();
    // The published announcements: five rows, the first with a 600x400 picture and the campaign
    // tag as its search text. The grid shows only the picture column, with row height and column
    // width five pixels over the picture's size.
    QCOMPARE(t->rowCount(), 5);
    const QImage resim = QImage::fromData(t->asBytes(0, t->fieldIndex(QStringLiteral("RESIM"))));
    QCOMPARE(resim.size(), QSize(600, 400));
    QCOMPARE(t->asString(0, t->fieldIndex(QStringLiteral("ARAMA"))), QStringLiteral("#KAMPANYA#"));
    DataGrid *grid = m_form->duyuruEkrani()->grid();
    QCOMPARE(grid->rowHeight(), 405);
    QCOMPARE(grid->visibleFields(), QStringList{QStringLiteral("RESIM")});
    QCOMPARE(grid->columnWidth(QStringLiteral("RESIM")), 605);
    // The badge of the tab is the start-up's, not the load's.
    QCOMPARE(m_form->rozet(m_form->sTabSheetduyuru()), -1);
}

void TestIcerik::duyuruCiftTiklama_data()
{
    QTest::addColumn<QString>("arama");
    QTest::addColumn<QString>("sekme");
    QTest::addColumn<QString>("aranan");
    QTest::addColumn<QString>("kullanici");
    QTest::newRow("campaign tag") << "#KAMPANYA#"
                                  << "skampanyali"
                                  << ""
                                  << "BAYI";
    // Kind 4 has no campaign tab: the tag leads nowhere and nothing is asked for.
    QTest::newRow("campaign tag, kind 4") << "#KAMPANYA#"
                                          << "sTabSheetduyuru"
                                          << ""
                                          << "BAYI4";
    QTest::newRow("new items tag") << "#YENİ#"
                                   << "syeniler"
                                   << ""
                                   << "BAYI";
    QTest::newRow("plain I is a search") << "#YENI#"
                                         << "sstoklistesi"
                                         << "#YENI#"
                                         << "BAYI";
    QTest::newRow("blank before the tag") << " #KAMPANYA#"
                                          << "sstoklistesi"
                                          << " #KAMPANYA#"
                                          << "BAYI";
    // Blank text leaves the announcement tab current and starts no search.
    QTest::newRow("blanks do nothing") << "   "
                                       << "sTabSheetduyuru"
                                       << ""
                                       << "BAYI";
    QTest::newRow("no picture, a search") << "FREN"
                                          << "sstoklistesi"
                                          << "FREN"
                                          << "BAYI";
}

void TestIcerik::duyuruCiftTiklama()
{
    QFETCH(QString, arama);
    QFETCH(QString, sekme);
    QFETCH(QString, aranan);
    QFETCH(QString, kullanici);
    // init has already signed in BAYI, so only other users are signed in here.
    if (kullanici != QLatin1String("BAYI"))
        oturumAc(kullanici);
    {
        std::lock_guard lock(m_sunucu.mutex);
        // The second screen has no picture: its search text still works.
        m_sunucu.ekranlar = {{jpegHex(Qt::red).toStdString(), QStringLiteral("X")},
                             {std::string(), arama}};
    }
    m_form->sekmeyeGec(m_form->sTabSheetduyuru());
    QVERIFY(duyurulariYukle());
    LocalTable *t = m_form->duyuruEkrani()->duyurular();
    QCOMPARE(t->rowCount(), 2);
    // An empty picture string gives a null RESIM in that row instead of a failed load.
    QVERIFY(t->isNull(1, t->fieldIndex(QStringLiteral("RESIM"))));
    QSignalSpy kampanya(m_form->kampanyalilar(), &KalemListesi::yuklemeBitti);
    QSignalSpy arama_(m_form->stokAramasi(), &StokAramasi::aramaBitti);
    // Row 1 is the second screen, the one carrying the case's search text.
    ciftTikla(m_form->duyuruEkrani()->grid(), 1);
    QCOMPARE(m_form->sPageControl1()->currentWidget()->objectName(), sekme);
    if (sekme == QLatin1String("skampanyali"))
        QVERIFY(kampanya.wait(30000)); // the tab loads its list
    if (kullanici == QLatin1String("BAYI4")) {
        // For BAYI4 the campaign list never loads, not even when sekmeGosterildi is called
        // directly, so its table stays empty.
        QVERIFY(!m_form->kampanyalilar()->yukleniyor());
        m_form->kampanyalilar()->sekmeGosterildi(); // not even when asked directly
        QVERIFY(!m_form->kampanyalilar()->yukleniyor());
        QCOMPARE(m_form->kampanyalilar()->tablo()->rowCount(), 0);
    }
    if (!aranan.isEmpty()) {
        QVERIFY(arama_.wait(30000));
        QCOMPARE(m_form->araedit()->text(), aranan);
    }
}

void TestIcerik::bozukResimDizisi()
{
    {
        std::lock_guard lock(m_sunucu.mutex);
        // The middle string has characters that are not hex digits, so HexCoz throws on the second
        // screen.
        m_sunucu.ekranlar = {{jpegHex(Qt::red).toStdString(), QStringLiteral("A")},
                             {"0AXY", QStringLiteral("B")},
                             {jpegHex(Qt::blue).toStdString(), QStringLiteral("C")}};
    }
    QVERIFY(duyurulariYukle());
    // The load stops at the bad string: the rows before it stay, with an error message.
    QCOMPARE(m_form->duyuruEkrani()->duyurular()->rowCount(), 1);
    QCOMPARE(m_fake->messages.size(), 1);
    QCOMPARE(m_fake->messages.first().kind, MessageKind::Error);
    // After the failure the grid is enabled again.
    QVERIFY(m_form->duyuruEkrani()->grid()->isEnabled());
}

void TestIcerik::sunucuYokkenSekme()
{
    QVERIFY(sekmeyiYukle(m_form->yeniler(), m_form->syeniler()));
    const int once = m_form->yeniler()->tablo()->rowCount();
    QVERIFY(once > 0);
    // Port 1 points the connection at a port where no server answers, so the next load fails.
    // Leaving the tab first makes the return to it a real change that starts the load.
    m_form->bagc().setParam(QStringLiteral("Port"), QStringLiteral("1"));
    m_form->sekmeyeGec(m_form->sstoklistesi());
    QVERIFY(sekmeyiYukle(m_form->yeniler(), m_form->syeniler()));
    QCOMPARE(m_fake->messageTexts(), QStringList{kBaglantiMesaji});
    // The rows of the earlier load stay, the busy mark is cleared, and the only message is the
    // connection one.
    QCOMPARE(m_form->yeniler()->tablo()->rowCount(), once);
    QVERIFY(m_form->yeniler()->grid()->isEnabled());
    QVERIFY(!m_form->kabuk().mesgul(Mesgul::Yeniler));
}

// ------------------------------------------------------------------ start-up notices

void TestIcerik::baslangicGorevi()
{
    int reklamlar = 0;
    // Stands in for showing the advert dialog: it counts each call, waits for the page if it is
    // still loading, and rejects.
    m_form->baslangicBildirimleri()->reklamGoster = [&](Tacilisreklam &w) {
        ++reklamlar;
        QSignalSpy yuklendi(&w, &Tacilisreklam::sayfaYuklendi);
        if (w.yukleniyor())
            yuklendi.wait(30000);
        return int(QDialog::Rejected);
    };
    QSignalSpy bitti(m_form.get(), &TForm1::baslangicGoreviBitti);
    m_form->BaslangicGoreviniBaslat();
    // The whole start-up task gets 60 seconds, twice the wait allowed for a single load.
    QVERIFY(bitti.wait(60000));
    QCOMPARE(m_form->kayanyazi()->itemCount(), 1);
    QVERIFY(m_form->kayanyazi()->isActive());
    QVERIFY(m_form->RxGIFAnimator1()->movie());
    QCOMPARE(m_form->_acilisadet, 5);
    QCOMPARE(m_form->rozet(m_form->sTabSheetduyuru()), 5);
    // The server's rates, 18.65 and 19.9, go into the session, and the label writes them with the
    // Turkish decimal comma and its fixed blanks.
    QCOMPARE(m_form->oturum()._USDKUR, 18.65);
    QCOMPARE(m_form->oturum()._EURKUR, 19.9);
    QCOMPARE(m_form->kurlar()->text(),
             QStringLiteral("           Kurlar: $: 18,65          €: 19,9   "));
    const int sepet = int(*m_server->database().scalarInt(
        "SELECT COUNT(*) FROM sepet WHERE CARINO = " + std::to_string(m_form->sbilgi().CARINO())));
    // The basket badge equals the number of basket lines of the signed-in account.
    QCOMPARE(m_form->rozet(m_form->ssepet()), sepet);
    QVERIFY(m_form->rozet(m_form->syeniler()) > 0);
    QVERIFY(m_fake->messages.isEmpty());
    // The advert shows only after the task has ended, so QTRY waits for it.
    QTRY_COMPARE(reklamlar, 1);
    // The pause lets the window paint before the picture is taken.
    QTest::qWait(300);
    resimCek(m_form.get(), "ana_pencere");
}

void TestIcerik::kurYazisi()
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // Each rate is written with the given locale and without a fixed number of decimals: 1234.5
    // gets no grouping separator and 20 shows no fraction.
    QCOMPARE(BaslangicBildirimleri::kurYazisi(18.65, 19.9, tr),
             QStringLiteral("           Kurlar: $: 18,65          €: 19,9   "));
    QCOMPARE(BaslangicBildirimleri::kurYazisi(1234.5, 20, tr),
             QStringLiteral("           Kurlar: $: 1234,5          €: 20   "));
    QCOMPARE(BaslangicBildirimleri::kurYazisi(18.65, 19.9, QLocale::c()),
             QStringLiteral("           Kurlar: $: 18.65          €: 19.9   "));
}

void TestIcerik::rozetYuvarlama_data()
{
    QTest::addColumn<double>("bakiye");
    QTest::addColumn<int>("rozet");
    // Halves go to the even neighbour (2.5 gives 2 and 3.5 gives 4), while 2.6 rounds to 3.
    QTest::newRow("2.5 to 2") << 2.5 << 2;
    QTest::newRow("3.5 to 4") << 3.5 << 4;
    QTest::newRow("2.6 to 3") << 2.6 << 3;
}

void TestIcerik::rozetYuvarlama()
{
    QFETCH(double, bakiye);
    QFETCH(int, rozet);
    {
        std::lock_guard lock(m_sunucu.mutex);
        m_sunucu.bakiye = bakiye;
    }
    // BalonlarAl reads the two-row table from the replaced BalonGetir: the second row's first
    // three values, 11 to 13, badge the basket, new and campaign tabs, and its Double badges the
    // balances tab.
    m_form->baslangicBildirimleri()->BalonlarAl();
    // Two rows: the last wins; its fourth column has no badge.
    QCOMPARE(m_form->rozet(m_form->sTabbakiyeler()), rozet);
    QCOMPARE(m_form->rozet(m_form->ssepet()), 11);
    QCOMPARE(m_form->rozet(m_form->syeniler()), 12);
    QCOMPARE(m_form->rozet(m_form->skampanyali()), 13);
}

void TestIcerik::bosKayanYazi()
{
    // A news line made only of blanks clears the old item but leaves the marquee running; a real
    // line is kept as given, markup included.
    appserver::setNewsLine(m_server->database(), QStringLiteral("   "));
    m_form->kayanyazi()->addTextItem(QStringLiteral("eski"));
    m_form->baslangicBildirimleri()->KayanYaziAl();
    QCOMPARE(m_form->kayanyazi()->itemCount(), 0);
    QVERIFY(m_form->kayanyazi()->isActive());
    appserver::setNewsLine(m_server->database(), QStringLiteral("<b>Merhaba</b>"));
    m_form->baslangicBildirimleri()->KayanYaziAl();
    QCOMPARE(m_form->kayanyazi()->itemText(0), QStringLiteral("<b>Merhaba</b>"));
}

void TestIcerik::baglanamayanYukleyiciler()
{
    // Port 1 makes every start-up call fail, each with its own message.
    m_form->bagc().setParam(QStringLiteral("Port"), QStringLiteral("1"));
    int reklamlar = 0;
    m_form->baslangicBildirimleri()->reklamGoster = [&](Tacilisreklam &) {
        ++reklamlar;
        return int(QDialog::Rejected);
    };
    QSignalSpy bitti(m_form.get(), &TForm1::baslangicGoreviBitti);
    m_form->BaslangicGoreviniBaslat();
    QVERIFY(bitti.wait(60000));
    // One message per loader; the rates stay, no advert.
    QCOMPARE(m_fake->messageTexts(), QStringList(4, kBaglantiMesaji));
    QCOMPARE(m_form->kurlar()->text(), QStringLiteral("Kurlar"));
    QCOMPARE(m_form->oturum()._USDKUR, 1.0);
    QCOMPARE(m_form->_acilisadet, 0);
    // The short pause gives a queued advert the chance to show before the count is checked.
    QTest::qWait(50);
    QCOMPARE(reklamlar, 0);
}

void TestIcerik::kurlaFiyat()
{
    // A cost-priced account adding a dollar item: the dialog, the list and the stored line agree
    // once the start-up has taken the rates.
    oturumAc(QStringLiteral("BDMBAYI"));
    const int carino = m_form->sbilgi().CARINO();
    Database &db = m_server->database();
    // The first active USD item that is not a campaign item, has a positive cost and is not yet in
    // this account's basket, so the add below creates a new line.
    Statement st = db.prepare(
        "SELECT STOKNO, BARKOD FROM stok s WHERE AKTIF = 1 AND KUR = 'USD' AND KAMPANYALI = 0"
        " AND MALIYET > 0 AND NOT EXISTS (SELECT 1 FROM sepet b WHERE b.CARINO = ? AND"
        " b.STOKNO = s.STOKNO) ORDER BY STOKNO LIMIT 1");
    st.bind(1, carino);
    QVERIFY(st.step());
    const int stokno = st.int32(0);
    const QString barkod = st.qstring(1);
    st.reset();
    // AcilisReklamAdetAl is enough to take the rates into the session, as the 18.65 check shows.
    m_form->baslangicBildirimleri()->AcilisReklamAdetAl();
    QCOMPARE(m_form->oturum()._USDKUR, 18.65);

    QSignalSpy arandi(m_form->stokAramasi(), &StokAramasi::aramaBitti);
    m_form->araeditAra(barkod);
    QVERIFY(arandi.wait(30000));
    LocalTable *stok = m_form->stokAramasi()->stok();
    QCOMPARE(stok->rowCount(), 1);
    const double liste = stok->asDouble(0, stok->fieldIndex(QStringLiteral("NETFIYAT")));
    double diyalogda = 0;
    // Shows the dialog, reads its unit price and presses Return in the quantity field, which
    // accepts the dialog so the line is stored.
    m_form->urunSecimi()->setDiyalogGosterici([&](Tstokayarinti &d) {
        d.show();
        diyalogda = d.birimfiyat()->value();
        QTest::keyClick(d.adet()->findChild<QLineEdit *>(), Qt::Key_Return);
        return d.result();
    });
    ciftTikla(m_form->stokAramasi()->grid(), 0);
    QCOMPARE(diyalogda, liste);
    Statement satir = db.prepare("SELECT BIRIMFIYAT FROM sepet WHERE CARINO = ? AND STOKNO = ?");
    satir.bind(1, carino).bind(2, stokno);
    QVERIFY(satir.step());
    // The stored price must equal the list's NETFIYAT exactly; the line is then deleted, leaving
    // the basket as it was.
    QCOMPARE(satir.real(0), liste);
    satir.reset();
    db.exec("DELETE FROM sepet WHERE CARINO = " + std::to_string(carino) +
            " AND STOKNO = " + std::to_string(stokno));
}

// ------------------------------------------------------------------ the advert window

void TestIcerik::reklamPenceresi()
{
    std::unique_ptr<Tacilisreklam> w =
        Tacilisreklam::Ac(m_form.get(), m_form->sbilgi(), m_form->bagc());
    // The window opens at 606x480. bekle returns at once when no page is loading and otherwise
    // waits for the page.
    QCOMPARE(w->size(), QSize(606, 480));
    auto bekle = [&w] {
        if (!w->yukleniyor())
            return true;
        QSignalSpy yuklendi(w.get(), &Tacilisreklam::sayfaYuklendi);
        return yuklendi.wait(30000);
    };
    QVERIFY(bekle());
    QCOMPARE(w->adet, 5);
    QCOMPARE(w->Label2()->text(), QStringLiteral("1 / 5"));
    QCOMPARE(w->Label1()->text(), QStringLiteral("Kasım Ayı Kampanyalı Ürünlerimiz"));
    QCOMPARE(w->arama, QStringLiteral("#KAMPANYA#"));
    QVERIFY(!w->cxImage1()->pixmap().isNull());
    resimCek(w.get(), "acilis_reklami");

    // Previous on the first does nothing; the arrow keys move; no wrap at the end.
    w->show();
    // Left on the first advert loads nothing and leaves sirasi at 1.
    QTest::keyClick(w.get(), Qt::Key_Left);
    QVERIFY(!w->yukleniyor());
    QCOMPARE(w->sirasi, 1);
    QStringList gorulen;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(w->Button2(), Qt::Key_Right); // the window sees the key first
        QVERIFY(bekle());
        gorulen << w->Label2()->text();
    }
    // The fifth Right stays on "5 / 5": there is no wrap back to the first advert.
    QCOMPARE(gorulen, QStringList({"2 / 5", "3 / 5", "4 / 5", "5 / 5", "5 / 5"}));
    QCOMPARE(w->arama, QString()); // the last advert has no search text
    // Button1 steps back one, to sirasi 4, and leaves the window open.
    w->Button1()->click();
    QVERIFY(bekle());
    QCOMPARE(w->sirasi, 4);
    QCOMPARE(w->isVisible(), true);

    // A click on a picture without a search text closes with Cancel.
    w->Button2()->click();
    QVERIFY(bekle());
    // Button2 has brought back the fifth advert, whose search text is empty, so the click rejects
    // and hides the window.
    QTest::mouseClick(w->cxImage1(), Qt::LeftButton);
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(!w->isVisible());
}

void TestIcerik::bozukReklamResmi()
{
    // The second advert's picture cannot be decoded: the first stays on screen, counter included.
    Database &db = m_server->database();
    // The second active advert in display order. Its picture is kept so it can be written back at
    // the end.
    Statement sec = db.prepare("SELECT SIRANO, RESIM FROM acilis_ekran WHERE AKTIF = 1"
                               " ORDER BY SIRA, SIRANO LIMIT 1 OFFSET 1");
    QVERIFY(sec.step());
    const qint64 sirano = sec.int64(0);
    const std::string asil(sec.blob(1));
    sec.reset();
    auto resimYaz = [&](std::string_view baytlar) {
        Statement st = db.prepare("UPDATE acilis_ekran SET RESIM = ? WHERE SIRANO = ?");
        st.bindBlob(1, baytlar).bind(2, sirano);
        st.run();
    };
    // Text bytes replace the picture, so decoding fails when the window moves to this advert.
    resimYaz("bu bir resim degil");
    std::unique_ptr<Tacilisreklam> w =
        Tacilisreklam::Ac(m_form.get(), m_form->sbilgi(), m_form->bagc());
    auto bekle = [&w] {
        if (!w->yukleniyor())
            return true;
        QSignalSpy yuklendi(w.get(), &Tacilisreklam::sayfaYuklendi);
        return yuklendi.wait(30000);
    };
    QVERIFY(bekle());
    const QString baslik = w->Label1()->text();
    const qint64 resim = w->cxImage1()->pixmap().cacheKey();
    QSignalSpy yuklendi(w.get(), &Tacilisreklam::sayfaYuklendi);
    w->Button2()->click();
    QVERIFY(yuklendi.wait(30000));
    // sayfaYuklendi carries false for the failed page. Title, picture, counter, position and
    // search text all stay those of the first advert.
    QCOMPARE(yuklendi.first().first().toBool(), false);
    QCOMPARE(w->Label1()->text(), baslik);
    QCOMPARE(w->cxImage1()->pixmap().cacheKey(), resim);
    QCOMPARE(w->sirasi, 1);
    QCOMPARE(w->Label2()->text(), QStringLiteral("1 / 5"));
    QCOMPARE(w->arama, QStringLiteral("#KAMPANYA#"));
    // The real picture is put back for the tests that follow.
    resimYaz(asil);
}

void TestIcerik::reklamSecimi_data()
{
    QTest::addColumn<int>("tus");
    QTest::addColumn<int>("sonuc");
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("a letter") << int(Qt::Key_A) << int(QDialog::Rejected);
    // A tus of 0 means a mouse click on the picture instead of a key.
    QTest::newRow("click on the picture") << 0 << int(QDialog::Accepted);
}

void TestIcerik::reklamSecimi()
{
    QFETCH(int, tus);
    QFETCH(int, sonuc);
    int sonucu = -1;
    // Setting the advert count directly gives AcilisReklamGoster something to show without running
    // the start-up task.
    m_form->_acilisadet = 5;
    m_form->baslangicBildirimleri()->reklamGoster = [&](Tacilisreklam &w) {
        w.show();
        if (w.yukleniyor()) {
            QSignalSpy yuklendi(&w, &Tacilisreklam::sayfaYuklendi);
            yuklendi.wait(30000);
        }
        if (tus)
            QTest::keyClick(&w, Qt::Key(tus));
        else
            QTest::mouseClick(w.cxImage1(), Qt::LeftButton);
        sonucu = w.result();
        return w.result();
    };
    QSignalSpy kampanya(m_form->kampanyalilar(), &KalemListesi::yuklemeBitti);
    m_form->baslangicBildirimleri()->AcilisReklamGoster();
    QCOMPARE(sonucu, sonuc);
    // The first advert's "#KAMPANYA#" opens the campaign tab, which loads its list.
    if (sonuc == QDialog::Accepted) {
        QCOMPARE(m_form->sPageControl1()->currentWidget(), m_form->skampanyali());
        QVERIFY(kampanya.wait(30000));
    } else {
        // On any rejection, the stock list stays the current tab.
        QCOMPARE(m_form->sPageControl1()->currentWidget(), m_form->sstoklistesi());
    }
}

// ------------------------------------------------------------------ documents

void TestIcerik::dosyaTurleri_data()
{
    QTest::addColumn<QString>("yol");
    QTest::addColumn<int>("tur");
    // The extension is compared without regard to case, and only the part after the last dot
    // counts. pdf gives 4, xls and xlsx 6, jpg 2, docx 3, pptx 5 and mdb 1; anything else, jpeg
    // included, gives 0.
    QTest::newRow("pdf lower case") << "\\\\SUNUCU\\belge.pdf" << 4;
    QTest::newRow("Xlsx") << "liste.Xlsx" << 6;
    QTest::newRow("xls") << "liste.XLS" << 6;
    QTest::newRow("jpg") << "a.b.jpg" << 2;
    QTest::newRow("jpeg is other") << "foto.jpeg" << 0;
    QTest::newRow("docx") << "form.docx" << 3;
    QTest::newRow("pptx") << "sunum.pptx" << 5;
    QTest::newRow("mdb") << "veri.mdb" << 1;
    QTest::newRow("no extension") << "BENIOKU" << 0;
}

void TestIcerik::dosyaTurleri()
{
    QFETCH(QString, yol);
    QFETCH(int, tur);
    QCOMPARE(DosyaTuruAl(yol), tur);
}

void TestIcerik::dosyaListesiBirKez()
{
    // A failed first load leaves the list not loaded; the next showing loads again.
    m_form->bagc().setParam(QStringLiteral("Port"), QStringLiteral("1"));
    QVERIFY(dosyalariYukle());
    QCOMPARE(m_fake->messageTexts(), QStringList{kBaglantiMesaji});
    QVERIFY(!m_form->dosyalar()->yuklendi());
    // With the port restored and the tab left and shown again, the list loads. The failed call
    // never reached the server, so the counter shows only this one.
    m_form->bagc().setParam(QStringLiteral("Port"), QString::number(m_server->port()));
    m_form->sekmeyeGec(m_form->sstoklistesi());
    QVERIFY(dosyalariYukle());
    QCOMPARE(m_sunucu.dosyaListesi.load(), 1);
    LocalTable *t = m_form->dosyalar()->dosyatable();
    // Five published documents; the first is a PDF and starts with no progress.
    QCOMPARE(t->rowCount(), 5);
    QCOMPARE(m_form->rozet(m_form->tabdosyalar()), 5);
    QCOMPARE(t->asInt(0, t->fieldIndex(QStringLiteral("TUR"))), 4); // a PDF
    QCOMPARE(t->asInt(0, t->fieldIndex(QStringLiteral("ILERI"))), 0);
    DataGrid *grid = m_form->dosyalar()->grid();
    QCOMPARE(grid->visibleFields(), QStringList({"TUR", "ACIKLAMA", "INDIR", "ILERI"}));
    QCOMPARE(grid->columnCaption(QStringLiteral("INDIR")), QStringLiteral("İndir"));
    QCOMPARE(grid->rowHeight(), 58);

    // Shown again: no call.
    m_form->sekmeyeGec(m_form->sstoklistesi());
    m_form->sekmeyeGec(m_form->tabdosyalar());
    // The pause gives a load that should not start enough time to reach the server before the
    // count is checked.
    QTest::qWait(100);
    QCOMPARE(m_sunucu.dosyaListesi.load(), 1);
}

void TestIcerik::indirme_data()
{
    QTest::addColumn<int>("bayt");
    QTest::addColumn<qint64>("boyut");
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QList<int>>("ilerleme");
    QTest::addColumn<QString>("kaydedilen");
    // 100 only once the file is saved; a download that saved nothing goes back to 0.
    QTest::newRow("2500 bytes") << 2500 << qint64(2500) << "liste.pdf"
                                << QList<int>{0, 40, 81, 99, 100} << "liste.pdf";
    // An announced size of 0 shows only 0 progress and saves nothing.
    QTest::newRow("size 0") << 0 << qint64(0) << "bos.pdf" << QList<int>{0} << "";
    // Announcing 3000 bytes but sending 1000 stops the progress at 33, then drops it back to 0,
    // and no file is kept.
    QTest::newRow("fewer bytes than announced")
        << 1000 << qint64(3000) << "kisa.pdf" << QList<int>{0, 33, 0} << "";
    // Folder parts are dropped and each forbidden character becomes '_', so the file lands
    // directly on the desktop under the cleaned name.
    QTest::newRow("folders and forbidden characters")
        << 10 << qint64(10) << "..\\..\\Windows/a<b>:c?.txt" << QList<int>{0, 99, 100}
        << "a_b__c_.txt";
}

void TestIcerik::indirme()
{
    QFETCH(int, bayt);
    QFETCH(qint64, boyut);
    QFETCH(QString, adi);
    QFETCH(QList<int>, ilerleme);
    QFETCH(QString, kaydedilen);
    QVERIFY(dosyalariYukle());
    const QString masaustu = m_fake->knownFolder(KnownFolder::Desktop);
    QVERIFY(QDir().mkpath(masaustu));
    // A file of the same name is replaced without asking.
    if (!kaydedilen.isEmpty()) {
        QFile eski(masaustu + u'/' + kaydedilen);
        QVERIFY(eski.open(QIODevice::WriteOnly));
        eski.write("eski");
    }
    // The body is bayt copies of 'k' and is compared byte for byte with the saved file.
    const std::string bytes(size_t(bayt), 'k');
    {
        std::lock_guard lock(m_sunucu.mutex);
        m_sunucu.belge = std::make_tuple(bytes, boyut, adi.toStdString());
    }
    Dosyalar *d = m_form->dosyalar();
    LocalTable *t = m_form->dosyalar()->dosyatable();
    const int ileri = t->fieldIndex(QStringLiteral("ILERI"));
    QList<int> gorulen;
    // Records row 1's ILERI progress each time that row changes.
    connect(t, &LocalTable::rowChanged, this, [&](int row) {
        if (row == 1)
            gorulen << int(t->asInt(1, ileri));
    });
    // The fake answers Yes to the download question.
    m_fake->answers = {MessageButton::Yes};
    QSignalSpy bitti(d, &Dosyalar::indirmeBitti);
    d->indirTiklandi(1);
    // The download completes within indirTiklandi: by the time it returns, indirmeBitti has fired
    // once and the busy flag is down.
    QCOMPARE(bitti.size(), 1);
    QVERIFY(!d->_indirmeyapiliyormu);
    // The question, and where a saved document went.
    QCOMPARE(m_fake->messages.size(), kaydedilen.isEmpty() ? 1 : 2);
    QVERIFY(m_fake->messages.first().text.startsWith(QStringLiteral("Belge: ")));
    QVERIFY(m_fake->messages.first().text.endsWith(QStringLiteral("\nİndirmek İstiyor musunuz ?")));
    QCOMPARE(gorulen, ilerleme);
    // indirmeBitti carries the saved path, which is empty when nothing was saved.
    const QString yol = bitti.first().first().toString();
    if (kaydedilen.isEmpty()) {
        QVERIFY(yol.isEmpty());
        QVERIFY(!m_fake->sounds.contains(MessageKind::Information));
        QVERIFY(m_fake->openedUrls.isEmpty());
        return;
    }
    QCOMPARE(yol, masaustu + u'/' + kaydedilen);
    QCOMPARE(m_fake->messages.last().text,
             QStringLiteral("Belge kaydedildi:\r\n") + QDir::toNativeSeparators(yol));
    QCOMPARE(m_fake->messages.last().kind, MessageKind::Information);
    QFile f(yol);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray::fromStdString(bytes));
    // Nothing else on the desktop: no temporary file left behind.
    QCOMPARE(QDir(masaustu).entryList(QDir::Files), QStringList{kaydedilen});
    QCOMPARE(m_fake->sounds.count(MessageKind::Information), 1); // besides the question's
    QCOMPARE(m_fake->sounds.last(), MessageKind::Information);
    QCOMPARE(m_fake->openedUrls, QList<QUrl>{QUrl::fromLocalFile(yol)});
}

void TestIcerik::indirmeKlasoru_data()
{
    QTest::addColumn<QString>("masaustu"); // relative to a temporary folder; "-" none
    QTest::addColumn<QString>("indirilenler");
    QTest::addColumn<QString>("beklenen"); // the folder the document lands in; empty: none
    // The desktop as the system names it, created when it is missing.
    QTest::newRow("missing desktop is created") << "ev/Masaüstü"
                                                << "ev/İndirilenler"
                                                << "ev/Masaüstü";
    // A desktop that cannot be made (a file stands in the way): the downloads folder.
    QTest::newRow("desktop impossible") << "dosya/Masaüstü"
                                        << "ev/İndirilenler"
                                        << "ev/İndirilenler";
    QTest::newRow("no desktop named") << "-"
                                      << "ev/İndirilenler"
                                      << "ev/İndirilenler";
    QTest::newRow("neither") << "dosya/Masaüstü"
                             << "dosya/İndirilenler"
                             << "";
}

void TestIcerik::indirmeKlasoru()
{
    QFETCH(QString, masaustu);
    QFETCH(QString, indirilenler);
    QFETCH(QString, beklenen);
    // A plain file named "dosya" sits in the temporary folder, so no folder below that name can be
    // created.
    QTemporaryDir kok;
    QFile engel(kok.filePath(QStringLiteral("dosya")));
    QVERIFY(engel.open(QIODevice::WriteOnly));
    engel.close();
    // "-" gives an empty desktop path, as when the system names no desktop.
    m_fake->knownFolders[KnownFolder::Desktop] =
        masaustu == QLatin1String("-") ? QString() : kok.filePath(masaustu);
    m_fake->knownFolders[KnownFolder::Downloads] = kok.filePath(indirilenler);
    QVERIFY(dosyalariYukle());
    {
        std::lock_guard lock(m_sunucu.mutex);
        m_sunucu.belge =
            std::make_tuple(std::string(2000, 'b'), qint64(2000), std::string("fiyat.pdf"));
    }
    Dosyalar *d = m_form->dosyalar();
    LocalTable *t = m_form->dosyalar()->dosyatable();
    m_fake->answers = {MessageButton::Yes};
    QSignalSpy bitti(d, &Dosyalar::indirmeBitti);
    d->indirTiklandi(1);
    QCOMPARE(bitti.size(), 1);
    const QString yol = bitti.first().first().toString();
    const int ileri = t->fieldIndex(QStringLiteral("ILERI"));
    if (beklenen.isEmpty()) {
        QVERIFY(yol.isEmpty());
        // Two messages: the download question and the error.
        QCOMPARE(m_fake->messages.size(), 2);
        QCOMPARE(m_fake->messages.last().kind, MessageKind::Error);
        // A failed download never shows as done.
        QCOMPARE(t->asInt(1, ileri), 0);
        QVERIFY(m_fake->openedUrls.isEmpty());
        return;
    }
    QCOMPARE(yol, kok.filePath(beklenen) + QStringLiteral("/fiyat.pdf"));
    QVERIFY(QFile::exists(yol));
    QCOMPARE(t->asInt(1, ileri), 100);
    QCOMPARE(m_fake->messages.last().text,
             QStringLiteral("Belge kaydedildi:\r\n") + QDir::toNativeSeparators(yol));
    QCOMPARE(m_fake->openedUrls, QList<QUrl>{QUrl::fromLocalFile(yol)});
}

void TestIcerik::acacakProgramYok()
{
    // The system has no program for the saved document: the user is told, naming the file.
    QVERIFY(dosyalariYukle());
    {
        std::lock_guard lock(m_sunucu.mutex);
        m_sunucu.belge =
            std::make_tuple(std::string(10, 'c'), qint64(10), std::string("katalog.pdf"));
    }
    // Makes the fake report that no program could open the file; the saved path is still returned.
    m_fake->openUrlResult = false;
    m_fake->answers = {MessageButton::Yes};
    QSignalSpy bitti(m_form->dosyalar(), &Dosyalar::indirmeBitti);
    m_form->dosyalar()->indirTiklandi(1);
    QCOMPARE(bitti.size(), 1);
    const QString yol = bitti.first().first().toString();
    QVERIFY(!yol.isEmpty());
    // Three messages: the question, where the document was saved, and the warning.
    QCOMPARE(m_fake->messages.size(), 3);
    QCOMPARE(m_fake->messages.last().text,
             QStringLiteral("Bu dosyayı açacak bir program bulunamadı.\r\nDosya: ") +
                 QDir::toNativeSeparators(yol));
    QCOMPARE(m_fake->messages.last().kind, MessageKind::Warning);
}

void TestIcerik::ikinciIndirmeEngellenir()
{
    QVERIFY(dosyalariYukle());
    QVERIFY(QDir().mkpath(m_fake->knownFolder(KnownFolder::Desktop)));
    {
        std::lock_guard lock(m_sunucu.mutex);
        m_sunucu.belge =
            std::make_tuple(std::string(300000, 'x'), qint64(300000), std::string("buyuk.pdf"));
    }
    Dosyalar *d = m_form->dosyalar();
    // Two Yes answers: one for the first download and one for the later download of row 2.
    m_fake->answers = {MessageButton::Yes, MessageButton::Yes};
    bool denendi = false;
    bool indiriyordu = false;
    // While the first download runs, "İndir" of another row does nothing.
    bool cekildi = false;
    LocalTable *t = m_form->dosyalar()->dosyatable();
    // Takes a picture once any row reaches 50 progress, for a visual check of a download under
    // way.
    connect(t, &LocalTable::rowChanged, this, [&](int row) {
        if (!cekildi && t->asInt(row, t->fieldIndex(QStringLiteral("ILERI"))) >= 50) {
            cekildi = true;
            resimCek(m_form.get(), "dosyalar_indirirken");
        }
    });
    // A zero-delay timer can only fire once the running download returns to the event loop, so it
    // tries row 2 while the first download is under way with the flag up.
    QTimer::singleShot(0, d, [&] {
        denendi = true;
        indiriyordu = d->_indirmeyapiliyormu;
        d->indirTiklandi(2);
    });
    QSignalSpy bitti(d, &Dosyalar::indirmeBitti);
    d->indirTiklandi(0);
    QVERIFY(denendi);
    QVERIFY(indiriyordu);
    QCOMPARE(bitti.size(), 1);
    // The question and where the document went; the second "İndir" asked nothing.
    QCOMPARE(m_fake->messages.size(), 2);
    QVERIFY(m_fake->messages.last().text.startsWith(QStringLiteral("Belge kaydedildi:")));
    // The flag is down again: the next download starts.
    d->indirTiklandi(2);
    QCOMPARE(bitti.size(), 2);

    // A failed download reports the error and lets the next one start.
    m_form->bagc().setParam(QStringLiteral("Port"), QStringLiteral("1"));
    // With port 1 the download fails, shows an error starting "Hata: ", and leaves the flag down
    // so the next download can start.
    d->BelgeyiIndir(1);
    QVERIFY(m_fake->messages.last().text.startsWith(QStringLiteral("Hata: ")));
    QCOMPARE(m_fake->messages.last().kind, MessageKind::Error);
    QVERIFY(!d->_indirmeyapiliyormu);
}

void TestIcerik::guvenliAdlar_data()
{
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QString>("guvenli");
    QTest::newRow("plain") << "Fiyat Listesi.pdf"
                           << "Fiyat Listesi.pdf";
    // Only the last path part, after '/' or '\', is kept. An empty or dots-only name becomes
    // "belge", and a device name such as NUL gets a leading '_'.
    QTest::newRow("unix path") << "../../.bashrc"
                               << ".bashrc";
    QTest::newRow("windows path") << "C:\\Users\\x\\Startup\\a.exe"
                                  << "a.exe";
    QTest::newRow("forbidden") << "a:b*c?.pdf"
                               << "a_b_c_.pdf";
    QTest::newRow("empty") << ""
                           << "belge";
    QTest::newRow("dots only") << ".."
                               << "belge";
    QTest::newRow("device") << "NUL"
                            << "_NUL";
}

void TestIcerik::guvenliAdlar()
{
    QFETCH(QString, adi);
    QFETCH(QString, guvenli);
    QCOMPARE(guvenliDosyaAdi(adi), guvenli);
}

// A full application is needed, since these tests create and show windows.
QTEST_MAIN(TestIcerik)
#include "tst_icerik.moc"
