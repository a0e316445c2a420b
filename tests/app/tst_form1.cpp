// The main window offscreen: start-up state, tabs, badges, search bar, menu, exit question,
// theme by date and the account-kind rule.
#include "app/form1.h"
#include "app/tema.h"
#include "buildconfig.h"
#include "common/oturum.h"
#include "content/dosyalar.h"
#include "content/kalemlistesi.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/marqueeline.h"
#include "platform/widgets/uppercaselineedit.h"
#include "web/mailform.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kervo;

namespace {
// A main window whose login answers as told.
class GirisliForm : public TForm1
{
public:
    // The answer given here is what every later GirisGoster call on this form returns, so a test
    // fixes the outcome of the login before Acilis runs.
    explicit GirisliForm(bool kabul)
        : m_kabul(kabul)
    {
    }
    // Replaces the login window: no dialog is shown, the call is only counted and answered, which
    // lets acilis check that Acilis asks exactly once and then follows the answer.
    bool GirisGoster() override
    {
        ++girisler;
        return m_kabul;
    }
    // Starts at 0 and is read directly by the test after Acilis.
    int girisler = 0;

private:
    bool m_kabul;
};
} // namespace

// Each slot declares its FakeSystemServices before its TForm1, so by C++ destruction order the
// form is destroyed first while the fake services still exist.
class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void baslangicDurumu();
    void sekmeler();
    void rozetler();
    void ustBantVeBilgileriYaz();
    void aramaCubugu();
    void genelMenu();
    void durumAciklamasi();
    void altBant();
    void ilkGosterim();
    void cikisSorusu_data();
    void cikisSorusu();
    void tema_data();
    void tema();
    void hesapTuru_data();
    void hesapTuru();
    void acilis_data();
    void acilis();
    void banner();

private:
    QString m_port;
};

// Runs once before every slot, so each form built later reads the same server setting from the
// environment.
void TestForm1::initTestCase()
{
    // A port nothing listens on: taken from the system, then given back. A fixed number could
    // belong to another program on the machine that runs the tests.
    QTcpServer yer;
    // Port 0 asks the system for a free port; serverPort then tells which one it chose.
    QVERIFY(yer.listen(QHostAddress::LocalHost, 0));
    m_port = QString::number(yer.serverPort());
    // Closing gives the port back, so connection attempts find nothing listening there; the tab
    // load in sekmeler relies on having no server.
    yer.close();
    // baslangicDurumu checks that the form's connection takes its host and port from this value.
    qputenv("KERVO_SERVER", ("127.0.0.1:" + m_port).toUtf8());
}

void TestForm1::baslangicDurumu()
{
    // The fake values are what the form reads at construction to fill sbilgi; each check below
    // traces one of them.
    FakeSystemServices fake;
    // Only the part before the first dot is expected as the computer name: "bayi-pc.kervo.local"
    // gives "bayi-pc".
    fake.computer = QStringLiteral("bayi-pc.kervo.local");
    fake.user = QStringLiteral("ahmet");
    // The IPv6 address comes first, yet the expected address is the IPv4 one, so the form must
    // skip the IPv6 entry rather than take the first.
    fake.addresses = {QStringLiteral("fe80::2"), QStringLiteral("192.168.1.20")};
    // The blanks around the disk serial and its lower case are expected to be trimmed and
    // upper-cased in BILGISAYARID.
    fake.diskDirect[0] = QStringLiteral(" wd-wcc6y4kj8rz1 ");
    TForm1 form;

    QCOMPARE(form.windowTitle(),
             QStringLiteral("KERVO Otomotiv Online Sipariş Programı (Dalvire)"));
    // No display name is set, so nothing is appended to the titles of windows and messages.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Both exchange rates start at 1.0 before any are loaded.
    QCOMPARE(form.oturum()._USDKUR, 1.0);
    QCOMPARE(form.oturum()._EURKUR, 1.0);
    QCOMPARE(form._acilisadet, 0);
    QVERIFY(!form.dosyalar()->_indirmeyapiliyormu);
    QVERIFY(form.benimbakiyesiparisler.isNull());

    QCOMPARE(form.sbilgi().BilgiSayarAdi(), QStringLiteral("bayi-pc"));
    QCOMPARE(form.sbilgi().BilgisayarKullanici(), QStringLiteral("ahmet"));
    QCOMPARE(form.sbilgi().Icip(), QStringLiteral("192.168.1.20"));
    QCOMPARE(form.sbilgi().BILGISAYARID(), QStringLiteral("WD-WCC6Y4KJ8RZ1"));

    // The connection holds the parameters but stays closed, since nothing has logged in.
    QCOMPARE(form.bagc().param(QStringLiteral("HostName")), QStringLiteral("127.0.0.1"));
    QCOMPARE(form.bagc().param(QStringLiteral("Port")), m_port);
    QVERIFY(!form.bagc().isOpen());

    // The screens' lists, each under its own name.
    for (const char *ad : {"stok", "KERVOLISTE", "sepet", "kargo", "ONCEKILER", "EKSTRE", "YENILER",
                           "kampstok", "duyurular", "dosyatable"})
        QVERIFY2(form.findChild<LocalTable *>(QLatin1String(ad)), ad);
    QVERIFY(fake.messages.isEmpty());
}

