// The stock search and the original-price search offscreen against a live application server:
// letters as typed, the three-character rule, the text sent with its blanks, badge, caption and
// grid after a search, the failed search, "Temizle", the grid's columns by account kind, the
// width distribution, and the original-price tab.
#include "app/form1.h"
#include "calls/methodregistry.h"
#include "catalogue/orjinalfiyatlar.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/urunsecimi.h"
#include "common/genislikdagit.h"
#include "demo/demodata.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridheaderview.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/servermethods1client.h"
#include "testkabuk.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <QSemaphore>

#include <atomic>
#include <mutex>

using namespace kervo;

namespace {

// The weight rule as the screens apply it: the columns kept whole take their width, the others
// share the rest by weight (GenislikDagit with the grid's floors).
bool agirliklaDagitilmis(const DataGrid &g, int margin)
{
    // Weights and floors are collected in the order of visibleFields, so entry i of
    // GenislikDagit's result is meant for alanlar[i] and the loop below can compare by index.
    QList<int> agirliklar;
    QList<int> tabanlar;
    const QStringList alanlar = g.visibleFields();
    for (const QString &alan : alanlar) {
        for (const GridColumn &c : g.columns()) {
            if (c.field == alan)
                agirliklar << c.weight;
        }
        // Each visible field's floor is the width that keeps it whole, taken from the grid itself.
        // The comparison therefore follows whatever the grid reports at the moment of the check.
        tabanlar << g.wholeWidth(alan);
    }
    // The expected widths come from the grid's current width less the margin, with the header's
    // minimum section size as the lower bound for the weighted columns.
    const QList<int> beklenen =
        GenislikDagit(g.width(), margin, agirliklar, g.header()->minimumSectionSize(), tabanlar);
    for (qsizetype i = 0; i < alanlar.size(); ++i) {
        // QList::value gives 0 past the end, so a result shorter than the field list fails here
        // for any column wider than zero.
        if (g.columnWidth(alanlar[i]) != beklenen.value(i))
            return false;
    }
    return true;
}

// Texts the server received, per method.
struct Kayit
{
    // Guards both lists, because the server's handlers append to them while the test thread reads
    // them through al.
    std::mutex mutex;
    QStringList stokAramalari;
    QStringList orjinalAramalari;
    // While tut is set, a stock search waits on the server until the test releases it.
    std::atomic<bool> tut{false};
    // A held stock search blocks in acquire; each release lets exactly one waiting search go on.
    QSemaphore serbest;
    // Returns a copy made under the lock, so the caller can compare it after the mutex is
    // released.
    QStringList al(QStringList &list)
    {
        std::lock_guard lock(mutex);
        return list;
    }
};

// Wraps the server's StokAraKervo and KervodeAra handlers so that each call is recorded before the
// real work runs. The Kayit is captured by reference and must outlive the server.
TestServer::Handlers kaydeden(Kayit &kayit)
{
    return [&kayit](appserver::MethodRegistry &registry) {
        for (const char *name : {"StokAraKervo", "KervodeAra"}) {
            // The registered handler is copied before it is replaced, so the wrapper can still
            // forward to it.
            const appserver::MethodHandler real = *registry.find(name);
            // The flag picks both the list and the argument read: "kod" for StokAraKervo, "s" for
            // KervodeAra.
            const bool stok = std::string_view(name) == "StokAraKervo";
            registry.replace(name, [&kayit, real, stok](const appserver::CallArgs &args,
                                                        appserver::CallResult &result,
                                                        appserver::Database &db) {
                {
                    std::lock_guard lock(kayit.mutex);
                    (stok ? kayit.stokAramalari : kayit.orjinalAramalari)
                        << args.string(stok ? "kod" : "s");
                }
                // Only stock searches are held; KervodeAra never waits.
                if (stok && kayit.tut)
                    kayit.serbest.acquire();
                // Forwarding to the real handler means every search still returns the demo data's
                // answer.
                real(args, result, db);
            });
        }
    };
}

// Demo data gives the searches rows to find; logging is off.
TestServer::Options demo()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    return o;
}

