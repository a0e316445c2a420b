// The product pick offscreen against a live application server: a double click on the stock list
// opens the add-to-basket dialog with the row's prices and picture, and the confirmed line
// reaches the server with the arguments of the add (normal, campaign and cost-priced items); an
// item already in the basket opens the change of its line; refusals, cancels and failures leave
// the basket alone.
#include "app/form1.h"
#include "basket/sepetekrani.h"
#include "calls/methodregistry.h"
#include "catalogue/orantiliresim.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/urunsecimi.h"
#include "common/oturum.h"
#include "content/kalemlistesi.h"
#include "demo/demodata.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/servermethods1client.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

using namespace kervo;
using appserver::Statement;
using json = nlohmann::ordered_json;

namespace {

// What the server received: the arguments of the basket calls, the number of basket loads, and
// how ResimVer5 answers.
struct Sunucu
{
    // The server-side wrappers push under this mutex while the test reads through al.
    std::mutex mutex;
    std::vector<json> eklemeler;
    std::vector<json> guncellemeler;
    // Counts the SepetVer calls, which is how basket reloads are detected.
    std::atomic<int> sepetVer{0};
    // 0 real; 1 announces one byte more than it sends; 2 sends bytes that are no JPEG.
    std::atomic<int> resimModu{0};

    // Returns a copy taken under the lock, so the caller can inspect it after the lock is
    // released.
    std::vector<json> al(std::vector<json> &v)
    {
        std::lock_guard lock(mutex);
        return v;
    }
};

// Builds an installer that wraps server methods in the registry. Each wrapper records the call and
// then runs the real handler, so the server still behaves as before.
TestServer::Handlers kaydeden(Sunucu &s)
{
    return [&s](appserver::MethodRegistry &registry) {
        auto sar = [&](const char *name, std::vector<json> *hedef) {
            // The real handler is looked up before it is replaced and captured by value, so the
            // wrapper can forward to it. The dereference requires the method to be registered.
            const appserver::MethodHandler real = *registry.find(name);
            registry.replace(name, [&s, real, hedef](const appserver::CallArgs &args,
                                                     appserver::CallResult &result,
                                                     appserver::Database &db) {
                // hedef is null only for SepetVer, which is counted rather than recorded.
                if (hedef) {
                    json list = json::array();
                    // One JSON value is stored per declared parameter, in order. So index i in the
                    // tests is the i-th argument of the call.
                    for (int i = 0; i < int(args.method().params.size()); ++i)
                        list.push_back(args.raw(i));
                    std::lock_guard lock(s.mutex);
                    hedef->push_back(list);
                } else {
                    ++s.sepetVer;
                }
                // The call is recorded before the real handler runs, so even an add the server
                // refuses appears in eklemeler.
                real(args, result, db);
            });
        };
        sar("SepetEkle", &s.eklemeler);
        sar("SepetGuncelle", &s.guncellemeler);
        sar("SepetVer", nullptr);
        // The picture handler runs first and its answer is changed afterwards. Mode 1 raises the
        // announced size in outs[0] by one; mode 2 overwrites every byte of the stream with 'x'.
        const appserver::MethodHandler resim = *registry.find("ResimVer5");
        registry.replace("ResimVer5",
                         [&s, resim](const appserver::CallArgs &args, appserver::CallResult &result,
                                     appserver::Database &db) {
                             resim(args, result, db);
                             if (s.resimModu == 1)
                                 result.outs[0] = result.outs[0].get<qint64>() + 1;
                             else if (s.resimModu == 2 && result.stream && !result.stream->empty())
                                 std::fill(result.stream->begin(), result.stream->end(), 'x');
                         });
    };
}

TestServer::Options demo()
{
    // Demo data provides the stock, basket and picture rows the tests query; logging is off.
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    return o;
}

// A stock item as the database holds it.
struct Kalem
{
    // A default Kalem has stokno 0, which is what kalem returns when no row matches.
    int stokno = 0;
    QString barkod;
    QString adi;
    double kdv = 0;
    QString kur;
    double maliyet = 0;
};

// What the dialog showed when it opened.
struct Goruntu
{
    // Holds the texts and values read from the dialog right after it is shown, plus whether it has
    // a picture and whether the price can be typed.
    QString barkod, adi, finishkod, indirimoran, baslik, tamam;
    double birimfiyat = 0, indoran = 0, indtutar = 0, kdvdahiltutar = 0, kdvlifiyat = 0;
    int adet = 0;
    bool resim = false;
    bool fiyatYazilabilir = false;
};

} // namespace