void TestForm1::sekmeler()
{
    FakeSystemServices fake;
    TForm1 form;
    // names, captions and pages are parallel lists in tab order; all three have 11 entries,
    // matching the tab count checked below.
    const QStringList names{"sstoklistesi", "ssepet",      "sonceki",         "sccariekstre",
                            "syeniler",     "skampanyali", "sTabSheetduyuru", "sTabbakiyeler",
                            "sTabSheet2",   "tabdosyalar", "sanalkart"};
    const QStringList captions{QStringLiteral("Stok\nListesi"),      QStringLiteral("Sepet"),
                               QStringLiteral("Sipariş\nDurumları"), QStringLiteral("Cari Ekstre"),
                               QStringLiteral("Yeni\nStoklar"),      QStringLiteral("Kampanyalı"),
                               QStringLiteral("Duyurular"),          QStringLiteral("Bakiyeler"),
                               QStringLiteral("Orjinal\nFiyatlar"),  QStringLiteral("Dosyalar"),
                               QStringLiteral("Sanal Pos")};
    const QList<QWidget *> pages{form.sstoklistesi(),    form.ssepet(),        form.sonceki(),
                                 form.sccariekstre(),    form.syeniler(),      form.skampanyali(),
                                 form.sTabSheetduyuru(), form.sTabbakiyeler(), form.sTabSheet2(),
                                 form.tabdosyalar(),     form.sanalkart()};
    BadgeTabWidget *tabs = form.sPageControl1();
    QCOMPARE(tabs->objectName(), QStringLiteral("sPageControl1"));
    QCOMPARE(tabs->count(), 11);
    // For each index, the page must carry its object name, be the widget the accessor returns,
    // show its caption, and have an icon that renders at 32x32.
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), names[i]);
        QCOMPARE(tabs->widget(i), pages[i]);
        QCOMPARE(tabs->tabText(i), captions[i]);
        QVERIFY2(!tabs->tabIcon(i).isNull(), qPrintable(names[i]));
        QVERIFY(!tabs->tabIcon(i).pixmap(32, 32).isNull());
        QCOMPARE(form.findChild<QWidget *>(names[i]), pages[i]);
    }
    // After construction the stock list is the current tab.
    QCOMPARE(tabs->currentWidget(), form.sstoklistesi());

    // The new items tab loads its list (no server here): the load ends before the services go.
    QSignalSpy yuklendi(form.yeniler(), &KalemListesi::yuklemeBitti);
    // Switching tabs starts the load; with nothing listening it still ends, and waiting for the
    // signal keeps the load from outliving the fake services.
    form.sekmeyeGec(form.syeniler());
    QCOMPARE(tabs->currentWidget(), form.syeniler());
    QVERIFY(yuklendi.wait(20000));
    // A caption set on a page is read back through the same page.
    form.setSekmeBasligi(form.sstoklistesi(), QStringLiteral("Stok Listesi"));
    QCOMPARE(form.sekmeBasligi(form.sstoklistesi()), QStringLiteral("Stok Listesi"));
}