// Signs in through the form's own connection, copies the returned session into the form, then lets
// it adapt its columns. hesapTuru depends on that last step when it signs in again as another
// user.
void oturumAc(TForm1 &form, TestServer &server, const QString &user)
{
    form.sbilgi().Kopyala(*TestServer::signIn(form.bagc(), user));
    form.SutunlariUyarla();
}

// Types characters one by one as a keyboard would (also non-ASCII ones).
void harfleriYaz(QWidget *w, const QString &text)
{
    // Each character is sent as text with Qt::Key_unknown, so the edit's key handling sees only
    // the typed text, which is how non-ASCII letters reach it.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool aramaBekle(StokAramasi *s)
{
    // The spy is attached only after the search was started. This relies on aramaBitti arriving
    // through the event loop after that call returns. The helper returns false if nothing comes
    // within 30 seconds.
    QSignalSpy spy(s, &StokAramasi::aramaBitti);
    return spy.wait(30000);
}

void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

// One recording server serves the whole run. Each test gets a fresh signed-in form and fresh fake
// system services.
class TestStokAramasi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void harfDegistirme();
    void ucHarfKurali_data();
    void ucHarfKurali();
    void basariliArama();
    void sonucsuzArama();
    void aramaSurerkenTuslar();
    void kabuktaArama();
    void basarisizArama_data();
    void basarisizArama();
    void temizle();
    void sutunlar();
    void hesapTuru_data();
    void hesapTuru();
    void genislikler();
    void orjinalFiyatlar();
    void orjinalFiyatlarBaglantiYok();

private:
    // Declared before m_server, so it is destroyed after the server whose handlers refer to it.
    Kayit m_kayit;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<FakeSystemServices> m_fake;
    std::unique_ptr<TForm1> m_form;
};

void TestStokAramasi::initTestCase()
{
    // Turkish is made the default locale before any screen exists, so locale-dependent text and
    // number handling in the widgets uses it.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Started once for all tests; basarisizArama and orjinalFiyatlarBaglantiYok build their own
    // servers so they can stop them.
    m_server = std::make_unique<TestServer>(kaydeden(m_kayit), demo());
}

void TestStokAramasi::cleanupTestCase()
{
    m_server.reset();
}

void TestStokAramasi::init()
{
    // The fake services are created before the form and, in cleanup, destroyed after it.
    m_fake = std::make_unique<FakeSystemServices>();
    m_form = std::make_unique<TForm1>();
    oturumAc(*m_form, *m_server, QStringLiteral("BAYI"));
    // A fixed starting size gives the width checks a known window width.
    m_form->resize(1366, 768);
    m_form->show();
    // Waiting for exposure makes geometry, layout and focus real before the test runs.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The lists may still hold texts from the previous test, so they are cleared under the same
    // lock the handlers use.
    std::lock_guard lock(m_kayit.mutex);
    m_kayit.stokAramalari.clear();
    m_kayit.orjinalAramalari.clear();
}

void TestStokAramasi::cleanup()
{
    // A test that failed while the server held a search lets it go.
    if (m_kayit.tut.exchange(false))
        m_kayit.serbest.release();
    // The form goes first so that it is gone before the services it was created alongside.
    m_form.reset();
    m_fake.reset();
}

void TestStokAramasi::harfDegistirme()
{
    UpperCaseLineEdit *araedit = m_form->araedit();
    // Typed Turkish letters become plain capitals, e.g. "çığ" shows as "CIG". That is three
    // characters, so Enter searches and the server receives "CIG".
    harfleriYaz(araedit, QStringLiteral("çığ"));
    QCOMPARE(araedit->text(), QStringLiteral("CIG"));
    enter(araedit);
    QVERIFY(aramaBekle(m_form->stokAramasi()));
    QCOMPARE(m_kayit.al(m_kayit.stokAramalari), QStringList{QStringLiteral("CIG")});

    araedit->clear();
    // Both dotted and dotless i become I, and the blanks stay in place.
    harfleriYaz(araedit, QStringLiteral("ĞÜŞİÖÇ üşö ı i"));
    QCOMPARE(araedit->text(), QStringLiteral("GUSIOC USO I I"));

    // Pasted text keeps its letters (only the upper case applies).
    araedit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("çığ"));
    araedit->paste();
    QCOMPARE(araedit->text(), QStringLiteral("ÇIĞ"));
}