class TestUrunSecimi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void normalEkle();
    void kampanyaliEkle();
    void maliyetleEkle_data();
    void maliyetleEkle();
    void sepettekiniDegistir();
    void reddedilenEkleme();
    void vazgec();
    void sifirAdetGonderilmez();
    void odakYok();
    void siraliVeSuzulmus();
    void yeniVeKampanyaListeleri_data();
    void yeniVeKampanyaListeleri();
    void maliyetOkunamaz();
    void resimHatalari();
    void baglantiYok();

private:
    void oturumAc(const QString &user);
    Kalem kalem(const char *kosul, int carino);
    int ara(const QString &text);
    void ciftTikla(int tabloSatiri);
    // The dialog: records what it shows, types the quantity, confirms or cancels.
    void diyalog(std::optional<int> adet, bool onay = true);
    json sonEkleme();
    std::unique_ptr<Statement> sepetSatiri(int carino, int stokno);

    // The server is shared across all tests, so what it records is cleared in init.
    Sunucu m_sunucu;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<FakeSystemServices> m_fake;
    std::unique_ptr<TForm1> m_form;
    // One entry is added each time the dialog is shown.
    QList<Goruntu> m_goruntuler;
};

void TestUrunSecimi::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // A single server serves every test. Its database changes carry over from test to test.
    m_server = std::make_unique<TestServer>(kaydeden(m_sunucu), demo());
}

void TestUrunSecimi::cleanupTestCase()
{
    m_server.reset();
}

// Each test gets a fresh fake and a fresh form signed in as BAYI, and the form is shown before any
// search.
void TestUrunSecimi::init()
{
    m_fake = std::make_unique<FakeSystemServices>();
    m_form = std::make_unique<TForm1>();
    oturumAc(QStringLiteral("BAYI"));
    m_form->resize(1366, 768);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_goruntuler.clear();
    m_sunucu.resimModu = 0;
    // The lock stays held to the end of init while the recorded calls are cleared.
    std::lock_guard lock(m_sunucu.mutex);
    m_sunucu.eklemeler.clear();
    m_sunucu.guncellemeler.clear();
}

void TestUrunSecimi::cleanup()
{
    // The form is destroyed before the fake, which is the reverse of the order they were created
    // in.
    m_form.reset();
    m_fake.reset();
}

void TestUrunSecimi::oturumAc(const QString &user)
{
    // The sign-in answer is copied into the form's session, and the columns are then adapted to
    // that user.
    m_form->sbilgi().Kopyala(*TestServer::signIn(m_form->bagc(), user));
    m_form->SutunlariUyarla();
}

// Picks the active item with the lowest STOKNO that matches kosul and is not yet in this
// customer's basket, so that confirming adds a new line instead of changing one. kosul is pasted
// into the SQL as it is.
Kalem TestUrunSecimi::kalem(const char *kosul, int carino)
{
    Statement st = m_server->database().prepare(
        std::string("SELECT STOKNO, BARKOD, ADI, KDV, KUR, MALIYET FROM stok s WHERE AKTIF = 1"
                    " AND ") +
        kosul +
        " AND NOT EXISTS (SELECT 1 FROM sepet b WHERE b.CARINO = ? AND b.STOKNO = s.STOKNO)"
        " ORDER BY STOKNO LIMIT 1");
    st.bind(1, carino);
    if (!st.step())
        return {};
    return {st.int32(0), st.qstring(1), st.qstring(2), st.real(3), st.qstring(4), st.real(5)};
}

int TestUrunSecimi::ara(const QString &text)
{
    // The spy is created before the search starts, so an early aramaBitti signal is not missed.
    // The method returns -1 if no signal arrives within 30 seconds.
    QSignalSpy spy(m_form->stokAramasi(), &StokAramasi::aramaBitti);
    m_form->araeditAra(text);
    if (!spy.wait(30000))
        return -1;
    return m_form->stokAramasi()->stok()->rowCount();
}