void TestForm1::rozetler()
{
    FakeSystemServices fake;
    TForm1 form;
    // -1 means no badge has been set; 0 is a real value and is stored as such.
    QCOMPARE(form.rozet(form.ssepet()), -1);
    form.setRozet(form.ssepet(), 12);
    form.setRozet(form.sTabSheetduyuru(), 0);
    QCOMPARE(form.rozet(form.ssepet()), 12);
    // The stored badge sits on the tab widget at the page's index: the basket is tab 1.
    QCOMPARE(form.sPageControl1()->badge(1), 12);
    QCOMPARE(form.rozet(form.sTabSheetduyuru()), 0);

    // A hidden tab keeps its badge.
    form.sbilgi().SetMusteriTipi(4);
    // Kind 4 hides the campaign tab (see hesapTuru), and setting its badge afterwards still keeps
    // the value.
    form.SutunlariUyarla();
    form.setRozet(form.skampanyali(), 3);
    QCOMPARE(form.rozet(form.skampanyali()), 3);
}

void TestForm1::ustBantVeBilgileriYaz()
{
    FakeSystemServices fake;
    TForm1 form;
    // Collects every label's text to find the three fixed captions, each ending in a blank.
    QStringList captions;
    for (QLabel *l : form.findChildren<QLabel *>())
        captions << l->text();
    for (const QString &c :
         {QStringLiteral("Kullanıcı: "), QStringLiteral("Firma: "), QStringLiteral("Temsilci: ")})
        QVERIFY2(captions.contains(c), qPrintable(c));
    QCOMPARE(form.kullanicilbl()->objectName(), QStringLiteral("kullanicilbl"));
    QCOMPARE(form.cariadilbl()->objectName(), QStringLiteral("cariadilbl"));
    QCOMPARE(form.saticilbl()->objectName(), QStringLiteral("saticilbl"));

    // sbilgi returns a reference, so the setters change the form's own data; BilgileriYaz then
    // copies it into the labels.
    TSonucBilgisi &s = form.sbilgi();
    s.SetADI(QStringLiteral("BAYİ"));
    s.SetCariAdi(QStringLiteral("ÖZTÜRK OTO YEDEK PARÇA LTD. ŞTİ."));
    s.SetSaticiAdi(QStringLiteral("Ayşe Çelik"));
    s.SetSaticiTelefon(QStringLiteral("0532 111 22 33"));
    s.SetSaticiMail(QStringLiteral("ayse@kervo.com.tr"));
    form.BilgileriYaz();
    QCOMPARE(form.kullanicilbl()->text(), QStringLiteral("BAYİ"));
    QCOMPARE(form.cariadilbl()->text(), QStringLiteral("ÖZTÜRK OTO YEDEK PARÇA LTD. ŞTİ."));
    // The salesperson label is built as name, " Telefonu: ", phone, " email: ", mail.
    QCOMPARE(form.saticilbl()->text(),
             QStringLiteral("Ayşe Çelik Telefonu: 0532 111 22 33 email: ayse@kervo.com.tr"));

    s.SetSaticiAdi(QString());
    s.SetSaticiTelefon(QString());
    s.SetSaticiMail(QString());
    form.BilgileriYaz();
    // With all three parts empty only the fixed words and their blanks remain.
    QCOMPARE(form.saticilbl()->text(), QStringLiteral(" Telefonu:  email: "));
}