void TestStokAramasi::ucHarfKurali_data()
{
    // Each row gives a box text and whether Enter must send it to the server.
    QTest::addColumn<QString>("metin");
    QTest::addColumn<bool>("aranir");
    // Together the rows show the length is counted after trimming the ends only. " A B " trims to
    // "A B", three characters with the inner blank, while the tab row trims to "AB", two.
    QTest::newRow("two letters between blanks") << QStringLiteral(" AB ") << false;
    QTest::newRow("tab and blanks around two") << QStringLiteral("\tAB  ") << false;
    QTest::newRow("three letters between blanks") << QStringLiteral(" FRE ") << true;
    QTest::newRow("three with a blank inside") << QStringLiteral(" A B ") << true;
}

void TestStokAramasi::ucHarfKurali()
{
    QFETCH(QString, metin);
    QFETCH(bool, aranir);
    // Starting on the basket tab makes the final check show that Enter switches to the stock list.
    m_form->sekmeyeGec(m_form->ssepet());
    m_form->araedit()->setText(metin);
    if (aranir) {
        enter(m_form->araedit());
        QVERIFY(aramaBekle(m_form->stokAramasi()));
        // Sent as it stands, blanks included.
        QCOMPARE(m_kayit.al(m_kayit.stokAramalari), QStringList{metin});
        QVERIFY(m_fake->messages.isEmpty());
    } else {
        enter(m_form->araedit());
        // Exactly one warning is expected, with only an OK button.
        QCOMPARE(m_fake->messageTexts(),
                 QStringList{QStringLiteral("Lütfen en az 3 harf giriniz !")});
        QCOMPARE(m_fake->messages.first().kind, MessageKind::Warning);
        QCOMPARE(m_fake->messages.first().buttons, MessageButtons(MessageButton::Ok));
        // A search would have begun at once: box disabled, animation shown.
        QVERIFY(m_form->araedit()->isEnabled());
        QVERIFY(!m_form->stokAramasi()->araniyor());
        QVERIFY(!m_form->kabuk().mesgul(Mesgul::StokAra));
        // The form is fresh, so the list has never been opened; a refused search must leave it
        // closed.
        QCOMPARE(m_form->stokAramasi()->stok()->isActive(), false);
        QVERIFY(m_kayit.al(m_kayit.stokAramalari).isEmpty());
    }
    // The stock list is active either way.
    QCOMPARE(m_form->sPageControl1()->currentWidget(), m_form->sstoklistesi());
}

void TestStokAramasi::basariliArama()
{
    StokAramasi *s = m_form->stokAramasi();
    DataGrid *grid = s->grid();
    // A filter that matches nothing is set first, so the check below shows that a finished search
    // drops it.
    grid->setColumnFilter(QStringLiteral("MARKA"), QStringLiteral("YOK BÖYLE MARKA"));
    m_form->araedit()->setText(QStringLiteral("fren"));
    // setText bypasses the key conversion, so the lowercase text stays. araeditAra is then given
    // "FREN", and after the search the box's selection is "FREN".
    QVERIFY(m_form->araedit()->text() == QStringLiteral("fren")); // set, not typed
    m_form->araeditAra(QStringLiteral("FREN"));
    // While it runs: box disabled, busy sign shown, grid detached.
    QVERIFY(!m_form->araedit()->isEnabled());
    QVERIFY(m_form->kabuk().mesgul(Mesgul::StokAra));
    // While the search runs, the grid has no table attached.
    QVERIFY(grid->table() == nullptr);
    QVERIFY(aramaBekle(s));

    LocalTable *stok = m_form->stokAramasi()->stok();
    QVERIFY(stok->rowCount() > 0);
    QCOMPARE(grid->table(), stok);
    QVERIFY(!grid->isFiltered());
    QCOMPARE(grid->shownRowCount(), stok->rowCount());
    // The badge and the footers of BARKOD and FINISHKOD all carry the row count.
    QCOMPARE(m_form->rozet(m_form->sstoklistesi()), stok->rowCount());
    QCOMPARE(grid->footerText(QStringLiteral("BARKOD")), QString::number(stok->rowCount()));
    QCOMPARE(grid->footerText(QStringLiteral("FINISHKOD")), QString::number(stok->rowCount()));
    QVERIFY(m_form->araedit()->isEnabled());
    QVERIFY(!m_form->kabuk().mesgul(Mesgul::StokAra));
    QCOMPARE(m_form->araedit()->selectedText(), QStringLiteral("FREN"));
    QVERIFY(m_fake->messages.isEmpty());
    // Money columns formatted; prices of the customer.
    const int fiyat = stok->fieldIndex(QStringLiteral("FIYAT"));
    QCOMPARE(stok->field(fiyat).displayFormat, QStringLiteral("#,###,##0.00"));
    const int adi = stok->fieldIndex(QStringLiteral("ADI"));
    // Every returned row must have a non-empty ADI.
    for (int r = 0; r < stok->rowCount(); ++r)
        QVERIFY(!stok->asString(r, adi).isEmpty());
}

