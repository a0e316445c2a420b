// The typical order of a dealer with the keyboard alone, on the real main window against a live
// demo server: search, the list, the add dialog, the basket tab, delivery and carrier, "Gönder"
// and the confirmation. And the window's own keys: the tabs and the search box.
#include "app/form1.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetekrani.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/stokayarinti.h"
#include "platform/grid/datagrid.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"
#include "signin/girisform.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kervo;

namespace {

// Runs an action on the first window of type T that is shown (a modal one, inside its exec()),
// from that window's own event loop.
template<class T> class AcilisIzleyici : public QObject
{
public:
    explicit AcilisIzleyici(std::function<void(T *)> action)
        : m_action(std::move(action))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_done) {
            if (auto *t = qobject_cast<T *>(watched)) {
                m_done = true;
                QPointer<T> p(t);
                QTimer::singleShot(0, t, [p, action = m_action] {
                    if (p)
                        action(p);
                });
                deleteLater();
            }
        }
        return false;
    }

private:
    std::function<void(T *)> m_action;
    bool m_done = false;
};

template<class T> void acilincaYap(std::function<void(T *)> action)
{
    qApp->installEventFilter(new AcilisIzleyici<T>(std::move(action)));
}

// A key to whatever has the keyboard, as the user's key goes.
void tus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *odak = QApplication::focusWidget();
    QVERIFY(odak);
    QTest::keyClick(odak, Qt::Key(key), modifiers);
}

// Tab until the keyboard is on a widget that passes the test; false after twenty presses.
bool tablaIle(const std::function<bool(QWidget *)> &hedef, bool geri = false)
{
    for (int i = 0; i < 20; ++i) {
        QWidget *odak = QApplication::focusWidget();
        if (!odak)
            return false;
        QTest::keyClick(odak, geri ? Qt::Key_Backtab : Qt::Key_Tab,
                        geri ? Qt::ShiftModifier : Qt::NoModifier);
        if (QWidget *yeni = QApplication::focusWidget(); yeni && hedef(yeni))
            return true;
    }
    return false;
}

bool grupta(SecenekGrubu *grup, QWidget *w)
{
    return grup->isAncestorOf(w) && qobject_cast<QRadioButton *>(w);
}

} // namespace

class TestKlavye : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void siparisKlavyeyle();

private:
    std::unique_ptr<TestServer> m_server;
};