void TestForm1::aramaCubugu()
{
    FakeSystemServices fake;
    TForm1 form;
    UpperCaseLineEdit *ara = form.araedit();
    QCOMPARE(ara->objectName(), QStringLiteral("araedit"));
    // Each character goes as its own key event with text, so the upper-case edit converts it on
    // input: both "ı" and "i" become "I", giving "FREN II".
    for (QChar c : QStringLiteral("fren ıi"))
        QTest::sendKeyEvent(QTest::Click, ara, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(ara->text(), QStringLiteral("FREN II"));

    QCOMPARE(form.SpeedButton2()->toolTip(), QStringLiteral("Ara"));
    QCOMPARE(form.SpeedButton1()->toolTip(), QStringLiteral("Temizle"));
    QVERIFY(!form.SpeedButton2()->icon().isNull());
    QVERIFY(!form.SpeedButton1()->icon().isNull());

    // Screens attached to the signals may run a search, which disables the box until it ends.
    QSignalSpy arama(&form, &TForm1::aramaIstendi);
    QSignalSpy temizle(&form, &TForm1::temizlemeIstendi);
    // The screens receive the search text with the request.
    QSignalSpy kabukArama(&form.kabuk(), &Kabuk::aramaIstendi);
    QSignalSpy kabukTemizle(&form.kabuk(), &Kabuk::temizlemeIstendi);
    // Return in the box asks for a search just as the Ara button does; the shell's signal carries
    // the box text.
    QTest::keyClick(ara, Qt::Key_Return);
    QCOMPARE(arama.size(), 1);
    QCOMPARE(kabukArama.last().first().toString(), QStringLiteral("FREN II"));
    // A screen may disable the box during a search, so the test waits for it to come back before
    // the next press.
    QTRY_VERIFY(ara->isEnabled());
    form.SpeedButton2()->click();
    QCOMPARE(arama.size(), 2);
    QTRY_VERIFY(ara->isEnabled());
    form.SpeedButton1()->click();
    QCOMPARE(temizle.size(), 1);
    QCOMPARE(kabukTemizle.size(), 1);
    // A search is running (the shell's busy state): the box takes no input, its animation shows,
    // and neither button nor a text from a screen asks for anything.
    const QString kutuda = ara->text();
    // The stock search busy state is the one that locks the box and shows its animation.
    form.kabuk().setMesgul(Mesgul::StokAra, true);
    QVERIFY(!ara->isEnabled());
    QVERIFY(!form.findChild<BusyIndicator *>(QStringLiteral("gifstokara"))->isHidden());
    form.SpeedButton2()->click();
    form.SpeedButton1()->click();
    // A search asked by a screen while busy is ignored: the text stays and no signal is counted.
    form.kabuk().araeditAra(QStringLiteral("BALATA"));
    QCOMPARE(ara->text(), kutuda);
    QCOMPARE(arama.size(), 2);
    QCOMPARE(temizle.size(), 1);
    QCOMPARE(kabukArama.size(), 2);
    QCOMPARE(kabukTemizle.size(), 1);
    form.kabuk().setMesgul(Mesgul::StokAra, false);
    QVERIFY(ara->isEnabled());
    QVERIFY(form.findChild<BusyIndicator *>(QStringLiteral("gifstokara"))->isHidden());
    // Another busy animation does not lock the search bar.
    form.kabuk().setMesgul(Mesgul::Ekstre, true);
    QVERIFY(ara->isEnabled());
    QVERIFY(!form.findChild<BusyIndicator *>(QStringLiteral("gifekstre"))->isHidden());
    form.kabuk().setMesgul(Mesgul::Ekstre, false);
    // Once idle, a screen's text replaces the box text and starts a search, bringing the count to
    // 3.
    form.kabuk().araeditAra(QStringLiteral("#YENİ ÜRÜN"));
    QCOMPARE(ara->text(), QStringLiteral("#YENİ ÜRÜN"));
    QCOMPARE(arama.size(), 3);
    QCOMPARE(kabukArama.last().first().toString(), QStringLiteral("#YENİ ÜRÜN"));
    QTRY_VERIFY(ara->isEnabled());

    QCOMPARE(form.musteritus()->objectName(), QStringLiteral("musteritus"));
    QCOMPARE(form.musteritus()->text(), QStringLiteral("Başka Cari Seç"));
    // The button is hidden by default, yet a direct click still emits the request.
    QVERIFY(form.musteritus()->isHidden());
    QSignalSpy musteri(&form, &TForm1::musteriSecimiIstendi);
    form.musteritus()->click();
    QCOMPARE(musteri.size(), 1);

    QCOMPARE(form.kurlar()->objectName(), QStringLiteral("kurlar"));
    QCOMPARE(form.kurlar()->text(), QStringLiteral("Kurlar"));

    const QStringList gifs{"gifstokara",  "gifyeniler",  "gifkampanyali",
                           "gifduyuru",   "gifekstre",   "gifoncekiler",
                           "gifsanalpos", "gifdosyalar", "gifkervoara"};
    // Kept in the order of gifs, so index i here matches Mesgul(i) below; the loop depends on
    // Mesgul's values running 0 to 8 in that order.
    QList<BusyIndicator *> animasyonlar;
    for (const QString &ad : gifs) {
        auto *gif = form.findChild<BusyIndicator *>(ad);
        QVERIFY2(gif, qPrintable(ad));
        QVERIFY(gif->isHidden());
        animasyonlar << gif;
    }
    // Each busy state of the shell shows its own animation, in the order of Mesgul.
    for (int i = 0; i < gifs.size(); ++i) {
        form.kabuk().setMesgul(Mesgul(i), true);
        for (int j = 0; j < gifs.size(); ++j)
            QVERIFY2(animasyonlar[j]->isHidden() == (i != j), qPrintable(gifs[j]));
        form.kabuk().setMesgul(Mesgul(i), false);
        QVERIFY(animasyonlar[i]->isHidden());
    }
}

void TestForm1::genelMenu()
{
    FakeSystemServices fake;
    TForm1 form;
    QMenu *menu = form.Genelmenu();
    QCOMPARE(menu->objectName(), QStringLiteral("Genelmenu"));
    QStringList items;
    // Separators are written as "-" so the whole menu layout compares as one list.
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Seven actions: the checks below use index 0 for mail, 2 for the password request and 6 for
    // exit.
    QCOMPARE(items, (QStringList{QStringLiteral("Mail Gönder"), "-",
                                 QStringLiteral("Şifre Değiştirme İsteği"), "-",
                                 QStringLiteral(KERVO_WEB_HOST), "-", QStringLiteral("Çıkış")}));

    QSignalSpy mail(&form, &TForm1::mailGonderIstendi);
    QSignalSpy sifre(&form, &TForm1::sifreDegistirmeIstendi);
    QSignalSpy web(&form, &TForm1::webSitesiIstendi);
    // "Mail Gönder" opens the mail window modally; it is closed as soon as it shows.
    QString mailBasligi;
    // Queued now but run inside the mail window's modal loop, which the trigger below enters; it
    // records the title, checks the window is modal under the form, and closes it with Button1.
    QTimer::singleShot(0, &form, [&] {
        for (auto *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<Tmailform *>(w); m && m->isVisible()) {
                mailBasligi = m->windowTitle();
                QVERIFY(m->isModal() && m->parentWidget() == &form);
                m->Button1()->click();
            }
        }
    });
    // trigger returns only after the mail window is closed by the queued call.
    menu->actions()[0]->trigger();
    QCOMPARE(mailBasligi, QStringLiteral("Mail Gönder"));
    QVERIFY(form.findChildren<Tmailform *>().isEmpty()); // freed when closed
    menu->actions()[2]->trigger();
    form.webSitesiMenusu()->trigger();
    QCOMPARE(mail.size(), 1);
    QCOMPARE(sifre.size(), 1);
    QCOMPARE(web.size(), 1);

    // "Çıkış" closes the window, which asks the exit question.
    fake.answers << MessageButton::No;
    // The queued No answers the exit question, so no end request is made.
    menu->actions()[6]->trigger();
    // Exactly one message appears, and it is the exit question text.
    QCOMPARE(fake.messageTexts(), QStringList{kCikisSorusu});
    QVERIFY(fake.endRequests.isEmpty());
}