void TestStokAramasi::sonucsuzArama()
{
    // A badge of 7 is set beforehand, so a reset to 0 by the empty result is visible.
    m_form->setRozet(m_form->sstoklistesi(), 7);
    m_form->araeditAra(QStringLiteral("QQXQZW"));
    QVERIFY(aramaBekle(m_form->stokAramasi()));
    QVERIFY(m_form->stokAramasi()->stok()->isActive());
    QCOMPARE(m_form->stokAramasi()->stok()->rowCount(), 0);
    QCOMPARE(m_form->rozet(m_form->sstoklistesi()), 0);
    QVERIFY(m_fake->messages.isEmpty());
    // After a search that finds nothing, the caption keeps its line break; after a failure or a
    // clear it reads "Stok Listesi" instead.
    QCOMPARE(m_form->sekmeBasligi(m_form->sstoklistesi()), QStringLiteral("Stok\nListesi"));
}

void TestStokAramasi::aramaSurerkenTuslar()
{
    // The server holds the search until the checks below are done.
    m_kayit.tut = true;
    // The spy is attached before the search, so an early end would be seen by the isEmpty check.
    QSignalSpy bitti(m_form->stokAramasi(), &StokAramasi::aramaBitti);
    m_form->araeditAra(QStringLiteral("BALATA"));
    QVERIFY(!m_form->araedit()->isEnabled());
    // "Ara", "Temizle" and Enter are all pressed while busy. Only one text reaches the server and
    // the box keeps "BALATA", as checked below.
    m_form->SpeedButton2()->click(); // "Ara"
    m_form->SpeedButton1()->click(); // "Temizle"
    enter(m_form->araedit());
    // Resizing during the search leaves the widths alone.
    DataGrid *grid = m_form->stokAramasi()->grid();
    // Recorded before the resize, to show the widths stay frozen while the search runs.
    const int genislik = grid->columnWidth(QStringLiteral("ADI"));
    m_form->resize(1100, 700);
    QTRY_VERIFY(grid->width() < 1100);
    // Lets any queued resize handling run before the width is compared.
    QCoreApplication::processEvents();
    QVERIFY(!m_form->araedit()->isEnabled());
    QCOMPARE(grid->columnWidth(QStringLiteral("ADI")), genislik);
    QVERIFY(bitti.isEmpty());
    // The flag is cleared before the release, so cleanup does not release a second time.
    m_kayit.tut = false;
    m_kayit.serbest.release();
    QVERIFY(bitti.wait(30000));
    QCOMPARE(m_kayit.al(m_kayit.stokAramalari).size(), 1);
    QCOMPARE(m_form->araedit()->text(), QStringLiteral("BALATA"));
    // The widths were set when the search ended.
    QVERIFY(agirliklaDagitilmis(*grid, grid->stockListWidthMargin()));
}

