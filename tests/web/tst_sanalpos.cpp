// The "Sanal Pos" tab and the web site item of the main window against a live application server:
// the balance on every activation, the payment address, the embedded view or the external
// browser by the engine's version, the refusals.
#include "app/form1.h"
#include "buildconfig.h"
#include "calls/methodregistry.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/uppercaselineedit.h"
#include "storage/database.h"
#include "testserver.h"
#include "web/sanalpos.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QUrlQuery>

#include <atomic>
#include <cmath>

using namespace kervo;

namespace {

// While set, the server answers CariDurumVer with an empty text.
std::atomic<bool> g_bosBakiye{false};
// Counts every CariDurumVer call the server handles, the empty answers included, so a test can
// check that each activation of the tab asks for the balance again; init resets it.
std::atomic<int> g_bakiyeCagrisi{0};

// The payment page address up to and including the '?': every address from odemeSayfasiAdresi is
// expected to be this prefix followed by the query of the row.
const QString kSayfa = QStringLiteral("https://") + QStringLiteral(KERVO_DEALER_WEB_HOST) +
                       QStringLiteral("/velkart.html?");
// The Chrome path that anaPencere makes the form's lookup return; the tests compare the started
// program with it.
const QString kChrome = QStringLiteral("/opt/google/chrome/chrome");

} // namespace

// Each test builds its own main window next to a FakeSystemServices, and checks the programs
// started, URLs opened and messages recorded by that fake. All tests share one server started in
// initTestCase.
class TestSanalPos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void adres_data();
    void adres();
    void motorSurumu_data();
    void motorSurumu();
    void disTarayici();
    void gomuluGorunum();
    void tarayiciYok_data();
    void tarayiciYok();
    void bakiyeYok_data();
    void bakiyeYok();
    void webSitesi();

private:
    std::unique_ptr<TForm1> anaPencere(FakeSystemServices &fake);
    QString beklenenBakiye(qint32 carino);
    std::unique_ptr<TestServer> m_server;
};

// The server starts once for the whole run, with demo data and without logging.
void TestSanalPos::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(
        [](appserver::MethodRegistry &r) {
            // The registered handler is copied out before it is replaced, and the wrapper captures
            // that copy by value so it can still call it. The dereference requires CariDurumVer to
            // be registered already.
            const appserver::MethodHandler asil = *r.find("CariDurumVer");
            r.replace("CariDurumVer",
                      [asil](const appserver::CallArgs &args, appserver::CallResult &result,
                             appserver::Database &db) {
                          ++g_bakiyeCagrisi;
                          // While g_bosBakiye is set, the real handler is skipped and the result
                          // is an empty string in place of the balance.
                          if (g_bosBakiye)
                              result.value = std::string();
                          else
                              asil(args, result, db);
                      });
        },
        o);
}

// Runs before every test function and every data row, so one row's empty-balance mode or call
// count does not carry over into the next.
void TestSanalPos::init()
{
    g_bosBakiye = false;
    g_bakiyeCagrisi = 0;
}

// Signs in as BAYI and sets account 1 with a firm name containing an ampersand and blanks, so the
// encoded address is exercised in every test. Each test declares its fake before calling this, so
// the form is destroyed before the fake.
std::unique_ptr<TForm1> TestSanalPos::anaPencere(FakeSystemServices &fake)
{
    auto form = std::make_unique<TForm1>();
    TestServer::signIn(form->bagc(), QStringLiteral("BAYI"));
    form->sbilgi().SetCARINO(1);
    form->sbilgi().SetCariAdi(QStringLiteral("YILDIZ OTO & ORTAK"));
    // Defaults for the hooks, which tests replace after this returns. Version 0 is below 110 (see
    // the motorSurumu rows), so by default the page goes to an external browser.
    form->sanalPos()->motorSurumu = [] { return 0; };
    form->sanalPos()->chromeYolu = [] { return kChrome; };
    form->show();
    return form;
}