void TestForm1::durumAciklamasi()
{
    FakeSystemServices fake;
    TForm1 form;
    auto *title = form.findChild<QLabel *>(QStringLiteral("durumbaslik"));
    QVERIFY(title);
    // The caption ends with four blanks.
    QCOMPARE(title->text(), QStringLiteral("Durum Açıklaması:    "));
    const QStringList texts{
        QStringLiteral(" Stok mevcut  "),  QStringLiteral(" Telefon Açınız  "),
        QStringLiteral(" Yolda  "),        QStringLiteral(" Tedarik Sürecinde "),
        QStringLiteral(" Özel Sipariş  "), QStringLiteral(" Yok  ")};
    // The codes are not in ascending order: the fourth entry is 5, the fifth is 4 and the last is
    // 0; the test pins that order.
    const QList<int> codes{1, 2, 3, 5, 4, 0};
    for (int i = 0; i < 6; ++i) {
        // The labels are numbered from 1, so index i looks up durumikon(i+1) and durumyazi(i+1).
        auto *icon = form.findChild<QLabel *>(QStringLiteral("durumikon%1").arg(i + 1));
        auto *text = form.findChild<QLabel *>(QStringLiteral("durumyazi%1").arg(i + 1));
        QVERIFY(icon && text);
        QCOMPARE(text->text(), texts[i]);
        QCOMPARE(icon->property("durumkodu").toInt(), codes[i]);
        QVERIFY(!icon->pixmap().isNull());
        // The icon is the stock status icon of that code.
        const QImage expected = QIcon(QStringLiteral(":/icons/durum%1.svg").arg(codes[i]))
                                    .pixmap(QSize(20, 20))
                                    .toImage();
        // The label's picture is converted to the reference image's format, then must match the
        // 20x20 rendering pixel for pixel.
        QCOMPARE(icon->pixmap().toImage().convertToFormat(expected.format()), expected);
        // Left to right: the icon stands just before its caption.
        QCOMPARE(icon->parentWidget()->layout()->indexOf(icon) + 1,
                 text->parentWidget()->layout()->indexOf(text));
    }
}