// The stock list alone in a test shell: the search is made with the text that comes with the
// request, not with what the box holds; the shell's busy state locks the search bar while it
// runs (a second request and "Temizle" do nothing), and the end gives the box the keyboard.
void TestStokAramasi::kabuktaArama()
{
    TestKabuk kabuk;
    kabuk.girisYap(QStringLiteral("BAYI"));
    // A product selection is built for the shell and handed to the stock search together with the
    // stock list page.
    auto *secim = new UrunSecimi(kabuk.oturum(), kabuk, &kabuk);
    auto *s = new StokAramasi(kabuk.oturum(), kabuk, *secim, kabuk.sayfa(Sekme::StokListesi));
    kabuk.sekmeyeGec(Sekme::Sepet);
    // The box text differs from the requested text, so the server record shows which of the two
    // was searched.
    kabuk.araedit()->setText(QStringLiteral("KUTUDAKI"));
    QSignalSpy bitti(s, &StokAramasi::aramaBitti);
    m_kayit.tut = true;
    // The request switches the shell to the stock list at once and marks the search as running
    // before any reply.
    emit kabuk.aramaIstendi(QStringLiteral("BALATA"));
    QCOMPARE(kabuk.etkin(), Sekme::StokListesi);
    QVERIFY(s->araniyor());
    QVERIFY(kabuk.aramaSuruyor());
    QVERIFY(!kabuk.araedit()->isEnabled());
    // A second request, a clear request and a direct araeditAra during the held search are all
    // ignored. Only "BALATA" is recorded and the box text is unchanged.
    emit kabuk.aramaIstendi(QStringLiteral("FREN"));
    emit kabuk.temizlemeIstendi();
    kabuk.araeditAra(QStringLiteral("FREN"));
    QCOMPARE(kabuk.araedit()->text(), QStringLiteral("KUTUDAKI"));
    m_kayit.tut = false;
    m_kayit.serbest.release();
    QVERIFY(bitti.wait(30000));
    // The first argument of aramaBitti is false for a search that reached the server;
    // basarisizArama sees true when the connection fails.
    QCOMPARE(bitti.first().first().toBool(), false);
    QCOMPARE(m_kayit.al(m_kayit.stokAramalari), QStringList{QStringLiteral("BALATA")});
    QVERIFY(!s->araniyor());
    QVERIFY(!kabuk.aramaSuruyor());
    QVERIFY(kabuk.araedit()->isEnabled());
    QVERIFY(s->stok()->rowCount() > 0);
    QCOMPARE(kabuk.rozet(Sekme::StokListesi), s->stok()->rowCount());
    // The shell selects the box's own text at the end, not the searched text.
    QCOMPARE(kabuk.araedit()->selectedText(), QStringLiteral("KUTUDAKI"));
    QVERIFY(m_fake->messages.isEmpty());

    // Now "Temizle" acts: the list and the box are emptied.
    emit kabuk.temizlemeIstendi();
    QCOMPARE(s->stok()->rowCount(), 0);
    QVERIFY(kabuk.araedit()->text().isEmpty());
}

void TestStokAramasi::basarisizArama_data()
{
    // The failure is tried both after rows were shown and as the very first search.
    QTest::addColumn<bool>("onceBasarili");
    QTest::newRow("after a search that found rows") << true;
    QTest::newRow("the first search of the run") << false;
}

