// The customer console in its two openings, on the real main window against a live demo server:
// after a salesperson's login (a choice made, or none and the program ends) and from
// "Başka Cari Seç", after which the main window refreshes its header, basket and stock tab, also
// when the console was closed without a choice.
#include "app/form1.h"
#include "basket/sepetekrani.h"
#include "catalogue/stokaramasi.h"
#include "platform/grid/datagrid.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/uppercaselineedit.h"
#include "salesperson/seccari.h"
#include "signin/girisform.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kervo;

namespace {

// Runs an action on the first window of type T that is shown (typically a modal one, inside its
// exec()), from that window's own event loop.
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

// The login of a demo user on this computer, typed into the login window when it shows.
void girisYap(const QString &kullanici)
{
    acilincaYap<Tgirisform>([kullanici](Tgirisform *f) {
        QTest::keyClicks(f->adi(), kullanici);
        QTest::keyClicks(f->sifre(), QStringLiteral("1234"));
        f->Button1()->click();
    });
}

// What to do in the console when it shows: choose the customer with this code, or close it
// with its close box (empty code).
void konsoldaSec(const QString &carikod, QStringList *sayilar = nullptr)
{
    acilincaYap<Tseccari>([carikod, sayilar](Tseccari *k) {
        if (sayilar)
            *sayilar = {k->sepettus()->text(), k->alinditus()->text(), k->sevktus()->text()};
        if (carikod.isEmpty()) {
            k->close();
            return;
        }
        if (carikod == QStringLiteral("Vazgeç")) {
            // Once the console's own loop runs, as a user's click comes.
            QTimer::singleShot(0, k->vazgecTusu(), &QPushButton::click);
            return;
        }
        k->NEdit1()->setText(carikod);
        k->Ara();
        k->secTusu()->click();
    });
}

} // namespace

class TestCariSecimi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void giristenSonra_data();
    void giristenSonra();
    void secimsizGirisBiter();
    void baskaCariSec_data();
    void baskaCariSec();

private:
    std::unique_ptr<TestServer> m_server;
};

void TestCariSecimi::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestCariSecimi::giristenSonra_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<QString>("carikod");
    QTest::addColumn<int>("carino");
    QTest::newRow("salesperson of kind 1") << "SATICI1"
                                           << "120.01.0005" << 5;
    QTest::newRow("salesperson of kind 2") << "SATICI2"
                                           << "120.01.0003" << 3;
}

void TestCariSecimi::giristenSonra()
{
    QFETCH(QString, kullanici);
    QFETCH(QString, carikod);
    QFETCH(int, carino);
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-") + kullanici;
    TForm1 form;
    Tseccari *acilan = nullptr;
    QObject::connect(&form, &TForm1::cariKonsoluAcilacak, &form, [&](Tseccari *k) { acilan = k; });
    girisYap(kullanici);
    QStringList sayilar;
    konsoldaSec(carikod, &sayilar);
    QVERIFY(form.GirisGoster());
    QVERIFY(acilan);
    // The counts were read before the console showed.
    const qint64 sevk = *m_server->database().scalarInt(
        ("SELECT COUNT(*) FROM cariler c WHERE SATICINO = " +
         std::string(kullanici == QLatin1String("SATICI1") ? "1" : "2") +
         " AND EXISTS (SELECT 1 FROM siparis o WHERE o.CARINO = c.CARINO AND o.DURUM = 7)")
            .c_str());
    QCOMPARE(sayilar.value(2), QString::number(sevk));
    QCOMPARE(form.sbilgi().ADI(), kullanici);
    QCOMPARE(form.sbilgi().CARINO(), carino);
    QCOMPARE(form.sbilgi().carikod(), carikod);
    QVERIFY(!form.sbilgi().CariAdi().isEmpty());
    QVERIFY(fake.endRequests.isEmpty());
    QVERIFY(fake.messages.isEmpty());
}

void TestCariSecimi::secimsizGirisBiter()
{
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-SATICI1");
    TForm1 form;
    girisYap(QStringLiteral("SATICI1"));
    konsoldaSec(QString()); // closed by its close box
    QVERIFY(!form.GirisGoster());
    QCOMPARE(fake.endRequests, QList<int>{0});
}

void TestCariSecimi::baskaCariSec_data()
{
    // Empty: the console is closed by its close box; "Vazgeç": by that button.
    QTest::addColumn<QString>("carikod");
    QTest::newRow("another customer chosen") << "120.01.0002";
    QTest::newRow("closed by its close box") << "";
    // "Vazgeç" here keeps the customer in use and the program running.
    QTest::newRow("Vazgeç") << "Vazgeç";
}

void TestCariSecimi::baskaCariSec()
{
    QFETCH(QString, carikod);
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-SATICI1");
    TForm1 form;
    girisYap(QStringLiteral("SATICI1"));
    konsoldaSec(QStringLiteral("120.01.0001"));
    QVERIFY(form.GirisGoster());
    form.SutunlariUyarla();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.musteritus()->isVisible());

    // A stock list on screen, another tab active, stale header labels.
    LocalTable *stok = form.stokAramasi()->stok();
    stok->defineFields({{QStringLiteral("STOKNO"), FieldType::Int32}});
    stok->appendRow();
    stok->appendRow();
    form.setRozet(form.sstoklistesi(), 2);
    form.sekmeyeGec(form.ssepet());
    form.cariadilbl()->setText(QStringLiteral("eski"));
    form.araedit()->setText(QStringLiteral("FREN"));

    konsoldaSec(carikod);
    form.musteritus()->click();

    const int carino = carikod == QLatin1String("120.01.0002") ? 2 : 1;
    QCOMPARE(form.sbilgi().CARINO(), carino);
    QCOMPARE(form.cariadilbl()->text(), form.sbilgi().CariAdi());
    QCOMPARE(form.kullanicilbl()->text(), QStringLiteral("SATICI1"));
    QCOMPARE(stok->rowCount(), 0);
    QCOMPARE(form.rozet(form.sstoklistesi()), 0);
    QCOMPARE(form.sPageControl1()->currentWidget(), form.sstoklistesi());
    QCOMPARE(form.araedit()->selectedText(), QStringLiteral("FREN"));
    QCOMPARE(form.focusWidget(), form.araedit());
    // The basket of the customer now in use.
    const qint64 satirlar = *m_server->database().scalarInt(
        ("SELECT COUNT(*) FROM sepet WHERE CARINO = " + std::to_string(carino)).c_str());
    QTRY_COMPARE(form.sepetEkrani()->sepet().rowCount(), int(satirlar));
    // Every badge is the customer's now in use: "Bakiyeler" counts its open balance lines.
    const qint64 bakiyeler = *m_server->database().scalarInt(
        ("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
         " WHERE o.CARINO = " +
         std::to_string(carino) + " AND l.KALAN > 0 AND o.DURUM NOT IN (8, 9)")
            .c_str());
    QCOMPARE(form.rozet(form.sTabbakiyeler()), int(bakiyeler));
    QCOMPARE(form.rozet(form.ssepet()), int(satirlar));
    QVERIFY(fake.endRequests.isEmpty());
    QVERIFY(fake.messages.isEmpty());
}

QTEST_MAIN(TestCariSecimi)
#include "tst_carisecimi.moc"