void TestForm1::altBant()
{
    FakeSystemServices fake;
    TForm1 form;
    MarqueeLine *news = form.kayanyazi();
    MarqueeLine *pictures = form.RealTimeMarquee1();
    QCOMPARE(news->objectName(), QStringLiteral("kayanyazi"));
    QCOMPARE(pictures->objectName(), QStringLiteral("RealTimeMarquee1"));
    // Fixed heights, font size and spacing of the bottom band; the news line starts with no items
    // while the picture line starts with one.
    QCOMPARE(news->height(), 51);
    QCOMPARE(pictures->height(), 72);
    QCOMPARE(news->font().pixelSize(), 24);
    QCOMPARE(news->spacing(), 5);
    QCOMPARE(news->itemCount(), 0);
    QVERIFY(news->isActive());
    QCOMPARE(pictures->itemCount(), 1);
    QVERIFY(pictures->isActive());
    // The banner image behind the picture line is 5000x100.
    QCOMPARE(form.Image1().size(), QSize(5000, 100));
}

void TestForm1::ilkGosterim()
{
    FakeSystemServices fake;
    TForm1 form;
    // Switching before the first show has no lasting effect: once shown, the stock tab is current
    // again and the search box has focus.
    form.sekmeyeGec(form.ssepet());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.sPageControl1()->currentWidget(), form.sstoklistesi());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.araedit()));
    QVERIFY(!form.grab().isNull());
}

void TestForm1::cikisSorusu_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<QList<int>>("ends");
    // Only Yes ends the program, with code 0; a dialog closed without a button is treated like No.
    QTest::newRow("yes ends with 0") << MessageButton::Yes << QList<int>{0};
    QTest::newRow("no stays") << MessageButton::No << QList<int>{};
    QTest::newRow("closed dialog stays") << MessageButton::None << QList<int>{};
}