void TestKlavye::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestKlavye::siparisKlavyeyle()
{
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-BAYI");
    TForm1 form;
    acilincaYap<Tgirisform>([](Tgirisform *f) {
        QTest::keyClicks(f->adi(), QStringLiteral("BAYI"));
        QTest::keyClicks(f->sifre(), QStringLiteral("1234"));
        f->Button1()->click();
    });
    QVERIFY(form.GirisGoster());
    form.SutunlariUyarla();
    form.resize(1366, 768);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const qint32 carino = form.sbilgi().CARINO();
    const auto sayi = [this](const std::string &sql) {
        return *m_server->database().scalarInt(sql.c_str());
    };
    const std::string siparisSay =
        "SELECT COUNT(*) FROM siparis WHERE CARINO = " + std::to_string(carino);
    const qint64 siparislerOnce = sayi(siparisSay);
    BadgeTabWidget *sekmeler = form.sPageControl1();

    // F3 puts the keyboard in the search box with its text selected, from anywhere.
    form.araedit()->setText(QStringLiteral("ESKİ"));
    form.sekmeyeGec(form.sonceki());
    form.sonceki()->setFocus();
    tus(Qt::Key_F3);
    QCOMPARE(QApplication::focusWidget(), form.araedit());
    QCOMPARE(form.araedit()->selectedText(), QStringLiteral("ESKİ"));
    // Ctrl+PgUp and Ctrl+PgDown walk the tabs as Ctrl+Shift+Tab and Ctrl+Tab do.
    tus(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(sekmeler->currentWidget(), form.ssepet());
    tus(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(sekmeler->currentWidget(), form.sonceki());
    tus(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(sekmeler->currentWidget(), form.ssepet());
    tus(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(sekmeler->currentWidget(), form.sstoklistesi());
    tus(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), form.araedit());

    // The search: text, Enter; Down goes to the list.
    QSignalSpy arandi(form.stokAramasi(), &StokAramasi::aramaBitti);
    QTest::keyClicks(form.araedit(), QStringLiteral("FREN BALATASI"));
    tus(Qt::Key_Return);
    QVERIFY(arandi.wait(20000));
    QCOMPARE(arandi.first().at(0).toBool(), false);
    QVERIFY(form.stokAramasi()->stok()->rowCount() > 0);
    tus(Qt::Key_Down);
    DataGrid *liste = form.stokAramasi()->findChild<DataGrid *>(QStringLiteral("cxGrid1"));
    QVERIFY(liste);
    QCOMPARE(QApplication::focusWidget(), liste->view());
    tus(Qt::Key_Down);
    const int stokno = liste->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
    QVERIFY(stokno > 0);

    // Enter on the row opens the add dialog; the quantity, Enter.
    bool eklendi = false;
    acilincaYap<Tstokayarinti>([&eklendi](Tstokayarinti *d) {
        // A check that fails closes the window, so that the test goes on to report it.
        const auto kapat = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        QVERIFY(QTest::qWaitForWindowActive(d));
        // The keyboard is in the quantity box when the dialog opens.
        QWidget *odak = d->focusWidget();
        QVERIFY2(odak == d->adet() || d->adet()->isAncestorOf(odak),
                 odak ? odak->metaObject()->className() : "nothing");
        QTest::keyClick(odak, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(odak, QStringLiteral("3"));
        QTest::keyClick(odak, Qt::Key_Return);
        eklendi = true;
    });
    tus(Qt::Key_Return);
    QTRY_VERIFY(eklendi);
    const std::string satirSay =
        "SELECT COUNT(*) FROM sepet WHERE CARINO = " + std::to_string(carino) +
        " AND STOKNO = " + std::to_string(stokno) + " AND MIKTAR = 3";
    QTRY_COMPARE(sayi(satirSay), qint64(1));
    // The offscreen platform gives the activation back only when asked (a window manager does).
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY(QApplication::focusWidget());

    // Ctrl+Tab to the basket: the keyboard goes with it, into the list.
    SepetEkrani *sepet = form.sepetEkrani();
    tus(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(sekmeler->currentWidget(), form.ssepet());
    QTRY_VERIFY(sepet->teslimbox()->sayi() > 0);
    // The options made afresh for the tab show with the next turn of the event loop.
    QTRY_VERIFY(sepet->teslimbox()->dugme(0)->isVisible());
    QTRY_VERIFY(form.sepetEkrani()->sepet().rowCount() > 0);
    QCOMPARE(QApplication::focusWidget(), sepet->cxGrid2()->view());

    // Tab leaves the list for the delivery options; Space chooses the one under the keyboard.
    QVERIFY(tablaIle([&](QWidget *w) { return grupta(sepet->teslimbox(), w); }));
    tus(Qt::Key_Space);
    QVERIFY(sepet->teslimbox()->secili() >= 0);
    QVERIFY(tablaIle([&](QWidget *w) { return grupta(sepet->boxkargo(), w); }));
    tus(Qt::Key_Space);
    QVERIFY(sepet->boxkargo()->secili() >= 0);
    QTRY_VERIFY(sepet->kargocombo()->count() > 1);
    QTest::qWait(0);
    QVERIFY(tablaIle([&](QWidget *w) { return w == sepet->kargocombo(); }));
    // Down past the blank first entry to the first carrier.
    tus(Qt::Key_Down);
    tus(Qt::Key_Down);
    QCOMPARE(sepet->kargocombo()->currentIndex(), 1);

    // Back into the option groups and forward again: nothing new is chosen on the way.
    const int teslim = sepet->teslimbox()->secili();
    const int kargoTur = sepet->boxkargo()->secili();
    QVERIFY(tablaIle([&](QWidget *w) { return grupta(sepet->teslimbox(), w); }, true));
    QCOMPARE(sepet->teslimbox()->secili(), teslim);
    QCOMPARE(sepet->boxkargo()->secili(), kargoTur);
    QVERIFY(tablaIle([&](QWidget *w) { return w == sepet->kargocombo(); }));
    QCOMPARE(sepet->teslimbox()->secili(), teslim);
    QCOMPARE(sepet->boxkargo()->secili(), kargoTur);
    QVERIFY(sepet->kargocombo()->currentIndex() > 0);

    // The message box and "Gönder" follow in the panel's order; Space sends, Enter confirms.
    QVERIFY(tablaIle([&](QWidget *w) { return w == sepet->aciklamagir(); }));
    QTest::keyClicks(sepet->aciklamagir(), QStringLiteral("klavye ile"));
    QVERIFY(tablaIle([&](QWidget *w) { return w == sepet->Button1(); }));
    bool onaylandi = false;
    acilincaYap<TONAYSIP>([&onaylandi](TONAYSIP *d) {
        const auto kapat = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        QVERIFY(QTest::qWaitForWindowActive(d));
        // The keyboard is on "Evet"; Enter presses it.
        QWidget *odak = d->focusWidget();
        QVERIFY(odak && d->isAncestorOf(odak));
        QTest::keyClick(odak, Qt::Key_Return);
        onaylandi = true;
    });
    tus(Qt::Key_Space);
    QTRY_VERIFY(onaylandi);
    QTRY_COMPARE(sayi(siparisSay), siparislerOnce + 1);
    QTRY_VERIFY(!fake.messages.isEmpty());
    QCOMPARE(fake.messages.last().text, QStringLiteral("Siparişiniz Gönderildi !"));
    QVERIFY(fake.endRequests.isEmpty());
}

QTEST_MAIN(TestKlavye)
#include "tst_klavye.moc"