// The balance as the statement ends: debits less credits, in kuruş.
QString TestSanalPos::beklenenBakiye(qint32 carino)
{
    // Reads the balance directly from the server's database. COALESCE turns an account with no
    // statement rows into 0, which becomes "0,00".
    appserver::Statement st = m_server->database().prepare(
        "SELECT COALESCE(SUM(BORC), 0) - COALESCE(SUM(ALACAK), 0) FROM ekstre WHERE CARINO = ?");
    st.bind(1, carino);
    st.step();
    // Rounds to whole kuruş, then uses a comma for the decimal point, with no thousands separator.
    // For example, debits of 300 and credits of 199.5 give 100.5, which becomes 10050 / 100 and
    // then "100,50".
    return QString::number(std::round(st.real(0) * 100) / 100, 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// The firm name is the only value that needs encoding in these rows. A space becomes %20, &
// becomes %26, # becomes %23, = becomes %3D, + becomes %2B, % becomes %25, and Turkish letters
// become their UTF-8 bytes. sube is always KERVE, and the balance's comma and dot stay as they
// are.
void TestSanalPos::adres_data()
{
    QTest::addColumn<int>("carino");
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QString>("bakiye");
    QTest::addColumn<QString>("sorgu");
    QTest::newRow("plain values") << 1234 << "ABC"
                                  << "100,50"
                                  << "carino=1234&sube=KERVE&firmasi=ABC&bakiye=100,50";
    QTest::newRow("ampersand and blanks in the firm name")
        << 7 << "A & B OTO"
        << "-12,00"
        << "carino=7&sube=KERVE&firmasi=A%20%26%20B%20OTO&bakiye=-12,00";
    QTest::newRow("hash, equals and plus")
        << 7 << "NO#1=2+3"
        << "1.250,00"
        << "carino=7&sube=KERVE&firmasi=NO%231%3D2%2B3&bakiye=1.250,00";
    QTest::newRow("Turkish letters as UTF-8") << 7 << "ÖZ ŞAHİN"
                                              << "0,00"
                                              << "carino=7&sube=KERVE&firmasi=%C3%96Z%20%C5%9E"
                                                 "AH%C4%B0N&bakiye=0,00";
    QTest::newRow("percent sign") << 7 << "%100 OTO"
                                  << "5,00"
                                  << "carino=7&sube=KERVE&firmasi=%25100%20OTO&bakiye=5,00";
}

// Each value is encoded on its own: the page reads back exactly the four values.
void TestSanalPos::adres()
{
    QFETCH(int, carino);
    QFETCH(QString, firma);
    QFETCH(QString, bakiye);
    QFETCH(QString, sorgu);
    // First the exact text is compared. Then it is parsed strictly and all four items are decoded,
    // so an unencoded & in the firm name would split off a fifth item and fail the count.
    const QString a = odemeSayfasiAdresi(carino, firma, bakiye);
    QCOMPARE(a, kSayfa + sorgu);
    const QUrlQuery q(QUrl(a, QUrl::StrictMode));
    QCOMPARE(q.queryItems(QUrl::FullyDecoded).size(), 4);
    QCOMPARE(q.queryItemValue(QStringLiteral("carino"), QUrl::FullyDecoded),
             QString::number(carino));
    QCOMPARE(q.queryItemValue(QStringLiteral("sube"), QUrl::FullyDecoded), QStringLiteral("KERVE"));
    QCOMPARE(q.queryItemValue(QStringLiteral("firmasi"), QUrl::FullyDecoded), firma);
    QCOMPARE(q.queryItemValue(QStringLiteral("bakiye"), QUrl::FullyDecoded), bakiye);
}

// The embedded view is used from version 110 up: 109 is refused and 110 is accepted. The row for
// 11 checks that a small number is not taken for 110.
void TestSanalPos::motorSurumu_data()
{
    QTest::addColumn<int>("surum");
    QTest::addColumn<bool>("gomulu");
    QTest::newRow("no engine") << 0 << false;
    QTest::newRow("11 is not 110") << 11 << false;
    QTest::newRow("109") << 109 << false;
    QTest::newRow("110") << 110 << true;
    QTest::newRow("120") << 120 << true;
}

void TestSanalPos::motorSurumu()
{
    QFETCH(int, surum);
    QFETCH(bool, gomulu);
    QCOMPARE(gomuluGorunumKullanilir(surum), gomulu);
}

// Below the engine version the page opens in Chrome, maximised, with the balance the server
// gives; the tab stays; every activation asks again.
void TestSanalPos::disTarayici()
{
    FakeSystemServices fake;
    auto form = anaPencere(fake);
    // Version 11 is below 110, so the page must go to Chrome and not to the embedded view.
    form->sanalPos()->motorSurumu = [] { return 11; };
    form->sekmeyeGec(form->sanalkart());
    QCOMPARE(fake.messageTexts(), QStringList());
    // Exactly one program is started: the Chrome path with --start-maximized and then the address.
    QCOMPARE(fake.startedPrograms.size(), 1);
    QCOMPARE(fake.startedPrograms[0].first, kChrome);
    const QString adres =
        odemeSayfasiAdresi(1, QStringLiteral("YILDIZ OTO & ORTAK"), beklenenBakiye(1));
    QCOMPARE(fake.startedPrograms[0].second,
             (QStringList{QStringLiteral("--start-maximized"), adres}));
    QVERIFY(adres.contains(QStringLiteral("firmasi=YILDIZ%20OTO%20%26%20ORTAK&bakiye=")));
    QCOMPARE(form->sPageControl1()->currentWidget(), form->sanalkart());
    // An empty address on the embedded view shows that nothing was loaded into it.
    QVERIFY(form->sanalPos()->sitem()->adres().isEmpty());
    QCOMPARE(g_bakiyeCagrisi.load(), 1);

    // Switching away and back is a second activation: it makes a second CariDurumVer call and
    // starts Chrome a second time.
    form->sekmeyeGec(form->sstoklistesi());
    form->sekmeyeGec(form->sanalkart());
    QCOMPARE(g_bakiyeCagrisi.load(), 2);
    QCOMPARE(fake.startedPrograms.size(), 2);
}

void TestSanalPos::gomuluGorunum()
{
    FakeSystemServices fake;
    auto form = anaPencere(fake);
    // At 110 the embedded view is used, so no program may start and no URL may open.
    form->sanalPos()->motorSurumu = [] { return 110; };
    form->sekmeyeGec(form->sanalkart());
    QVERIFY(fake.messages.isEmpty());
    QVERIFY(fake.startedPrograms.isEmpty());
    WebGorunumu *sitem = form->sanalPos()->sitem();
    // The view must carry this object name and sit inside the tab's page.
    QCOMPARE(sitem->objectName(), QStringLiteral("sitem"));
    QCOMPARE(sitem->parentWidget(), form->sanalkart());
    QCOMPARE(sitem->adres(),
             odemeSayfasiAdresi(1, QStringLiteral("YILDIZ OTO & ORTAK"), beklenenBakiye(1)));
}

// In every row the fake's program start fails. The rows differ in the Chrome path given (none,
// blanks only, or the real path) and in whether the default browser opens the URL.
void TestSanalPos::tarayiciYok_data()
{
    QTest::addColumn<QString>("chrome");
    QTest::addColumn<bool>("chromeBaslar");  // the found Chrome starts
    QTest::addColumn<bool>("varsayilanVar"); // the system has a default browser
    // Without Chrome or Chromium the page opens in the system's default browser.
    QTest::newRow("no Chrome") << QString() << false << true;
    QTest::newRow("a path of blanks") << QStringLiteral("  \t") << false << true;
    QTest::newRow("Chrome does not start") << kChrome << false << true;
    // No browser at all: the user is told, naming the address.
    QTest::newRow("no browser at all") << QString() << false << false;
}

void TestSanalPos::tarayiciYok()
{
    QFETCH(QString, chrome);
    QFETCH(bool, chromeBaslar);
    QFETCH(bool, varsayilanVar);
    FakeSystemServices fake;
    // These results decide what the fake answers when a program is started or a URL is opened.
    fake.startProgramResult = chromeBaslar;
    fake.openUrlResult = varsayilanVar;
    auto form = anaPencere(fake);
    form->sanalPos()->chromeYolu = [chrome] { return chrome; };
    form->sekmeyeGec(form->sanalkart());
    const QString adres =
        odemeSayfasiAdresi(1, QStringLiteral("YILDIZ OTO & ORTAK"), beklenenBakiye(1));
    // The address goes to the browser as it is: its values stay encoded once.
    QCOMPARE(fake.openedUrls, QList<QUrl>{QUrl::fromEncoded(adres.toLatin1())});
    // The encoded form must equal the address byte for byte, so the values were not decoded and
    // encoded again. This holds even in the row without a browser, where the open is still
    // attempted.
    QCOMPARE(fake.openedUrls.first().toEncoded(), adres.toLatin1());
    QVERIFY(form->sanalPos()->sitem()->adres().isEmpty());
    // Whether or not a browser opens, the tab stays active.
    QCOMPARE(form->sPageControl1()->currentWidget(), form->sanalkart());
    if (varsayilanVar) {
        QVERIFY(fake.messages.isEmpty());
        // The embedded view shows a notice with the address in place of the page.
        QCOMPARE(form->sanalPos()->sitem()->bilgi(),
                 QStringLiteral("Ödeme sayfası internet tarayıcınızda açıldı:\r\n") + adres);
    } else {
        // Without any browser, the warning names the URL as the fake recorded it.
        QCOMPARE(fake.messageTexts(),
                 QStringList{QStringLiteral("Bu sayfayı açacak bir internet tarayıcısı "
                                            "bulunamadı.\r\nAdres: ") +
                             fake.openedUrls.first().toString()});
        QCOMPARE(fake.messages.first().kind, MessageKind::Warning);
    }
}

void TestSanalPos::bakiyeYok_data()
{
    // Two causes lead to the same outcome: an empty balance from the server, or no server at all.
    QTest::addColumn<bool>("sunucuKapali");
    QTest::newRow("the server answers an empty balance") << false;
    QTest::newRow("the server cannot be reached") << true;
}

// Without a balance no page opens: the message, and the stock list tab becomes active.
void TestSanalPos::bakiyeYok()
{
    QFETCH(bool, sunucuKapali);
    FakeSystemServices fake;
    auto form = anaPencere(fake);
    // A second server is started only for its port. Once it is stopped, the connection points to a
    // port where nothing listens.
    TestServer kapali;
    if (sunucuKapali) {
        pointAt(form->bagc(), QStringLiteral("127.0.0.1"), QString::number(kapali.port()),
                "KERVO_TEST_ADRES_YOK");
        kapali.stop();
    } else {
        // With this flag set, the wrapped handler from initTestCase answers with an empty string.
        g_bosBakiye = true;
    }
    form->sekmeyeGec(form->sanalkart());
    // Both causes show the same error message.
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !")});
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    // The stock list tab is made active in place of the payment tab.
    QCOMPARE(form->sPageControl1()->currentWidget(), form->sstoklistesi());
    QVERIFY(fake.startedPrograms.isEmpty());
    QVERIFY(form->sanalPos()->sitem()->adres().isEmpty());
}

// The web site item opens the public site with the default handler, then the search text is
// selected and focused.
void TestSanalPos::webSitesi()
{
    FakeSystemServices fake;
    auto form = anaPencere(fake);
    // The window must be active before the focus checks below can mean anything.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The text is deselected and focus is moved elsewhere, so the selection and focus checked
    // after the trigger must come from the menu item itself.
    form->araedit()->setText(QStringLiteral("FREN"));
    form->araedit()->deselect();
    form->sPageControl1()->setFocus();
    form->webSitesiMenusu()->trigger();
    // The public site opens over http at KERVO_WEB_HOST with the default handler, not through
    // Chrome.
    QCOMPARE(fake.openedUrls,
             QList<QUrl>{QUrl(QStringLiteral("http://") + QStringLiteral(KERVO_WEB_HOST) +
                              QStringLiteral("/"))});
    QCOMPARE(QApplication::focusWidget(), form->araedit());
    QCOMPARE(form->araedit()->selectedText(), QStringLiteral("FREN"));
    QVERIFY(fake.messages.isEmpty());

    // Without a browser the user is told instead of nothing happening.
    fake.openUrlResult = false;
    // The first trigger produced no message, so after this one the list holds only this warning.
    form->webSitesiMenusu()->trigger();
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral("Bu sayfayı açacak bir internet tarayıcısı bulunamadı."
                                        "\r\nAdres: http://") +
                         QStringLiteral(KERVO_WEB_HOST) + QStringLiteral("/")});
}

// QTEST_MAIN is used because the tests build widgets and need a QApplication.
QTEST_MAIN(TestSanalPos)
#include "tst_sanalpos.moc"