void TestForm1::cikisSorusu()
{
    QFETCH(MessageButton, answer);
    QFETCH(QList<int>, ends);
    FakeSystemServices fake;
    TForm1 form;
    form.show();
    form.setRozet(form.ssepet(), 4);
    fake.answers << answer;
    // close returns false in every row: the window itself never closes, and ending goes only
    // through the end request recorded by the fake.
    QVERIFY(!form.close());
    QCOMPARE(fake.messages.size(), 1);
    const auto &m = fake.messages.first();
    QCOMPARE(m.text, QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"));
    QCOMPARE(m.kind, MessageKind::Confirmation);
    QCOMPARE(m.buttons, MessageButton::Yes | MessageButton::No);
    // Yes is the default button of the confirmation.
    QCOMPARE(m.defaultButton, MessageButton::Yes);
    QCOMPARE(fake.endRequests, ends);
    // Nothing else changes: the window stays as it was.
    QVERIFY(form.isVisible());
    QCOMPARE(form.rozet(form.ssepet()), 4);
}

void TestForm1::tema_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("winter");
    // Winter runs from 26 December through 5 January inclusive; 25 December and 6 January are the
    // edges just outside.
    QTest::newRow("25 Dec") << QDate(2025, 12, 25) << false;
    QTest::newRow("26 Dec") << QDate(2025, 12, 26) << true;
    QTest::newRow("31 Dec") << QDate(2025, 12, 31) << true;
    QTest::newRow("1 Jan") << QDate(2026, 1, 1) << true;
    QTest::newRow("5 Jan") << QDate(2026, 1, 5) << true;
    QTest::newRow("6 Jan") << QDate(2026, 1, 6) << false;
    QTest::newRow("26 Nov") << QDate(2025, 11, 26) << false;
    QTest::newRow("5 Feb") << QDate(2026, 2, 5) << false;
    // Dates well away from the year's turn, including 29 February, give the standard theme.
    QTest::newRow("leap day") << QDate(2028, 2, 29) << false;
}

void TestForm1::tema()
{
    QFETCH(QDate, today);
    QFETCH(bool, winter);
    FakeSystemServices fake;
    // The form reads this date at construction to choose its theme.
    fake.fixedToday = today;
    TForm1 form;
    const Tema expected = winter ? Tema::Kis : Tema::Standart;
    QCOMPARE(form.tema(), expected);
    QCOMPARE(temaSec(today), expected);
    const QString sheet = temaStilleri(expected);
    QVERIFY(!sheet.isEmpty());
    // Building the form applies the chosen theme's style sheet to the whole application.
    QCOMPARE(qApp->styleSheet(), sheet);
    QVERIFY(temaStilleri(Tema::Kis) != temaStilleri(Tema::Standart));
}

void TestForm1::hesapTuru_data()
{
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("carikod");
    QTest::addColumn<bool>("musteriTusu");
    QTest::addColumn<bool>("kampanyaSekmesi");
    QTest::addColumn<bool>("saticiGibi");
    // Kinds 1 and 2 are salespersons: customer button shown, campaign tab shown, salesperson
    // columns on.
    QTest::newRow("salesperson 1") << 1 << "" << true << true << true;
    QTest::newRow("salesperson 2") << 2 << "" << true << true << true;
    // Its console would be empty: no "Başka Cari Seç", the salesperson columns all the same.
    QTest::newRow("BDM dealer") << 0 << "120.BDM.01" << false << true << true;
    QTest::newRow("dealer") << 0 << "120.01.001" << false << true << false;
    QTest::newRow("kind 3") << 3 << "120.01.003" << false << true << false;
    // Kind 4 is the only row whose campaign tab is hidden.
    QTest::newRow("kind 4") << 4 << "120.01.004" << false << false << false;
}

