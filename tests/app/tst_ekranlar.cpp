// The list screens at the sizes most dealers have (1024x768, 1366x768), on the real main window
// against a live demo server: no amount, quantity, code or count is cut in a cell or footer (a
// grid too narrow scrolls sideways), the basket shows eight lines and its totals and "Gönder"
// whole, the open balances show their rows and amounts. With KERVO_SCREENSHOT_DIR set, a picture of
// each screen is saved there (run under a virtual X display for the real look); with
// KERVO_SHOTS_SERVER=host:port the screens are those of a running server (the full demo data).
#include "account/ayrinti_fatura.h"
#include "account/bakiyeler.h"
#include "account/bakiyesiparisler.h"
#include "account/cariekstre.h"
#include "app/form1.h"
#include "basket/ayrinti_siparis.h"
#include "basket/sepetekrani.h"
#include "basket/siparisdurumlari.h"
#include "catalogue/orjinalfiyatlar.h"
#include "catalogue/stokaramasi.h"
#include "content/dosyalar.h"
#include "content/duyurular.h"
#include "content/kalemlistesi.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridcolumnmodel.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/uppercaselineedit.h"
#include "signin/girisform.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kervo;

namespace {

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

// Saves a picture of the widget when KERVO_SCREENSHOT_DIR names a folder.
void resim(QWidget *w, const QString &ad)
{
    const QString dizin = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    if (dizin.isEmpty())
        return;
    QTest::qWait(200); // pictures decoded in the background, the last repaint
    w->grab().save(dizin + QLatin1Char('/') + ad + QStringLiteral(".png"));
}

// Every amount, number and code of the grid (its first rows) and every footer is whole; when
// the columns are wider than the grid it scrolls sideways.
void hicbiriKesilmemis(DataGrid *grid, const QString &ekran)
{
    QVERIFY2(grid, qPrintable(ekran));
    const QFontMetrics fm = grid->view()->fontMetrics();
    QFont kalin = grid->footer()->font();
    kalin.setWeight(QFont::DemiBold);
    const QFontMetrics fk(kalin);
    const GridColumnModel *m = grid->columnModel();
    const LocalTable *t = grid->table();
    int toplam = 0;
    for (const QString &alan : grid->visibleFields()) {
        const int c = m->columnOf(alan);
        const int genislik = grid->columnWidth(alan);
        toplam += genislik;
        const GridColumn &def = m->column(c).def;
        const int kaynak = m->column(c).source;
        if (grid->isFooterVisible() && !grid->footerText(alan).isEmpty())
            QVERIFY2(genislik - 15 >= fk.horizontalAdvance(grid->footerText(alan)),
                     qPrintable(ekran + QStringLiteral(": footer of ") + alan));
        if (!t || kaynak < 0 || def.kind == CellKind::Icon || def.fit == ColumnFit::Share)
            continue;
        const FieldType tur = t->field(kaynak).type;
        const bool sayi = def.kind == CellKind::Money || tur == FieldType::Int32 ||
                          tur == FieldType::Int64 || tur == FieldType::Double;
        // A text column is one of codes when every value is short and without blanks or half
        // digits; else a description, which may end in "…".
        bool kodlar = true;
        for (int r = 0; r < qMin(t->rowCount(), 300) && !sayi && kodlar; ++r) {
            const QString metin = m->displayText(r, c);
            const int bosluk = int(metin.count(QLatin1Char(' ')));
            int rakam = 0;
            for (QChar ch : metin)
                rakam += ch.isDigit() ? 1 : 0;
            kodlar = metin.size() <= 40 && (bosluk == 0 || 2 * rakam >= metin.size() - bosluk);
        }
        for (int r = 0; r < qMin(t->rowCount(), 300) && kodlar; ++r) {
            const QString metin = m->displayText(r, c);
            QVERIFY2(genislik - 12 >= fm.horizontalAdvance(metin),
                     qPrintable(QStringLiteral("%1: %2 \"%3\" in %4 pixels")
                                    .arg(ekran, alan, metin)
                                    .arg(genislik)));
        }
    }
    auto *kaydirma = grid->findChild<QScrollBar *>(QStringLiteral("gridHorizontalScrollBar"));
    QTRY_COMPARE(kaydirma->isVisible(), toplam > grid->view()->viewport()->width());
}

// A label shows its whole text inside the window.
void tamGorunur(QWidget *pencere, QLabel *etiket, const QString &ad)
{
    QVERIFY2(etiket->isVisible(), qPrintable(ad));
    QVERIFY2(etiket->contentsRect().width() >=
                 etiket->fontMetrics().horizontalAdvance(etiket->text()),
             qPrintable(ad + QStringLiteral(": ") + etiket->text()));
    const QRect yer(etiket->mapTo(pencere, QPoint(0, 0)), etiket->size());
    QVERIFY2(pencere->rect().contains(yer), qPrintable(ad));
}

} // namespace