void TestStokAramasi::basarisizArama()
{
    QFETCH(bool, onceBasarili);
    // A private server is used so stopping it leaves the shared one running. Declaring the Kayit
    // first makes it outlive the server.
    Kayit kayit;
    auto server = std::make_unique<TestServer>(kaydeden(kayit), demo());
    FakeSystemServices fake;
    TForm1 form;
    oturumAc(form, *server, QStringLiteral("BAYI"));
    form.show();
    if (onceBasarili) {
        form.araeditAra(QStringLiteral("FREN"));
        QVERIFY(aramaBekle(form.stokAramasi()));
        QVERIFY(form.stokAramasi()->stok()->rowCount() > 0);
    }
    // The badge is taken before the failure, to show that the failure does not change it.
    const int rozet = form.rozet(form.sstoklistesi());

    // Stopping the server makes the next call fail to connect.
    server->stop();
    form.araeditAra(QStringLiteral("FREN"));
    QSignalSpy spy(form.stokAramasi(), &StokAramasi::aramaBitti);
    QVERIFY(spy.wait(30000));
    // true marks the failed search.
    QCOMPARE(spy.first().first().toBool(), true);
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    // Even on the first search the list is opened empty, and the caption becomes "Stok Listesi".
    QVERIFY(form.stokAramasi()->stok()->isActive());
    QCOMPARE(form.stokAramasi()->stok()->rowCount(), 0);
    QCOMPARE(form.stokAramasi()->grid()->shownRowCount(), 0);
    QCOMPARE(form.sekmeBasligi(form.sstoklistesi()), QStringLiteral("Stok Listesi"));
    QCOMPARE(form.rozet(form.sstoklistesi()), rozet);
    QVERIFY(form.araedit()->isEnabled());
    QVERIFY(!form.kabuk().mesgul(Mesgul::StokAra));
}

void TestStokAramasi::temizle()
{
    // Before the first search the list is closed: only box and focus change.
    m_form->araedit()->setText(QStringLiteral("ABC"));
    // SpeedButton1 is "Temizle".
    m_form->SpeedButton1()->click();
    QVERIFY(!m_form->stokAramasi()->stok()->isActive());
    QCOMPARE(m_form->sekmeBasligi(m_form->sstoklistesi()), QStringLiteral("Stok\nListesi"));
    QCOMPARE(m_form->araedit()->text(), QString());

    m_form->araeditAra(QStringLiteral("FREN"));
    QVERIFY(aramaBekle(m_form->stokAramasi()));
    // A filter is set after a real search, to show that clearing removes it.
    m_form->stokAramasi()->grid()->setColumnFilter(QStringLiteral("DURUM"), QStringLiteral("Var"));
    // Leaving for another tab shows that "Temizle" brings the stock list back.
    m_form->sekmeyeGec(m_form->sTabSheet2());
    m_form->SpeedButton1()->click();
    QVERIFY(m_form->stokAramasi()->stok()->isActive());
    QCOMPARE(m_form->stokAramasi()->stok()->rowCount(), 0);
    QCOMPARE(m_form->sekmeBasligi(m_form->sstoklistesi()), QStringLiteral("Stok Listesi"));
    QCOMPARE(m_form->sPageControl1()->currentWidget(), m_form->sstoklistesi());
    QVERIFY(!m_form->stokAramasi()->grid()->isFiltered());
    QCOMPARE(m_form->araedit()->text(), QString());
    // Clearing gives the keyboard to the box.
    QVERIFY(m_form->araedit()->hasFocus());
}

void TestStokAramasi::sutunlar()
{
    DataGrid *grid = m_form->stokAramasi()->grid();
    // These are the visible columns for a dealer account right after sign-in.
    QCOMPARE(grid->visibleFields(), QStringList({"BARKOD", "FINISHKOD", "ADI", "MARKA", "MODEL",
                                                 "ANAGRUP", "OZELKOD", "LISTEFIYATI", "FIYAT", "Y",
                                                 "K", "INDIRIM", "NETFIYAT", "KDVDAHIL", "DURUM"}));
    // The chooser offers 20 captions, more than the 15 visible columns, including hidden ones such
    // as "Kod" and "Birim".
    QCOMPARE(
        grid->chooserCaptions(),
        QStringList({"Barkod",     "Kod",          "Açıklama",   "Üretici Kod",     "Diğer Adı",
                     "Oem No",     "Birim",        "Marka",      "Model",           "Ana Grup",
                     "Özel Kod",   "KDV",          "Fiyatı",     "Liste Fiyatı",    "Yeni",
                     "Kampanyalı", "İndirim Oran", "Net Fiyatı", "KDV Dahil Fiyat", "Durum"}));
    // PKOD has no caption of its own, so the field name is shown.
    QCOMPARE(grid->columnCaption(QStringLiteral("PKOD")), QStringLiteral("PKOD"));
    QCOMPARE(grid->rowHeight(), 40);
    QCOMPARE(grid->headerHeight(), 40);
    QVERIFY(grid->isReadOnly());
    // Y and K are two-icon columns; DURUM maps six states to icons and texts.
    for (const GridColumn &c : grid->columns()) {
        if (c.field == QLatin1String("Y") || c.field == QLatin1String("K")) {
            QCOMPARE(c.kind, CellKind::Icon);
            QCOMPARE(c.icons.size(), 2);
        } else if (c.field == QLatin1String("DURUM")) {
            QCOMPARE(c.kind, CellKind::Icon);
            QCOMPARE(c.iconTexts, QStringList({"Yok", "Var", "Telefon Açınız", "Yolda",
                                               "Özel Sipariş", "Tedarik Sürecinde"}));
        }
    }
    // The search's menu is the one the grid shows.
    QMenu *menu = m_form->stokAramasi()->popupMenu();
    QCOMPARE(grid->popupMenu(), menu);
    QStringList metinler;
    for (QAction *a : menu->actions())
        metinler << a->text();
    QCOMPARE(metinler, QStringList({"Sepete Ekle", "Sipariş Bakiyeleriniz", "Siparişleri Göster"}));
}