void TestUrunSecimi::ciftTikla(int tabloSatiri)
{
    DataGrid *grid = m_form->stokAramasi()->grid();
    // The row is focused first so that currentIndex points at it and visualRect gives the cell to
    // click.
    QVERIFY(grid->setFocusedRow(tabloSatiri));
    QTableView *view = grid->view();
    const QRect r = view->visualRect(view->currentIndex());
    QVERIFY(r.isValid());
    // A real double click is a click, then the double-click event.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

void TestUrunSecimi::diyalog(std::optional<int> adet, bool onay)
{
    // Replaces the dialog's modal run. The dialog is shown, recorded, filled and closed here, and
    // its result is returned as the modal result.
    m_form->urunSecimi()->setDiyalogGosterici([this, adet, onay](Tstokayarinti &d) {
        d.show();
        Goruntu g;
        g.barkod = d.barkod()->text();
        g.adi = d.adi()->text();
        g.finishkod = d.finishkod()->text();
        g.indirimoran = d.indirimoran()->text();
        g.baslik = d.windowTitle();
        g.tamam = d.ParcaliTus1()->text();
        g.birimfiyat = d.birimfiyat()->value();
        g.indoran = d.indoran()->value();
        g.indtutar = d.indtutar()->value();
        g.kdvdahiltutar = d.kdvdahiltutar()->value();
        // kdvlifiyat is a field of the dialog, not a box, so it is read directly.
        g.kdvlifiyat = d.kdvlifiyat;
        g.adet = d.adet()->value();
        g.resim = d.Image1()->hasImage();
        g.fiyatYazilabilir = !d.birimfiyat()->isReadOnly();
        m_goruntuler << g;
        // Keys go to the quantity box's own line edit: an offscreen dialog shown without a
        // modal loop need not become the active window.
        QLineEdit *adetKutusu = d.adet()->findChild<QLineEdit *>();
        // With no quantity given, the quantity is left as the dialog opened with it.
        if (adet) {
            d.adet()->selectAll();
            QTest::keyClicks(adetKutusu, QString::number(*adet));
        }
        if (onay)
            QTest::keyClick(adetKutusu, Qt::Key_Return);
        else
            d.ParcaliTus2()->click();
        // If Enter was refused, the dialog is still open and its result is not Accepted.
        return d.result();
    });
}

json TestUrunSecimi::sonEkleme()
{
    const std::vector<json> e = m_sunucu.al(m_sunucu.eklemeler);
    // When no add was recorded this returns a null json, which fails the is_array check.
    return e.empty() ? json() : e.back();
}

std::unique_ptr<Statement> TestUrunSecimi::sepetSatiri(int carino, int stokno)
{
    // The statement is returned before its first step. The caller steps it, and the step returns
    // false when the customer has no such line.
    auto st = std::make_unique<Statement>(m_server->database().prepare(
        "SELECT MIKTAR, BIRIMFIYAT, INDIRIMORANI1, KAMPANYALI, SIRANO FROM sepet"
        " WHERE CARINO = ? AND STOKNO = ?"));
    st->bind(1, carino).bind(2, stokno);
    return st;
}

void TestUrunSecimi::normalEkle()
{
    // A non-campaign TL item with a discount and a picture, for customer 1.
    const Kalem k = kalem("KAMPANYALI = 0 AND INDIRIM > 0 AND KUR = 'TL'"
                          " AND STOKNO IN (SELECT STOKNO FROM stok_resim)",
                          1);
    QVERIFY(k.stokno > 0);
    QCOMPARE(ara(k.barkod), 1);
    LocalTable *stok = m_form->stokAramasi()->stok();
    auto d = [stok](const char *f) {
        return stok->asDouble(0, stok->fieldIndex(QLatin1String(f)));
    };
    // The shower must be installed before the double click, because the dialog opens during the
    // click.
    diyalog(3);
    ciftTikla(0);

    QCOMPARE(m_goruntuler.size(), 1);
    const Goruntu g = m_goruntuler.first();
    QCOMPARE(g.barkod, k.barkod);
    QCOMPARE(g.adi, k.adi);
    // The label is "İndirim:  % " followed by the discount rate as the table displays it.
    QCOMPARE(g.indirimoran, QStringLiteral("İndirim:  % ") +
                                stok->displayText(0, stok->fieldIndex(QStringLiteral("INDIRIM"))));
    QCOMPARE(g.birimfiyat, d("FIYAT"));
    QCOMPARE(g.indoran, d("INDIRIM"));
    QCOMPARE(g.indtutar, d("NETFIYAT"));
    QCOMPARE(g.kdvdahiltutar, d("KDVDAHIL"));
    // The dialog opens at quantity 1; the 3 typed into it is what reaches the server.
    QCOMPARE(g.adet, 1);
    QVERIFY(g.resim);
    QVERIFY(!g.fiyatYazilabilir);

    // SepetEkle(bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, k)
    const json a = sonEkleme();
    QVERIFY(a.is_array());
    // The first argument carries the session, whose FSirano equals the signed-in Sirano; the ninth
    // argument repeats it.
    QCOMPARE(a[0]["fields"]["FSirano"].get<int>(), m_form->sbilgi().Sirano());
    QCOMPARE(a[1].get<int>(), 1);
    QCOMPARE(a[2].get<int>(), k.stokno);
    QCOMPARE(QString::fromStdString(a[3].get<std::string>()), k.barkod);
    QCOMPARE(QString::fromStdString(a[4].get<std::string>()), k.adi);
    QCOMPARE(a[5].get<double>(), 3.0);
    // The VAT argument is sent rounded.
    QCOMPARE(a[6].get<double>(), std::round(k.kdv));
    QCOMPARE(a[7].get<double>(), d("FIYAT"));
    QCOMPARE(a[8].get<double>(), d("INDIRIM"));
    QCOMPARE(a[9].get<int>(), m_form->sbilgi().Sirano());
    // The last argument is 0 for a non-campaign item.
    QCOMPARE(a[10].get<int>(), 0);

    auto st = sepetSatiri(1, k.stokno);
    QVERIFY(st->step());
    // The stored line has quantity 3, the list price, the discount and campaign flag 0.
    QCOMPARE(st->real(0), 3.0);
    QCOMPARE(st->real(1), d("FIYAT"));
    QCOMPARE(st->real(2), d("INDIRIM"));
    QCOMPARE(st->int32(3), 0);
    // The basket was reloaded: the new line, the badge.
    QVERIFY(m_form->sepetEkrani()->sepet().locate(QStringLiteral("STOKNO"), k.stokno));
    // After the reload, the basket badge equals the basket's row count.
    QCOMPARE(m_form->rozet(m_form->ssepet()), m_form->sepetEkrani()->sepet().rowCount());
    QVERIFY(m_fake->messages.isEmpty());
}

void TestUrunSecimi::kampanyaliEkle()
{
    const Kalem k = kalem("KAMPANYALI = 1", 1);
    QVERIFY(k.stokno > 0);
    QCOMPARE(ara(k.barkod), 1);
    LocalTable *stok = m_form->stokAramasi()->stok();
    auto d = [stok](const char *f) {
        return stok->asDouble(0, stok->fieldIndex(QLatin1String(f)));
    };
    // Column K is 1 for a campaign row.
    QCOMPARE(d("K"), 1.0);
    diyalog(2);
    // "Sepete Ekle" of the pop-up menu is the same pick.
    m_form->stokAramasi()->grid()->setFocusedRow(0);
    m_form->stokAramasi()->sepeteEkle()->trigger();

    QCOMPARE(m_goruntuler.size(), 1);
    const Goruntu g = m_goruntuler.first();
    // A campaign item shows the word "Kampanyalı" instead of a rate, and its rate is 0.
    QCOMPARE(g.indirimoran, QStringLiteral("Kampanyalı"));
    QCOMPARE(g.indoran, 0.0);
    QCOMPARE(g.birimfiyat, d("FIYAT"));
    QCOMPARE(g.indtutar, d("NETFIYAT"));

    const json a = sonEkleme();
    // The add sends the list price with rate 0 and campaign flag 1.
    QCOMPARE(a[7].get<double>(), d("FIYAT"));
    QCOMPARE(a[8].get<double>(), 0.0);
    QCOMPARE(a[10].get<int>(), 1);
    // The server keeps the campaign price for the line.
    auto st = sepetSatiri(1, k.stokno);
    QVERIFY(st->step());
    QCOMPARE(st->real(0), 2.0);
    // The stored price is the row's NETFIYAT, not the list price that was sent.
    QCOMPARE(st->real(1), d("NETFIYAT"));
    QCOMPARE(st->real(2), 0.0);
    QCOMPARE(st->int32(3), 1);
}

void TestUrunSecimi::maliyetleEkle_data()
{
    QTest::addColumn<QString>("kur");
    QTest::addColumn<double>("usd");
    QTest::newRow("TL item") << "TL" << 30.0;
    QTest::newRow("USD item at 30") << "USD" << 30.0;
    // A rate of 1.0 leaves the cost of a USD item unconverted.
    QTest::newRow("USD item, rates not loaded") << "USD" << 1.0;
}

void TestUrunSecimi::maliyetleEkle()
{
    QFETCH(QString, kur);
    QFETCH(double, usd);
    // The BDMBAYI account is priced at cost here, for customer 4.
    oturumAc(QStringLiteral("BDMBAYI"));
    m_form->oturum()._USDKUR = usd;
    // kur comes only from the fixed data rows.
    const std::string kosul = "KUR = '" + kur.toStdString() + "' AND KAMPANYALI = 0";
    const Kalem k = kalem(kosul.c_str(), 4);
    QVERIFY(k.stokno > 0);
    QCOMPARE(ara(k.barkod), 1);
    LocalTable *stok = m_form->stokAramasi()->stok();
    // The cost column shows two decimals followed by " TL" or " $".
    const QString maliyet = stok->asString(0, stok->fieldIndex(QStringLiteral("MALIYET")));
    QCOMPARE(maliyet,
             QString::number(k.maliyet, 'f', 2) +
                 (kur == QLatin1String("TL") ? QStringLiteral(" TL") : QStringLiteral(" $")));
    const double oran = kur == QLatin1String("TL") ? 1.0 : usd;
    // The cost without 18% VAT, converted and rounded to cents. For example, a cost of 118 TL
    // gives 100.00, and a cost of 11.80 USD at 30 gives 300.00.
    const double c = std::round(k.maliyet / 1.18 * oran * 100) / 100;
    diyalog(1);
    ciftTikla(0);

    QCOMPARE(m_goruntuler.size(), 1);
    const Goruntu g = m_goruntuler.first();
    // Cost pricing carries no discount, so the label ends in "% 0" and the net price equals the
    // unit price.
    QCOMPARE(g.indirimoran, QStringLiteral("İndirim:  % 0"));
    QCOMPARE(g.birimfiyat, c);
    QCOMPARE(g.indtutar, c);
    QCOMPARE(g.kdvdahiltutar, std::round(c * (1 + k.kdv / 100) * 100) / 100);
    QCOMPARE(g.kdvlifiyat, g.kdvdahiltutar);
    QCOMPARE(g.indoran, 0.0);

    const json a = sonEkleme();
    QCOMPARE(a[1].get<int>(), 4);
    QCOMPARE(a[7].get<double>(), c);
    QCOMPARE(a[8].get<double>(), 0.0);
    auto st = sepetSatiri(4, k.stokno);
    QVERIFY(st->step());
    if (kur == QLatin1String("TL"))
        QCOMPARE(st->real(1), c); // the server's own cost price agrees
    QCOMPARE(st->real(2), 0.0);
}

void TestUrunSecimi::sepettekiniDegistir()
{
    Statement st = m_server->database().prepare(
        "SELECT b.SIRANO, b.STOKNO, b.MIKTAR, b.BIRIMFIYAT, b.INDIRIMORANI1, s.BARKOD"
        " FROM sepet b JOIN stok s ON s.STOKNO = b.STOKNO WHERE b.CARINO = 1"
        " AND b.INDIRIMORANI1 > 0 ORDER BY b.SIRANO LIMIT 1");
    // Takes the earliest discounted line in customer 1's basket.
    QVERIFY(st.step());
    const int sirano = st.int32(0), stokno = st.int32(1);
    const double miktar = st.real(2), birim = st.real(3), oran = st.real(4);
    const QString barkod = st.qstring(5);
    // The statement is reset before the search, releasing it.
    st.reset();
    QCOMPARE(ara(barkod), 1);
    diyalog(9);
    ciftTikla(0);

    QCOMPARE(m_goruntuler.size(), 1);
    const Goruntu g = m_goruntuler.first();
    // The dialog opens with the line's quantity, price and rate. The label has no rate.
    QCOMPARE(g.adet, int(miktar));
    QCOMPARE(g.birimfiyat, birim);
    QCOMPARE(g.indoran, oran);
    QCOMPARE(g.indirimoran, QStringLiteral("İndirim:"));
    QCOMPARE(g.barkod, barkod);
    // A line already in the basket is changed, not added.
    QCOMPARE(g.baslik, QStringLiteral("Sepet Satırı Değiştir"));
    QCOMPARE(g.tamam, QStringLiteral("Değiştir"));

    // Changing the line calls SepetGuncelle once and never SepetEkle.
    QVERIFY(m_sunucu.al(m_sunucu.eklemeler).empty());
    const std::vector<json> gun = m_sunucu.al(m_sunucu.guncellemeler);
    QCOMPARE(gun.size(), size_t(1));
    const json &a = gun.front();
    QCOMPARE(a[1].get<int>(), 1);
    QCOMPARE(a[2].get<int>(), 0); // stokno 0
    QCOMPARE(QString::fromStdString(a[3].get<std::string>()), barkod);
    QCOMPARE(a[5].get<double>(), 9.0);
    QCOMPARE(a[7].get<double>(), birim);
    QCOMPARE(a[8].get<double>(), oran);
    QCOMPARE(a[10].get<int>(), sirano); // the line's SIRANO
    auto line = sepetSatiri(1, stokno);
    QVERIFY(line->step());
    // Both the database and the reloaded basket show the new quantity, 9.
    QCOMPARE(line->real(0), 9.0);
    QVERIFY(m_form->sepetEkrani()->sepet().locate(QStringLiteral("SIRANO"), sirano));
    QCOMPARE(m_form->sepetEkrani()->sepet().fieldValue(QStringLiteral("MIKTAR")).toDouble(), 9.0);
}

void TestUrunSecimi::reddedilenEkleme()
{
    const Kalem k = kalem("KAMPANYALI = 0", 1);
    QCOMPARE(ara(k.barkod), 1);
    // The basket is loaded first, so the load count and row count serve as a baseline.
    m_form->SepetYukle();
    const int yuklemeler = m_sunucu.sepetVer;
    const int satirlar = m_form->sepetEkrani()->sepet().rowCount();
    // The badge is set to 77 so that any reload after the add would show up as a change.
    m_form->setRozet(m_form->ssepet(), 77);
    // The item leaves the catalogue while the list still shows it: the server refuses the add.
    Statement up = m_server->database().prepare("UPDATE stok SET AKTIF = 0 WHERE STOKNO = ?");
    up.bind(1, k.stokno);
    up.run();
    diyalog(1);
    ciftTikla(0);
    QCOMPARE(m_goruntuler.size(), 1);
    // The add did reach the server once, and the server refused it.
    QCOMPARE(m_sunucu.al(m_sunucu.eklemeler).size(), size_t(1));
    QCOMPARE(int(m_sunucu.sepetVer), yuklemeler); // no reload
    QCOMPARE(m_form->sepetEkrani()->sepet().rowCount(), satirlar);
    QCOMPARE(m_form->rozet(m_form->ssepet()), 77);
    // The refusal shows no message.
    QVERIFY(m_fake->messages.isEmpty());
    auto st = sepetSatiri(1, k.stokno);
    QVERIFY(!st->step());
    // The item is made active again so later tests on the shared server can still find it.
    Statement back = m_server->database().prepare("UPDATE stok SET AKTIF = 1 WHERE STOKNO = ?");
    back.bind(1, k.stokno);
    back.run();
}

void TestUrunSecimi::vazgec()
{
    const Kalem k = kalem("KAMPANYALI = 0", 1);
    QCOMPARE(ara(k.barkod), 1);
    // Quantity 5 is typed and the dialog is then left with Vazgeç.
    diyalog(5, false);
    ciftTikla(0);
    QCOMPARE(m_goruntuler.size(), 1);
    QVERIFY(m_sunucu.al(m_sunucu.eklemeler).empty());
    QVERIFY(!sepetSatiri(1, k.stokno)->step());
}

// Enter with 0 in the quantity box: the dialog stays open with a beep, and no quantity (not
// even the previous one) reaches the server.
void TestUrunSecimi::sifirAdetGonderilmez()
{
    const Kalem k = kalem("KAMPANYALI = 0", 1);
    QCOMPARE(ara(k.barkod), 1);
    // The dialog stays open after Enter, so the shower returns a result that is not Accepted.
    diyalog(0, true);
    ciftTikla(0);
    QCOMPARE(m_goruntuler.size(), 1);
    QCOMPARE(m_fake->sounds.size(), 1);
    QVERIFY(m_sunucu.al(m_sunucu.eklemeler).empty());
    QVERIFY(!sepetSatiri(1, k.stokno)->step());
}

void TestUrunSecimi::odakYok()
{
    diyalog(1);
    // The search text matches no item, so the list has no focused row.
    QCOMPARE(ara(QStringLiteral("QQXZWQ")), 0);
    m_form->stokAramasi()->sepeteEkle()->trigger();
    // Neither the menu action nor a direct StokSec opens a dialog without a row.
    m_form->urunSecimi()->StokSec(*m_form->stokAramasi()->grid(), UrunSecimi::Liste::Stok);
    QVERIFY(m_goruntuler.isEmpty());
    QVERIFY(m_sunucu.al(m_sunucu.eklemeler).empty());
}

void TestUrunSecimi::siraliVeSuzulmus()
{
    QVERIFY(ara(QStringLiteral("FREN")) > 3);
    DataGrid *grid = m_form->stokAramasi()->grid();
    // Sorting by barcode in reverse and filtering by the last brand make the shown order differ
    // from the table order.
    grid->sortBy(QStringLiteral("BARKOD"), Qt::DescendingOrder);
    const QString marka = grid->filterValues(QStringLiteral("MARKA")).constLast();
    grid->setColumnFilter(QStringLiteral("MARKA"), marka);
    QVERIFY(grid->shownRowCount() >= 1);
    // The second shown row is used when there is one, so mapping to the table row is not simply
    // row 0.
    const int gosterilen = grid->shownRowCount() > 1 ? 1 : 0;
    const int tabloSatiri = grid->tableRowAt(gosterilen);
    const QString barkod = m_form->stokAramasi()->stok()->asString(
        tabloSatiri, m_form->stokAramasi()->stok()->fieldIndex(QStringLiteral("BARKOD")));
    diyalog(1, false);
    ciftTikla(tabloSatiri);
    QCOMPARE(m_goruntuler.size(), 1);
    QCOMPARE(m_goruntuler.first().barkod, barkod);
    // Picking the row also moves the table cursor to it.
    QCOMPARE(m_form->stokAramasi()->stok()->recNo(), tabloSatiri);
}

void TestUrunSecimi::yeniVeKampanyaListeleri_data()
{
    QTest::addColumn<bool>("yeniler");
    QTest::newRow("new items") << true;
    QTest::newRow("campaign items") << false;
}

void TestUrunSecimi::yeniVeKampanyaListeleri()
{
    QFETCH(bool, yeniler);
    oturumAc(QStringLiteral("BDMBAYI"));
    // KDV = 18 is required so the 117.99 expected below holds.
    const Kalem k = kalem("KAMPANYALI = 0 AND KDV = 18", 4);
    QCOMPARE(ara(k.barkod), 1);
    LocalTable *liste = yeniler ? m_form->yeniler()->tablo() : m_form->kampanyalilar()->tablo();
    // The search result is copied into the chosen list and shown in a separate grid with the same
    // columns.
    liste->copyFrom(*m_form->stokAramasi()->stok());
    DataGrid grid;
    grid.setColumns(m_form->stokAramasi()->grid()->columns());
    grid.setTable(liste);
    grid.setFocusedRow(0);
    auto d = [liste](const char *f) {
        return liste->asDouble(0, liste->fieldIndex(QLatin1String(f)));
    };
    // A new item priced at 99.99 net and a campaign list row: the VAT-inclusive price follows
    // from the net price.
    liste->setValue(0, liste->fieldIndex(QStringLiteral("NETFIYAT")), 99.99);
    diyalog(1, false);
    m_form->urunSecimi()->StokSec(grid, yeniler ? UrunSecimi::Liste::Yeniler
                                                : UrunSecimi::Liste::Kampanyali);
    QCOMPARE(m_goruntuler.size(), 1);
    const Goruntu g = m_goruntuler.first();
    if (yeniler) {
        // No cost pricing for new items, even for a BDM account.
        QCOMPARE(g.birimfiyat, d("FIYAT"));
        QCOMPARE(g.kdvdahiltutar, 117.99);
        QCOMPARE(g.indtutar, 99.99);
        QVERIFY(g.indirimoran.startsWith(QStringLiteral("İndirim:  % ")));
    } else {
        // Campaign list with a BDM account: the cost (rates still 1.0).
        QCOMPARE(g.birimfiyat, std::round(k.maliyet / 1.18 * 100) / 100);
        QCOMPARE(g.indoran, 0.0);
        QCOMPARE(g.indirimoran, QStringLiteral("İndirim:  % 0"));
    }
}

void TestUrunSecimi::maliyetOkunamaz()
{
    oturumAc(QStringLiteral("BDMBAYI"));
    const Kalem k = kalem("KAMPANYALI = 0", 4);
    QCOMPARE(ara(k.barkod), 1);
    // The cost text's number part cannot be parsed, so the pick stops with an error before any
    // dialog opens.
    m_form->stokAramasi()->stok()->setValue(
        0, m_form->stokAramasi()->stok()->fieldIndex(QStringLiteral("MALIYET")),
        QStringLiteral("YOK TL"));
    diyalog(1);
    ciftTikla(0);
    QVERIFY(m_goruntuler.isEmpty());
    QCOMPARE(m_fake->messageTexts(), QStringList{QStringLiteral("'YOK' geçerli bir sayı değil")});
    QVERIFY(m_sunucu.al(m_sunucu.eklemeler).empty());
}

void TestUrunSecimi::resimHatalari()
{
    // Uses the lowest STOKNO that has a picture.
    const int resimli = int(*m_server->database().scalarInt("SELECT MIN(STOKNO) FROM stok_resim"));
    UrunSecimi *secim = m_form->urunSecimi();
    OrantiliResim resim;
    secim->ResimGetir(resimli, &resim);
    QVERIFY(resim.hasImage());
    // After fetching the picture, the connection is not left open.
    QVERIFY(!m_form->bagc().isOpen());

    // Announced size and bytes differ: no picture, no message.
    m_sunucu.resimModu = 1;
    // The picture is cleared so that an earlier image cannot hide a failed fetch.
    resim.clear();
    secim->ResimGetir(resimli, &resim);
    QVERIFY(!resim.hasImage());
    QVERIFY(m_fake->messages.isEmpty());

    // Bytes that are no JPEG: the error's class and text; the dialog still opens.
    m_sunucu.resimModu = 2;
    secim->ResimGetir(resimli, &resim);
    QVERIFY(!resim.hasImage());
    QCOMPARE(m_fake->messageTexts(), QStringList{QStringLiteral("JPEG resmi çözülemedi")});
    Statement st = m_server->database().prepare("SELECT BARKOD FROM stok WHERE STOKNO = ?");
    st.bind(1, resimli);
    QVERIFY(st.step());
    const QString barkod = st.qstring(0);
    st.reset();
    QCOMPARE(ara(barkod), 1);
    // The dialog still opens without a picture.
    diyalog(1, false);
    ciftTikla(0);
    QCOMPARE(m_goruntuler.size(), 1);
    QVERIFY(!m_goruntuler.first().resim);

    // No picture at all: nothing shown, no message.
    m_sunucu.resimModu = 0;
    // Messages from the failed decode are cleared before the last case is checked.
    m_fake->messages.clear();
    const int resimsiz = int(*m_server->database().scalarInt(
        "SELECT MIN(STOKNO) FROM stok WHERE STOKNO NOT IN (SELECT STOKNO FROM stok_resim)"));
    secim->ResimGetir(resimsiz, &resim);
    QVERIFY(!resim.hasImage());
    QVERIFY(m_fake->messages.isEmpty());
}

void TestUrunSecimi::baglantiYok()
{
    Sunucu kayit;
    // A separate server with its own record kayit; it is stopped after the search so that later
    // calls fail.
    auto server = std::make_unique<TestServer>(kaydeden(kayit), demo());
    FakeSystemServices fake;
    TForm1 form;
    {
        form.sbilgi().Kopyala(*TestServer::signIn(form.bagc(), QStringLiteral("BAYI")));
    }
    QSignalSpy spy(form.stokAramasi(), &StokAramasi::aramaBitti);
    form.araeditAra(QStringLiteral("FREN"));
    QVERIFY(spy.wait(30000));
    QVERIFY(form.stokAramasi()->stok()->rowCount() > 0);
    // The first row is made current for the add below.
    form.stokAramasi()->stok()->first();
    server->stop();

    const QString mesaj = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
    OrantiliResim resim;
    // The failed connection shows its message once and leaves no picture.
    form.urunSecimi()->ResimGetir(1, &resim);
    QCOMPARE(fake.messageTexts(), QStringList{mesaj});
    QVERIFY(!resim.hasImage());

    // The add returns false, shows the same message again, and records no add.
    QVERIFY(!form.urunSecimi()->SepeteGonder(*form.stokAramasi()->stok(), 1, 10, 0));
    QCOMPARE(fake.messageTexts(), QStringList({mesaj, mesaj}));
    QVERIFY(kayit.al(kayit.eklemeler).empty());
}

QTEST_MAIN(TestUrunSecimi)
#include "tst_urunsecimi.moc"