class TestEkranlar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ekranlar_data();
    void ekranlar();

private:
    std::unique_ptr<TestServer> m_server;
};

void TestEkranlar::initTestCase()
{
    const QString dis = qEnvironmentVariable("KERVO_SHOTS_SERVER");
    if (!dis.isEmpty()) {
        qputenv("KERVO_SERVER", dis.toUtf8());
        return;
    }
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestEkranlar::ekranlar_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<QSize>("boyut");
    for (const char *k : {"BAYI", "BDMBAYI"}) {
        for (QSize s : {QSize(1024, 768), QSize(1366, 768)})
            QTest::addRow("%s %dx%d", k, s.width(), s.height()) << QString::fromLatin1(k) << s;
    }
}

void TestEkranlar::ekranlar()
{
    QFETCH(QString, kullanici);
    QFETCH(QSize, boyut);
    const QString ek = QStringLiteral("-%1-%2").arg(kullanici.toLower()).arg(boyut.width());
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-") + kullanici;
    TForm1 form;
    acilincaYap<Tgirisform>([kullanici](Tgirisform *f) {
        QTest::keyClicks(f->adi(), kullanici);
        QTest::keyClicks(f->sifre(), QStringLiteral("1234"));
        f->Button1()->click();
    });
    QVERIFY(form.GirisGoster());
    form.SutunlariUyarla();
    form.BilgileriYaz();
    form.setGeometry(QRect(QPoint(0, 0), boyut));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), boyut);

    // The stock list after a search.
    QSignalSpy arandi(form.stokAramasi(), &StokAramasi::aramaBitti);
    form.araeditAra(QStringLiteral("FREN"));
    QVERIFY(arandi.wait(30000));
    QVERIFY(form.stokAramasi()->stok()->rowCount() > 0);
    auto *stok = form.stokAramasi()->findChild<DataGrid *>(QStringLiteral("cxGrid1"));
    hicbiriKesilmemis(stok, QStringLiteral("stok") + ek);
    resim(&form, QStringLiteral("stok") + ek);

    // The basket: eight lines at 1366x768, the totals and "Gönder" whole at both sizes.
    form.sekmeyeGec(form.ssepet());
    SepetEkrani *sepet = form.sepetEkrani();
    QTRY_VERIFY(sepet->kargocombo()->count() >= 0 && form.sepetEkrani()->sepet().isActive());
    QTest::qWait(50);
    DataGrid *sepetListesi = sepet->cxGrid2();
    hicbiriKesilmemis(sepetListesi, QStringLiteral("sepet") + ek);
    const int satirlar = sepetListesi->view()->viewport()->height() / sepetListesi->rowHeight();
    if (boyut.width() >= 1366)
        QVERIFY2(satirlar >= 8, qPrintable(QString::number(satirlar)));
    for (QLabel *l : {sepet->aratoplaml(), sepet->indiriml(), sepet->nettutarl(), sepet->vergil(),
                      sepet->geneltoplaml()}) {
        tamGorunur(&form, l, l->objectName());
    }
    for (QLabel *baslik : sepet->findChildren<QLabel *>()) {
        if (baslik->property("basliketiketi").toBool())
            tamGorunur(&form, baslik, baslik->text());
    }
    const QRect gonder(sepet->Button1()->mapTo(&form, QPoint(0, 0)), sepet->Button1()->size());
    QVERIFY(form.rect().contains(gonder));
    resim(&form, QStringLiteral("sepet") + ek);

    // The order list, and the detail of its first order.
    form.sekmeyeGec(form.sonceki());
    DataGrid *siparisler = form.siparisDurumlari()->cxGridDBTableView2();
    QTRY_VERIFY(siparisler->shownRowCount() > 0);
    hicbiriKesilmemis(siparisler, QStringLiteral("siparisler") + ek);
    resim(&form, QStringLiteral("siparisler") + ek);
    bool ayrinti = false;
    form.siparisDurumlari()->ayrintiGoster = [&](Tayrinti_siparis &w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        hicbiriKesilmemis(w.cxGridDBTableView1(), QStringLiteral("siparis-ayrinti") + ek);
        resim(&w, QStringLiteral("siparis-ayrinti") + ek);
        ayrinti = true;
    };
    siparisler->focusFirstRow();
    form.siparisDurumlari()->SiparisiIncele1Click();
    QVERIFY(ayrinti);

    // The statement, and the first invoice in it.
    form.sekmeyeGec(form.sccariekstre());
    DataGrid *ekstre = form.cariEkstre()->cxGridDBTableView4();
    QTRY_VERIFY(ekstre->shownRowCount() > 0);
    hicbiriKesilmemis(ekstre, QStringLiteral("ekstre") + ek);
    resim(&form, QStringLiteral("ekstre") + ek);
    bool fatura = false;
    form.cariEkstre()->faturaGoster = [&](Tayrinti_fatura &w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        hicbiriKesilmemis(w.cxGrid1DBTableView1(), QStringLiteral("fatura") + ek);
        resim(&w, QStringLiteral("fatura") + ek);
        fatura = true;
    };
    for (int r = 0; r < ekstre->shownRowCount() && !fatura; ++r) {
        ekstre->setFocusedRow(ekstre->tableRowAt(r));
        if (ekstre->focusedValue(QStringLiteral("TURADI"))
                .toString()
                .contains(QStringLiteral("Fatura"), Qt::CaseInsensitive))
            form.cariEkstre()->HareketIncele1Click();
    }
    QVERIFY(fatura);

    // The open balances: the tab, and the window.
    form.sekmeyeGec(form.sTabbakiyeler());
    QTRY_VERIFY(form.bakiyeler()->gomulu());
    Tbakiyesiparisler *gomulu = form.bakiyeler()->gomulu();
    QTRY_VERIFY(gomulu->cxGridDBTableView1()->shownRowCount() > 0);
    hicbiriKesilmemis(gomulu->cxGridDBTableView1(), QStringLiteral("bakiyeler") + ek);
    const int bakiyeSatirlari = gomulu->cxGridDBTableView1()->view()->viewport()->height() /
                                gomulu->cxGridDBTableView1()->rowHeight();
    QVERIFY2(bakiyeSatirlari >= (boyut.width() >= 1366 ? 6 : 4),
             qPrintable(QString::number(bakiyeSatirlari)));
    resim(&form, QStringLiteral("bakiyeler") + ek);
    bool pencere = false;
    form.bakiyeler()->modalGoster = [&](Tbakiyesiparisler &w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        hicbiriKesilmemis(w.cxGridDBTableView1(), QStringLiteral("bakiye-penceresi") + ek);
        resim(&w, QStringLiteral("bakiye-penceresi") + ek);
        pencere = true;
    };
    form.bakiyeler()->SiparisBakiyeleriniz();
    QVERIFY(pencere);

    // The lists the other tabs load in the background when they are shown (the campaign list
    // where the account has it), and the original prices after a search.
    const struct
    {
        QWidget *sayfa;
        QObject *ekran;
        const char *ad;
    } listeler[] = {{form.syeniler(), form.yeniler(), "yeniler"},
                    {form.skampanyali(), form.kampanyalilar(), "kampanyali"},
                    {form.sTabSheetduyuru(), form.duyuruEkrani(), "duyurular"},
                    {form.tabdosyalar(), form.dosyalar(), "dosyalar"}};
    for (const auto &l : listeler) {
        BadgeTabWidget *sekmeler = form.sPageControl1();
        if (!sekmeler->isTabVisible(sekmeler->indexOf(l.sayfa)))
            continue;
        QSignalSpy yuklendi(l.ekran, SIGNAL(yuklemeBitti(bool)));
        form.sekmeyeGec(l.sayfa);
        QVERIFY2(yuklendi.wait(30000), l.ad);
        QCOMPARE(yuklendi.first().first().toBool(), false);
        resim(&form, QLatin1String(l.ad) + ek);
    }
    form.sekmeyeGec(form.sTabSheet2());
    QSignalSpy orjinal(form.orjinalFiyatlar(), &OrjinalFiyatlar::aramaBitti);
    form.orjinalFiyatlar()->kervoedit()->setText(QStringLiteral("FREN"));
    form.orjinalFiyatlar()->Ara();
    QVERIFY(orjinal.wait(30000));
    resim(&form, QStringLiteral("orjinal") + ek);
    QVERIFY(fake.endRequests.isEmpty());
}

QTEST_MAIN(TestEkranlar)
#include "tst_ekranlar.moc"