void TestForm1::hesapTuru()
{
    QFETCH(int, tip);
    QFETCH(QString, carikod);
    QFETCH(bool, musteriTusu);
    QFETCH(bool, kampanyaSekmesi);
    QFETCH(bool, saticiGibi);
    FakeSystemServices fake;
    TForm1 form;
    // SutunlariUyarla must emit hesapKurallariDegisti exactly once, carrying the new rules.
    QSignalSpy spy(&form.oturum(), &Oturum::hesapKurallariDegisti);
    form.sbilgi().SetMusteriTipi(tip);
    form.sbilgi().Setcarikod(carikod);
    form.SutunlariUyarla();
    QCOMPARE(!form.musteritus()->isHidden(), musteriTusu);
    const int index = form.sPageControl1()->indexOf(form.skampanyali());
    QCOMPARE(form.sPageControl1()->isTabVisible(index), kampanyaSekmesi);
    QCOMPARE(form.hesapKurallari().saticiGibi, saticiGibi);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].value<HesapTuruKurallari>().musteriTusuGorunur, musteriTusu);

    // The stock list's salesperson columns follow saticiGibi.
    QCOMPARE(form.hesapKurallari().sutun(HesapIzgarasi::StokListesi, QStringLiteral("MALIYET")),
             (SutunKurali{saticiGibi, saticiGibi}));
}

void TestForm1::acilis_data()
{
    QTest::addColumn<bool>("kabul");
    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

void TestForm1::acilis()
{
    QFETCH(bool, kabul);
    FakeSystemServices fake;
    GirisliForm form(kabul);
    // The user name and kind 4 are set before Acilis, so an accepted login can be seen in the
    // header label and in the hidden campaign tab.
    form.sbilgi().SetADI(QStringLiteral("SATICI1"));
    form.sbilgi().SetMusteriTipi(4);
    QSignalSpy bitti(&form, &TForm1::baslangicGoreviBitti);

    // Acilis returns the login's answer, after asking it exactly once.
    QCOMPARE(form.Acilis(), kabul);
    QCOMPARE(form.girisler, 1);
    if (!kabul) {
        // A refused login requests an end with code 0, leaves the rules at their defaults and
        // never signals that the start task ended.
        QCOMPARE(fake.endRequests, QList<int>{0});
        QVERIFY(form.hesapKurallari().kampanyaSekmesiGorunur); // nothing adapted
        QVERIFY(!bitti.wait(200));
        return;
    }
    QVERIFY(fake.endRequests.isEmpty());
    // An accepted login adapts the rules to kind 4, which hides the campaign tab.
    QVERIFY(!form.hesapKurallari().kampanyaSekmesiGorunur);
    // The start task ends asynchronously, after the header label has been written.
    QVERIFY(bitti.wait(5000));
    QCOMPARE(form.kullanicilbl()->text(), QStringLiteral("SATICI1")); // written before the end
}

void TestForm1::banner()
{
    FakeSystemServices fake;
    TForm1 form;
    QLabel *banner = form.RxGIFAnimator1();
    QCOMPARE(banner->objectName(), QStringLiteral("RxGIFAnimator1"));
    // The banner has a fixed size and a picture from the start.
    QCOMPARE(banner->size(), QSize(405, 70));
    QVERIFY(!banner->pixmap().isNull());
    // Bytes that are no image are refused, and no animation is set.
    QVERIFY(!form.bannerGoster(QByteArray("no picture")));
    QVERIFY(!banner->movie());
    // A GIF image held in memory; unlike the bytes above, it is accepted and gives the label an
    // animation.
    static const unsigned char gif[] = {'G', 'I', 'F',  '8',  '9',  'a', 1,   0, 1,   0,    0x80,
                                        0,   0,   0xff, 0xff, 0xff, 0,   0,   0, '!', 0xf9, 4,
                                        1,   0,   0,    0,    0,    ',', 0,   0, 0,   0,    1,
                                        0,   1,   0,    0,    2,    2,   'D', 1, 0,   ';'};
    QVERIFY(form.bannerGoster(QByteArray(reinterpret_cast<const char *>(gif), sizeof gif)));
    QVERIFY(banner->movie());
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
