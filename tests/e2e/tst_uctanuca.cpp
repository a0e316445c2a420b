// A dealer's whole order against a running application server reached over HTTP, as the program
// is used: the login window, a search, the add dialog, the basket, "Gönder" and the confirmation.
// The test links no part of the server, so the Windows build runs it too (under Wine, against the
// Linux server). KERVO_SERVER names the server ("127.0.0.1:8080"); without it, the test starts
// KERVO_APPSERVER ("kervo-appserver", the build's own) on a demo database of its own.
#include "app/form1.h"
#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "basket/sepetekrani.h"
#include "catalogue/stokaramasi.h"
#include "catalogue/stokayarinti.h"
#include "platform/grid/datagrid.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"
#include "signin/girisform.h"
#include "wire/sonucbilgisi.h"

#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kervo;

namespace {

// Runs an action on the first window of type T that is shown (a modal one, inside its exec()).
template<class T> void whenShown(std::function<void(T *)> action)
{
    class Watcher : public QObject
    {
    public:
        explicit Watcher(std::function<void(T *)> a)
            : m_action(std::move(a))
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
    qApp->installEventFilter(new Watcher(std::move(action)));
}

} // namespace

class TestUctanUca : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void siparisVerilir();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

void TestUctanUca::initTestCase()
{
    if (!qEnvironmentVariableIsEmpty("KERVO_SERVER"))
        return;
    const QString exe = qEnvironmentVariable("KERVO_APPSERVER");
    if (exe.isEmpty())
        QSKIP("no server: KERVO_SERVER or KERVO_APPSERVER names one");
    const QString db = m_dir.filePath(QStringLiteral("demo.sqlite"));
    QProcess init;
    init.start(exe, {"init", "--db", db, "--demo", "--demo-items", "400", "--demo-customers", "4"});
    QVERIFY(init.waitForFinished(120000));
    QVERIFY2(init.exitCode() == 0, init.readAllStandardError().constData());
    m_server.start(exe, {"serve", "--db", db, "--port", "0", "--bind", "127.0.0.1"});
    QVERIFY(m_server.waitForStarted(10000));
    // The listening address is the first line on standard output.
    QString out;
    for (int i = 0; i < 150 && !out.contains(u'\n'); ++i) {
        m_server.waitForReadyRead(200);
        out += QString::fromUtf8(m_server.readAllStandardOutput());
    }
    const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out + QString::fromUtf8(m_server.readAllStandardError())));
    qputenv("KERVO_SERVER", "127.0.0.1:" + m.captured(1).toUtf8());
}

void TestUctanUca::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
}

void TestUctanUca::siparisVerilir()
{
    FakeSystemServices fake;
    // The demo's dealer account is registered for this computer.
    fake.diskDatabase[0] = QStringLiteral("DEMO-BAYI");
    TForm1 form;
    whenShown<Tgirisform>([](Tgirisform *f) {
        QTest::keyClicks(f->adi(), QStringLiteral("BAYI"));
        QTest::keyClicks(f->sifre(), QStringLiteral("1234"));
        f->Button1()->click();
    });
    QVERIFY(form.GirisGoster());
    form.SutunlariUyarla();
    form.resize(1366, 768);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.sbilgi().CARINO() > 0);

    // The search.
    QSignalSpy searched(form.stokAramasi(), &StokAramasi::aramaBitti);
    QTest::keyClicks(form.araedit(), QStringLiteral("FREN"));
    QTest::keyClick(form.araedit(), Qt::Key_Return);
    QVERIFY(searched.wait(30000));
    QCOMPARE(searched.first().at(0).toBool(), false);
    QVERIFY(form.stokAramasi()->stok()->rowCount() > 0);

    // The first item into the basket: Enter on the row, the quantity, Enter.
    DataGrid *list = form.stokAramasi()->findChild<DataGrid *>(QStringLiteral("cxGrid1"));
    QVERIFY(list);
    list->view()->setFocus();
    QTest::keyClick(list->view(), Qt::Key_Down);
    bool added = false;
    whenShown<Tstokayarinti>([&added](Tstokayarinti *d) {
        const auto close = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        QWidget *focus = d->focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, QStringLiteral("2"));
        QTest::keyClick(focus, Qt::Key_Return);
        added = true;
    });
    QTest::keyClick(list->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(added, 30000);

    // The basket: delivery, carrier, "Gönder", "Evet".
    SepetEkrani *basket = form.sepetEkrani();
    form.sekmeyeGec(form.ssepet());
    QTRY_VERIFY_WITH_TIMEOUT(basket->sepet().rowCount() > 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(basket->teslimbox()->sayi() > 0, 30000);
    basket->teslimbox()->dugme(0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(basket->boxkargo()->sayi() > 0, 30000);
    basket->boxkargo()->dugme(0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(basket->kargocombo()->count() > 1, 30000);
    basket->kargocombo()->setCurrentIndex(1);
    bool confirmed = false;
    whenShown<TONAYSIP>([&confirmed](TONAYSIP *d) {
        const auto close = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        QWidget *focus = d->focusWidget();
        QVERIFY(focus && d->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Return);
        confirmed = true;
    });
    const int linesBefore = basket->sepet().rowCount();
    basket->Button1()->click();
    QTRY_VERIFY_WITH_TIMEOUT(confirmed, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!fake.messages.isEmpty(), 30000);
    QCOMPARE(fake.messages.last().text, QStringLiteral("Siparişiniz Gönderildi !"));
    // The ordered (chosen) lines left the basket the server keeps.
    QTRY_VERIFY_WITH_TIMEOUT(basket->sepet().rowCount() < linesBefore, 30000);
    QVERIFY(fake.endRequests.isEmpty());
}

QTEST_MAIN(TestUctanUca)
#include "tst_uctanuca.moc"