void TestStokAramasi::hesapTuru_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<bool>("saticiSutunlari");
    QTest::addColumn<bool>("kampanyaSutunu");
    // Only the salesperson and BDM accounts get the cost, remaining and order columns, and only
    // BAYI4 loses the campaign column.
    QTest::newRow("dealer") << "BAYI" << false << true;
    QTest::newRow("salesperson 1") << "SATICI1" << true << true;
    QTest::newRow("salesperson 2") << "SATICI2" << true << true;
    QTest::newRow("BDM dealer") << "BDMBAYI" << true << true;
    QTest::newRow("type 3") << "BAYI3" << false << true;
    QTest::newRow("type 4") << "BAYI4" << false << false;
}

void TestStokAramasi::hesapTuru()
{
    QFETCH(QString, kullanici);
    QFETCH(bool, saticiSutunlari);
    QFETCH(bool, kampanyaSutunu);
    // The form from init is already signed in as BAYI, so this second sign-in must switch the
    // columns to the new account kind.
    oturumAc(*m_form, *m_server, kullanici);
    DataGrid *grid = m_form->stokAramasi()->grid();
    for (const char *f : {"MALIYET", "KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
        // Each account-dependent column is either both shown and offered in the chooser, or
        // neither.
        QCOMPARE(grid->isColumnVisible(QLatin1String(f)), saticiSutunlari);
        QCOMPARE(grid->isColumnOffered(QLatin1String(f)), saticiSutunlari);
    }
    QCOMPARE(grid->isColumnVisible(QStringLiteral("K")), kampanyaSutunu);
    QCOMPARE(grid->chooserCaptions().contains(QStringLiteral("Kampanyalı")), kampanyaSutunu);
}

void TestStokAramasi::genislikler()
{
    DataGrid *grid = m_form->stokAramasi()->grid();
    m_form->araeditAra(QStringLiteral("FREN"));
    QVERIFY(aramaBekle(m_form->stokAramasi()));
    // Visible weights at start: 2+2+3+2+2+2+2+2+2+1+1+1+2+2+1 = 27, sharing what the columns
    // kept whole leave.
    QVERIFY(agirliklaDagitilmis(*grid, grid->stockListWidthMargin()));
    // The rule follows the window's size.
    const int once = grid->width();
    m_form->resize(1200, 700);
    QTRY_VERIFY(grid->width() != once);
    // Retried, because the new widths may come from events handled after the grid's width changes.
    QTRY_VERIFY(agirliklaDagitilmis(*grid, grid->stockListWidthMargin()));
}

void TestStokAramasi::orjinalFiyatlar()
{
    OrjinalFiyatlar *o = m_form->orjinalFiyatlar();
    m_form->sekmeyeGec(m_form->sTabSheet2());
    // The box keeps this object name.
    QCOMPARE(o->kervoedit()->objectName(), QStringLiteral("kervoedit"));
    // A single blank does nothing.
    o->kervoedit()->setText(QStringLiteral(" "));
    enter(o->kervoedit());
    // A search would have begun at once: box disabled, animation shown.
    QVERIFY(o->kervoedit()->isEnabled());
    QVERIFY(!m_form->kabuk().mesgul(Mesgul::KervoAra));
    QVERIFY(m_kayit.al(m_kayit.orjinalAramalari).isEmpty());

    // No minimum length and no letter replacement: "ö" is typed as it is.
    o->kervoedit()->clear();
    harfleriYaz(o->kervoedit(), QStringLiteral("ö"));
    QCOMPARE(o->kervoedit()->text(), QStringLiteral("Ö"));
    // The spy is attached before Enter, so the end cannot be missed.
    QSignalSpy spy(o, &OrjinalFiyatlar::aramaBitti);
    enter(o->kervoedit());
    // Right after Enter, before any reply arrives, the box is disabled and the busy sign is set.
    QVERIFY(!o->kervoedit()->isEnabled());
    QVERIFY(m_form->kabuk().mesgul(Mesgul::KervoAra));
    QVERIFY(spy.wait(30000));
    QCOMPARE(m_kayit.al(m_kayit.orjinalAramalari), QStringList{QStringLiteral("Ö")});
    LocalTable *liste = m_form->orjinalFiyatlar()->KERVOLISTE();
    QVERIFY(liste->rowCount() > 0);
    // After the search the current record is the first row.
    QCOMPARE(liste->recNo(), 0);
    QCOMPARE(o->grid()->shownRowCount(), liste->rowCount());
    // The count is shown in the KOD column's footer.
    QCOMPARE(o->grid()->footerText(QStringLiteral("KOD")), QString::number(liste->rowCount()));
    QCOMPARE(o->grid()->visibleFields(), QStringList({"KOD", "ACIKLAMA", "KDVHARIC", "KDVDAHIL"}));
    QCOMPARE(o->grid()->columnCaption(QStringLiteral("KDVHARIC")), QStringLiteral("KDV Hariç"));
    QVERIFY(o->kervoedit()->isEnabled());
    QVERIFY(o->grid()->isEnabled());
    QVERIFY(!m_form->kabuk().mesgul(Mesgul::KervoAra));
    QCOMPARE(o->kervoedit()->selectedText(), QStringLiteral("Ö"));
    QVERIFY(m_fake->messages.isEmpty());

    // This button empties both the list and the box.
    o->sSpeedButton3()->click();
    QCOMPARE(liste->rowCount(), 0);
    QCOMPARE(o->kervoedit()->text(), QString());
}

void TestStokAramasi::orjinalFiyatlarBaglantiYok()
{
    // A private server, so that stopping it leaves the shared one running.
    Kayit kayit;
    auto server = std::make_unique<TestServer>(kaydeden(kayit), demo());
    FakeSystemServices fake;
    TForm1 form;
    oturumAc(form, *server, QStringLiteral("BAYI"));
    OrjinalFiyatlar *o = form.orjinalFiyatlar();
    QSignalSpy spy(o, &OrjinalFiyatlar::aramaBitti);
    o->kervoedit()->setText(QStringLiteral("ORJ"));
    // Ara is called directly with the box text, with no key press involved.
    o->Ara();
    QVERIFY(spy.wait(30000));
    const int satirlar = form.orjinalFiyatlar()->KERVOLISTE()->rowCount();
    QVERIFY(satirlar > 0);

    server->stop();
    o->kervoedit()->setText(QStringLiteral("BAŞKA"));
    o->Ara();
    // The same spy is reused; wait returns on the next emission, the one from this failed search.
    QVERIFY(spy.wait(30000));
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
    // The previous rows stay.
    QCOMPARE(form.orjinalFiyatlar()->KERVOLISTE()->rowCount(), satirlar);
    QCOMPARE(o->grid()->shownRowCount(), satirlar);
    // After the failure the box is usable again.
    QVERIFY(o->kervoedit()->isEnabled());
}

// QTEST_MAIN supplies main, creating the application object the widgets need and running each
// private slot as a test.
QTEST_MAIN(TestStokAramasi)
#include "tst_stokaramasi.moc"
