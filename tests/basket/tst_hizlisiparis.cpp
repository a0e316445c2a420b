// The quick-order window on the main window of a signed-in dealer, against a live server with the
// demo data: opened from the general menu and by Ctrl+H, a pasted list with found, ambiguous and
// unknown lines checked and put into the basket, the basket's own "Excel Kaydet" file and CSV
// files read back, the keyboard (captions as buddies, Enter, Escape, tab order).
#include "account/kredidurumu.h"
#include "app/form1.h"
#include "basket/ayrinti_siparis.h"
#include "basket/hizlisiparis.h"
#include "basket/onaysip.h"
#include "basket/sepetekrani.h"
#include "basket/siparisdurumlari.h"
#include "catalogue/stokaramasi.h"
#include "platform/grid/datagrid.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/uppercaselineedit.h"
#include "storage/database.h"
#include "storage/oenumber.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace kervo;
using appserver::Database;
using appserver::Statement;

namespace {

// A TForm1 that starts already signed in. The constructor fills the session record with the demo
// dealer BAYI of customer 1 and signs the form's main connection in, so each test gets a working
// main window with no login step.
class GirisliForm : public TForm1
{
public:
    GirisliForm()
    {
        // The session record is filled before SutunlariUyarla runs. In tst_sepetekrani, the
        // hesapTuru test shows that the customer type given here decides which basket grid columns
        // are shown and offered.
        TSonucBilgisi &b = sbilgi();
        b.SetSirano(1);
        b.SetADI(QStringLiteral("BAYI"));
        b.SetSIFRE(QStringLiteral("1234"));
        b.SetCARINO(1);
        b.SetCariAdi(QStringLiteral("YILDIZ OTOMOTİV"));
        b.Setcarikod(QStringLiteral("120.01.0001"));
        b.SetMusteriTipi(0);
        SutunlariUyarla();
        // Signs the form's own connection in on the test server as BAYI, so the calls the form
        // makes later carry a session.
        TestServer::signIn(bagc(), QStringLiteral("BAYI"));
    }
    // Reports the login as done at once, without any dialog, so building the form never waits for
    // input.
    bool GirisGoster() override { return true; }
};

using Satirlar = QList<THizliSiparis::Satir>;

// Saves a picture of the widget when KERVO_SCREENSHOT_DIR names a folder.
void resim(QWidget *w, const QString &ad)
{
    const QString dizin = qEnvironmentVariable("KERVO_SCREENSHOT_DIR");
    // With the variable unset the function returns at once, so an ordinary run writes no files and
    // adds no wait.
    if (dizin.isEmpty())
        return;
    // Waits 200 ms with the event loop running, so pending layout and painting reach the widget
    // before it is grabbed.
    QTest::qWait(200);
    w->grab().save(dizin + QLatin1Char('/') + ad + QStringLiteral(".png"));
}

} // namespace

// Registers the list type with the meta-type system, so QTest::addColumn<Satirlar> and QFETCH can
// carry it in data-driven rows.
Q_DECLARE_METATYPE(Satirlar)

class TestHizliSiparis : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs these private slots in the order they are declared, with initTestCase before all
    // of them and cleanupTestCase after all of them.
    void initTestCase();
    void cleanupTestCase();
    void satirlariAyir_data();
    void satirlariAyir();
    void menudenVeKisayolla();
    void yapistirilanListe();
    void sepetinExcelDosyasiGeriOkunur();
    void csvDosyasi_data();
    void csvDosyasi();
    void klavye();
    void tekrarSiparisListeden();
    void tekrarSiparisAyrintidan();
    void krediUyarisi();
    void krediDurumu();
    void oeNumaralariAramasi_data();
    void oeNumaralariAramasi();
    void oeNumaralariIleAra();
    void muadilleri();
    void barkodOkuyucu();

private:
    Database &db() { return m_server->database(); }
    // Returns the first column of the first row as text, or an empty QString when the query yields
    // no row.
    QString metin(const std::string &sql)
    {
        Statement st = db().prepare(sql);
        return st.step() ? st.qstring(0) : QString();
    }

    // One demo-data server serves every test function, and its database is shared. A test that
    // counts customer 1's basket lines therefore deletes them first, and some tests empty the
    // basket again at their end.
    std::unique_ptr<TestServer> m_server;
};

// Sets the Turkish number format for the whole run, then starts the shared server with the demo
// data and its logging off.
void TestHizliSiparis::initTestCase()
{
    // Amounts then show with a decimal comma. The check that the "Tutar" cell contains ',' depends
    // on this.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TestServer::Options o;
    // The tests pick items by stock number (3, 4, 5, 7, 8, 12, 20, 30) and read their barcodes and
    // OE numbers from the demo tables, so those rows must exist.
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestHizliSiparis::cleanupTestCase()
{
    // Resetting the pointer destroys the server after the last test function.
    m_server.reset();
}

// Each row pairs a pasted text with the code and quantity pairs that satirlariAyir must return.
// The quantity stays a string and is empty when the line has none.
void TestHizliSiparis::satirlariAyir_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<Satirlar>("satirlar");
    // A single blank between code and quantity is enough to split them.
    QTest::newRow("blank") << "8694000000123 3" << Satirlar{{"8694000000123", "3"}};
    QTest::newRow("tab") << "8694000000123\t12" << Satirlar{{"8694000000123", "12"}};
    // With a semicolon, everything before it is the code, its inner blanks kept, and "4" after it
    // is the quantity.
    QTest::newRow("semicolon, OE number with blanks")
        << "1K0 615 301 AA;4" << Satirlar{{"1K0 615 301 AA", "4"}};
    // Without a semicolon or tab, only the last blank-separated part is the quantity: "1K0 615 301
    // AA 2" gives the code "1K0 615 301 AA" and the quantity "2".
    QTest::newRow("blanks in the code, quantity last")
        << "1K0 615 301 AA 2" << Satirlar{{"1K0 615 301 AA", "2"}};
    // A lone code gives an empty quantity string, not a default such as "1".
    QTest::newRow("no quantity") << "KRV.01.000007" << Satirlar{{"KRV.01.000007", ""}};
    // The quantity is kept as written, decimal comma included, so "2,5" is not turned into a
    // number at this stage.
    QTest::newRow("decimal comma") << "ABC-1 2,5" << Satirlar{{"ABC-1", "2,5"}};
    // CR LF and LF both end a line, the empty line is dropped and the blanks around "B2\t2" are
    // trimmed. That leaves three pairs, in the pasted order.
    QTest::newRow("several lines, blank ones and CR LF")
        << "A1 1\r\n\r\n  B2\t2  \nC3;3\n"
        << Satirlar{{"A1", "1"}, {"B2", "2"}, {"C3", "3"}};
}

void TestHizliSiparis::satirlariAyir()
{
    QFETCH(QString, metin);
    QFETCH(Satirlar, satirlar);
    // QCOMPARE on the whole list checks the count and the order as well as each pair, using the
    // equality of THizliSiparis::Satir.
    QCOMPARE(THizliSiparis::satirlariAyir(metin), satirlar);
}

// The general menu has it, and Ctrl+H opens it from anywhere in the window.
void TestHizliSiparis::menudenVeKisayolla()
{
    // The fake records each message shown in messages and answers questions from answers, so
    // nothing modal blocks the test.
    FakeSystemServices fake;
    GirisliForm form;
    // In the menu while it shows, before "Çıkış".
    QVERIFY(!form.Genelmenu()->actions().contains(form.hizliSiparisMenusu()));
    // Emitting aboutToShow is what adds the quick-order entry, which the check just before found
    // missing.
    emit form.Genelmenu()->aboutToShow();
    QStringList ogeler;
    for (QAction *a : form.Genelmenu()->actions())
        ogeler << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The first six entries are not pinned down. From the seventh on come the three new actions, a
    // separator and "Çıkış", so the open menu holds eleven actions.
    QCOMPARE(ogeler.mid(6),
             (QStringList{QStringLiteral("Hızlı Sipariş"), QStringLiteral("Kredi Durumu"),
                          QStringLiteral("Okutulan Barkodu Sepete Ekle"), "-",
                          QStringLiteral("Çıkış")}));
    // After aboutToHide and a short event-loop wait, the menu is back from eleven actions to
    // seven.
    emit form.Genelmenu()->aboutToHide();
    QTest::qWait(1);
    QCOMPARE(form.Genelmenu()->actions().size(), 7);
    int acilan = 0;
    QString baslik;
    // The hook receives each quick-order window the form opens. Counting the calls shows that both
    // the shortcut and the menu action open one.
    form.hizliSiparisGoster = [&](THizliSiparis &p) {
        ++acilan;
        baslik = p.windowTitle();
    };
    // Ctrl+H reaches the form only when the form is shown, exposed and active, hence the three
    // steps before the key press.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(acilan, 1);
    QCOMPARE(baslik, QStringLiteral("Hızlı Sipariş"));
    // Triggering the menu action directly, with the menu closed, opens a second window.
    form.hizliSiparisMenusu()->trigger();
    QCOMPARE(acilan, 2);
}

// Runs fn on the quick-order window the form opens.
void pencereyle(GirisliForm &form, const std::function<void(THizliSiparis &)> &fn)
{
    bool acildi = false;
    // Setting the hook replaces any earlier one, so each call runs only its own fn on the window
    // that hizliSiparisAc opens.
    form.hizliSiparisGoster = [&](THizliSiparis &p) {
        acildi = true;
        fn(p);
    };
    form.hizliSiparisAc();
    // QVERIFY returns only from this helper, as it does from inside fn. A failure marks the test
    // failed, but the calling test goes on.
    QVERIFY(acildi);
}

// A pasted list: found, ambiguous (an OE number of several makers: one is chosen), unknown; then
// into the basket in one call, and the basket reloaded.
void TestHizliSiparis::yapistirilanListe()
{
    FakeSystemServices fake;
    GirisliForm form;
    // Customer 1's basket is emptied, so the two lines added later are the only ones counted.
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    const QString barkod = metin("SELECT BARKOD FROM stok WHERE STOKNO = 7");
    // Takes the smallest OE number whose search form belongs to more than one active item. The
    // pasted line then matches several makers and needs a choice.
    const QString ortak = metin("SELECT MIN(OENO) FROM stok_oe WHERE OEARAMA IN (SELECT OEARAMA"
                                " FROM stok_oe o JOIN stok s ON s.STOKNO = o.STOKNO WHERE"
                                " s.AKTIF = 1 GROUP BY OEARAMA HAVING COUNT(*) > 1)");
    // Without such a number in the demo data the ambiguous case cannot be built, so the test stops
    // here.
    QVERIFY(!ortak.isEmpty());
    pencereyle(form, [&](THizliSiparis &p) {
        p.resize(1366, 768);
        p.show();
        // The first line is typed key by key. appendPlainText then adds the ambiguous line and the
        // unknown line as further lines.
        QTest::keyClicks(p.liste(), barkod + QStringLiteral(" 3"));
        p.liste()->appendPlainText(ortak + QStringLiteral(";2\nYOKBOYLEKOD-1 5"));
        p.kontrolTusu()->click();
        QTableWidget *t = p.tablo();
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(0, THizliSiparis::cDurum)->text(), QStringLiteral("Bulundu"));
        QCOMPARE(t->item(0, THizliSiparis::cBarkod)->text(), barkod);
        // Indexed by stok.DURUM: a value of 1 expects "Var", and 4 expects "Özel Sipariş". value()
        // gives an empty string for any number outside the list.
        const QStringList durumlar{"Yok",   "Var",          "Telefon Açınız",
                                   "Yolda", "Özel Sipariş", "Tedarik Sürecinde"};
        QCOMPARE(t->item(0, THizliSiparis::cStok)->text(),
                 durumlar.value(int(*db().scalarInt("SELECT DURUM FROM stok WHERE STOKNO = 7"))));
        // A found line comes ticked, ready to be added without any further step.
        QCOMPARE(t->item(0, THizliSiparis::cSec)->checkState(), Qt::Checked);
        QVERIFY(t->item(1, THizliSiparis::cDurum)->text().startsWith(QStringLiteral("Seçiniz")));
        QCOMPARE(t->item(2, THizliSiparis::cDurum)->text(), QStringLiteral("Bulunamadı"));
        // The unknown line's tick cell has no item flags, so it can be neither checked nor edited.
        QCOMPARE(t->item(2, THizliSiparis::cSec)->flags(), Qt::NoItemFlags);
        // Amounts whole, in the Turkish form.
        QVERIFY(t->item(0, THizliSiparis::cTutar)->text().contains(u','));
        // The ambiguous line carries a combo box in the name column, listing the candidate items.
        auto *secim = qobject_cast<QComboBox *>(t->cellWidget(1, THizliSiparis::cAdi));
        QVERIFY(secim);
        QVERIFY(secim->count() >= 3); // "Ürün seçiniz..." and two items at least
        QVERIFY(p.ozet()->text().contains(QStringLiteral("1 seçim bekliyor")));
        resim(&p, QStringLiteral("hizlisiparis"));
        // Picking an entry resolves the ambiguous line. The entry's item data is the STOKNO looked
        // up in the basket afterwards, and the summary then counts two lines to add.
        secim->setCurrentIndex(2);
        const qint64 secilen = secim->currentData().toLongLong();
        QVERIFY(p.ozet()->text().contains(QStringLiteral("Sepete eklenecek: 2 satır")));

        const int yukleme = form.sepetEkrani()->sepet().rowCount();
        Q_UNUSED(yukleme);
        // One click adds both ticked lines and leaves the unknown line out, so the single message
        // names two lines.
        p.sepeteEkleTusu()->click();
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(fake.messages.last().text, QStringLiteral("2 satır sepete eklendi."));
        QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), qint64(2));
        // Quantity 3 comes from the " 3" typed after the barcode of item 7.
        QCOMPARE(*db().scalarInt("SELECT CAST(MIKTAR AS INTEGER) FROM sepet WHERE CARINO = 1"
                                 " AND STOKNO = 7"),
                 qint64(3));
        // The item picked in the combo is in the basket exactly once.
        QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1 AND STOKNO = " +
                                 std::to_string(secilen)),
                 qint64(1));
        // The basket screen shows them.
        QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 2);
    });
}

// The basket's own "Excel Kaydet" file: read back, its barcodes and quantities are the basket's.
void TestHizliSiparis::sepetinExcelDosyasiGeriOkunur()
{
    FakeSystemServices fake;
    GirisliForm form;
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    // Inserts three lines for items 3, 4 and 5, with quantity STOKNO % 4 + 1. That gives 3 % 4 + 1
    // = 4, then 1 and 2, so each line's quantity differs.
    db().exec("INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TARIH)"
              " SELECT 1, STOKNO, BARKOD, ADI, STOKNO % 4 + 1, LISTEFIYATI, '2022-11-30T10:00:00'"
              " FROM stok WHERE STOKNO IN (3, 4, 5)");
    // The basket screen must hold the lines before its save button can write them.
    form.SepetYukle();
    QTemporaryDir dir;
    // The fake answers the save dialog with this path, which has no extension. The file appears as
    // "standart.xlsx".
    fake.savePaths = {dir.filePath(QStringLiteral("standart"))};
    form.sepetEkrani()->Button2()->click();
    const QString dosya = dir.filePath(QStringLiteral("standart.xlsx"));
    QVERIFY(QFile::exists(dosya));

    QString hata;
    // dosyadanOku gives an empty result on failure and puts the reason into hata, which the check
    // prints.
    const auto satirlar = THizliSiparis::dosyadanOku(dosya, &hata);
    QVERIFY2(satirlar, qPrintable(hata));
    Satirlar beklenen;
    Statement st = db().prepare("SELECT BARKOD, CAST(MIKTAR AS INTEGER) FROM sepet"
                                " WHERE CARINO = 1 ORDER BY SIRANO");
    while (st.step())
        beklenen << THizliSiparis::Satir{st.qstring(0), QString::number(st.int32(1))};
    auto okunan = *satirlar;
    // Both lists are sorted by code, so the comparison ignores the row order of the file.
    std::sort(okunan.begin(), okunan.end(),
              [](const auto &a, const auto &b) { return a.kod < b.kod; });
    std::sort(beklenen.begin(), beklenen.end(),
              [](const auto &a, const auto &b) { return a.kod < b.kod; });
    QCOMPARE(okunan, beklenen);

    // Through the window: every line found.
    pencereyle(form, [&](THizliSiparis &p) {
        // dosyaAl reads the same file into the window and looks each line up. All three barcodes
        // belong to items in the basket, so each is found.
        QVERIFY(p.dosyaAl(dosya));
        QCOMPARE(p.tablo()->rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(p.tablo()->item(r, THizliSiparis::cDurum)->text(), QStringLiteral("Bulundu"));
    });
}

// Each row holds raw file bytes and the code and quantity pairs expected when the file is read
// back.
void TestHizliSiparis::csvDosyasi_data()
{
    QTest::addColumn<QByteArray>("icerik");
    QTest::addColumn<Satirlar>("satirlar");
    // A UTF-8 BOM, a caption row and a quoted "X;Y" field. The code comes from "Stok Kodu" and the
    // quantity from "Miktar", and the quoted semicolon does not split its field, so the second row
    // still gives "B 2" and "5".
    QTest::newRow("captions, semicolons, BOM")
        << QByteArray("\xEF\xBB\xBFSıra;Stok Kodu;Açıklama;Miktar\n1;A-1;FREN;2\n2;B 2;\"X;Y\";5\n")
        << Satirlar{{"A-1", "2"}, {"B 2", "5"}};
    // With no caption row, the first column is the code and the second is the quantity.
    QTest::newRow("no captions, commas")
        << QByteArray("A-1,3\nB-2,1\n") << Satirlar{{"A-1", "3"}, {"B-2", "1"}};
    // Tab-separated, with "OE No" and "Adet" as the captions of the code and the quantity.
    QTest::newRow("OE number and Adet, tabs")
        << QByteArray("OE No\tAdet\n1K0 615 301\t4\n") << Satirlar{{"1K0 615 301", "4"}};
}

// Writes each row's bytes to a .csv file in a temporary folder, which is removed when dir goes out
// of scope, and reads the file back.
void TestHizliSiparis::csvDosyasi()
{
    QFETCH(QByteArray, icerik);
    QFETCH(Satirlar, satirlar);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("liste.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(icerik);
    f.close();
    // Called without the error-text argument.
    const auto okunan = THizliSiparis::dosyadanOku(f.fileName());
    QVERIFY(okunan);
    QCOMPARE(*okunan, satirlar);
}

// Title, captions that lead to their fields, the tab order, Enter checks then adds, Escape
// closes.
void TestHizliSiparis::klavye()
{
    FakeSystemServices fake;
    GirisliForm form;
    pencereyle(form, [&](THizliSiparis &p) {
        QCOMPARE(p.windowTitle(), QStringLiteral("Hızlı Sipariş"));
        // Each label with an "&" mnemonic must lead to the list or the table, so Alt plus its
        // letter moves the focus there.
        for (QLabel *l : p.findChildren<QLabel *>())
            if (l->text().contains(u'&'))
                QVERIFY(l->buddy() == p.liste() || l->buddy() == p.tablo());
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.activateWindow();
        // Tab only moves focus inside the active window, so the test waits for activation before
        // pressing keys.
        QVERIFY(QTest::qWaitForWindowActive(&p));
        p.liste()->setFocus();
        for (QWidget *sonraki : std::initializer_list<QWidget *>{p.kontrolTusu(), p.dosyaTusu(),
                                                                 p.tablo(), p.kapatTusu()}) {
            // Each Tab goes to whichever widget holds the focus, so the loop walks the chain one
            // step at a time, starting from the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), sonraki); // "Sepete Ekle" waits for a check
        }
        p.liste()->setPlainText(metin("SELECT BARKOD FROM stok WHERE STOKNO = 8") +
                                QStringLiteral(" 1"));
        // Before any check, the check button is the default, so Enter runs the check.
        QVERIFY(p.kontrolTusu()->isDefault());
        p.kontrolTusu()->setFocus();
        // Return is sent to the table, yet the check runs and one line appears, because the
        // dialog's default button takes the key.
        QTest::keyClick(p.tablo(), Qt::Key_Return);
        QCOMPARE(p.tablo()->rowCount(), 1);
        // Once lines are checked, "Sepete Ekle" becomes the default, so a second Enter would add
        // them.
        QVERIFY(p.sepeteEkleTusu()->isDefault());
        // Escape hides the window and leaves its result as Rejected.
        QTest::keyClick(&p, Qt::Key_Escape);
        QVERIFY(!p.isVisible());
        QCOMPARE(p.result(), int(QDialog::Rejected));
    });
}

// An order with an item no longer sold, from the order list's pop-up menu: the other lines go
// into the basket at today's prices and the message names the item that did not.
void TestHizliSiparis::tekrarSiparisListeden()
{
    FakeSystemServices fake;
    GirisliForm form;
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    // Chooses the lowest-numbered order of customer 1 with more than two distinct items, so at
    // least two lines remain after one item is withdrawn.
    const qint64 idno =
        *db().scalarInt("SELECT MIN(l.IDNO) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                        " WHERE o.CARINO = 1 GROUP BY l.IDNO HAVING COUNT(DISTINCT l.STOKNO) > 2 "
                        "ORDER BY 1 LIMIT 1");
    // The item with the highest stock number in that order is made inactive below. Its name must
    // then appear in the warning.
    const qint64 pasif = *db().scalarInt("SELECT MAX(STOKNO) FROM siparis_satir WHERE IDNO = " +
                                         std::to_string(idno));
    const qint64 satirlar = *db().scalarInt(
        "SELECT COUNT(DISTINCT STOKNO) FROM siparis_satir WHERE IDNO = " + std::to_string(idno));
    db().exec("UPDATE stok SET AKTIF = 0 WHERE STOKNO = " + std::to_string(pasif));
    const QString pasifAdi = metin("SELECT ADI FROM stok WHERE STOKNO = " + std::to_string(pasif));

    SiparisDurumlari &e = *form.siparisDurumlari();
    QSignalSpy bitti(&e, &SiparisDurumlari::yuklemeBitti);
    e.soncekiShow();
    // The order list loads in the background. The test waits up to ten seconds for yuklemeBitti.
    QVERIFY(bitti.wait(10000));
    const int idnoS = e.ONCEKILER()->fieldIndex(QStringLiteral("IDNO"));
    int satir = -1;
    // Finds the grid row of the chosen order by its IDNO.
    for (int r = 0; r < e.ONCEKILER()->rowCount(); ++r)
        if (e.ONCEKILER()->asInt(r, idnoS) == idno)
            satir = r;
    QVERIFY(satir >= 0);
    // The repeat action works on the focused row, so the order's row is focused first.
    QVERIFY(e.cxGridDBTableView2()->setFocusedRow(satir));
    // The repeat entry is put into the pop-up menu when the menu is about to show.
    emit e.poponceki()->aboutToShow();
    QVERIFY(e.poponceki()->actions().contains(e.tekrarSiparis()));
    e.tekrarSiparis()->trigger();
    // The item is made active again straight after the action, before the checks.
    db().exec("UPDATE stok SET AKTIF = 1 WHERE STOKNO = " + std::to_string(pasif));

    QCOMPARE(fake.messages.size(), 1);
    const QString mesaj = fake.messages.first().text;
    QVERIFY2(mesaj.contains(QStringLiteral("bugünkü fiyatlarla sepete eklendi")),
             qPrintable(mesaj));
    QVERIFY2(mesaj.contains(QStringLiteral("Artık sipariş edilemeyen ürünler")), qPrintable(mesaj));
    QVERIFY2(mesaj.contains(pasifAdi), qPrintable(mesaj));
    QCOMPARE(fake.messages.first().kind, MessageKind::Warning);
    // Every distinct item but the inactive one is in the basket: an order of three items leaves
    // two lines.
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), satirlar - 1);
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), int(satirlar - 1));
}

// From the detail window: the selected lines only.
void TestHizliSiparis::tekrarSiparisAyrintidan()
{
    FakeSystemServices fake;
    GirisliForm form;
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    SiparisDurumlari &e = *form.siparisDurumlari();
    QSignalSpy bitti(&e, &SiparisDurumlari::yuklemeBitti);
    e.soncekiShow();
    QVERIFY(bitti.wait(10000));
    int satir = -1;
    const int idnoS = e.ONCEKILER()->fieldIndex(QStringLiteral("IDNO"));
    // Stops at the first order with three or more distinct items, since the loop ends once satir
    // is set.
    for (int r = 0; r < e.ONCEKILER()->rowCount() && satir < 0; ++r)
        if (*db().scalarInt("SELECT COUNT(DISTINCT STOKNO) FROM siparis_satir WHERE IDNO = " +
                            std::to_string(e.ONCEKILER()->asInt(r, idnoS))) >= 3)
            satir = r;
    QVERIFY(satir >= 0);
    e.cxGridDBTableView2()->setFocusedRow(satir);
    bool gosterildi = false;
    // The hook receives the detail window of the focused order. Inside it, the test selects lines
    // and presses the button.
    e.ayrintiGoster = [&](Tayrinti_siparis &w) {
        gosterildi = true;
        QVERIFY(!w.tekrarSiparis()->isHidden());
        QVERIFY(!w.secilenleriTekrarSiparis()->isHidden());
        QTableView *v = w.cxGridDBTableView1()->view();
        // Rows 0 and 2 are selected and row 1 is left out, so only part of the order goes to the
        // basket.
        v->selectionModel()->select(v->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        v->selectionModel()->select(v->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(w.seciliSatirlar().size(), 2);
        w.secilenleriTekrarSiparis()->click();
    };
    // Opens the detail of the focused order, which calls the hook.
    e.SiparisiIncele1Click();
    QVERIFY(gosterildi);
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(fake.messages.first().text,
             QStringLiteral("2 satır bugünkü fiyatlarla sepete eklendi."));
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), qint64(2));
}

// The confirmation warns when the order's grand total goes over what is left of the limit
// (customer 1 has between 1,000 and 2,000 TL left), and says nothing for a small order.
void TestHizliSiparis::krediUyarisi()
{
    FakeSystemServices fake;
    GirisliForm form;
    SepetEkrani &e = *form.sepetEkrani();
    // Rebuilds the basket as one line of item 3. Its price, amount, net price, net amount and
    // VAT-included amount all equal tutar, and its VAT is 0, so the grand total is tutar itself.
    const auto sepet = [&](double tutar) {
        db().exec("DELETE FROM sepet WHERE CARINO = 1");
        Statement st = db().prepare(
            "INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, BIRIMFIYAT, TUTAR,"
            " NETBIRIMFIYAT, NETTUTAR, KDV, VERGITUTARI, KDVLITUTAR, TARIH)"
            " VALUES (1, 3, 'B', 'S', 1, ?, ?, ?, ?, 0, 0, ?, '2022-11-30T10:00:00')");
        for (int i = 1; i <= 5; ++i)
            st.bind(i, tutar);
        st.run();
        form.SepetYukle();
    };
    // 100 TL stays under the remaining limit, so the warning text is empty.
    sepet(100);
    QCOMPARE(e.krediUyarisi(), QString());
    // 50.000 TL goes past the remaining 1.000 to 2.000 TL, so a warning text comes back.
    sepet(50000);
    const QString uyari = e.krediUyarisi();
    QVERIFY2(uyari.startsWith(QStringLiteral("Dikkat: Bu sipariş kredi limitinizi ")),
             qPrintable(uyari));
    QVERIFY(uyari.contains(QStringLiteral("kalan limit:")));
    // The warning comes back as text only, and no message box is shown.
    QVERIFY(fake.messages.isEmpty());

    TONAYSIP onay;
    // The confirmation window keeps its warning label hidden until a text is given.
    QVERIFY(onay.krediUyarisi()->isHidden());
    onay.setKrediUyarisi(uyari);
    QVERIFY(!onay.krediUyarisi()->isHidden());
    QCOMPARE(onay.krediUyarisi()->text(), uyari);
    // Builds a sample summary for the picture, with an empty last argument.
    onay.setOzet(TONAYSIP::ozetMetni(QStringLiteral("BAYI"), QStringLiteral("YILDIZ OTOMOTİV"),
                                     QStringLiteral("Kargo ile"), QStringLiteral("Alıcı Ödemeli"),
                                     QStringLiteral("50.000,00"), QStringLiteral("ARAS KARGO"),
                                     QString()));
    onay.show();
    resim(&onay, QStringLiteral("siparis-onay-kredi-uyarisi"));
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
}

// The credit status menu action opens a window showing the limit, the remaining amount and the
// overdue amount in TL, and the oldest invoice's overdue days.
void TestHizliSiparis::krediDurumu()
{
    FakeSystemServices fake;
    GirisliForm form;
    bool gosterildi = false;
    // The hook receives the window the menu action opens, so its figures can be checked and
    // pictured.
    form.krediDurumuGoster = [&](TKrediDurumu &k) {
        gosterildi = true;
        QCOMPARE(k.windowTitle(), QStringLiteral("Kredi Durumu"));
        QVERIFY(k.limit()->text().endsWith(QStringLiteral(" TL")));
        QVERIFY(k.kalan()->text().endsWith(QStringLiteral(" TL")));
        QVERIFY(k.vadesiGecen()->text().endsWith(QStringLiteral(" TL")));
        QVERIFY(k.enEskiFatura()->text().contains(QStringLiteral("gün geçti")));
        k.resize(1366, 768);
        k.show();
        resim(&k, QStringLiteral("kredidurumu"));
        // A second picture is taken at the window's natural size, after adjustSize.
        k.adjustSize();
        resim(&k, QStringLiteral("kredidurumu-dogal"));
    };
    form.krediDurumuMenusu()->trigger();
    QVERIFY(gosterildi);
}

// Rows tell whether a search text counts as a list of OE numbers. Two or more digit-bearing parts
// split by a comma, a semicolon or blanks do. A name, a word with a number, a single number, or
// separators alone do not.
void TestHizliSiparis::oeNumaralariAramasi_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<bool>("oe");
    QTest::newRow("comma") << "1K0615301, 6Q0 698 151" << true;
    QTest::newRow("semicolon") << "1K0615301;7700" << true;
    QTest::newRow("blanks between part numbers") << "1K0615301AA 6Q0698151" << true;
    QTest::newRow("words of a name") << "FREN BALATASI" << false;
    QTest::newRow("a word and a number") << "FREN 1234" << false;
    QTest::newRow("one number") << "1K0615301" << false;
    QTest::newRow("only commas") << " , ," << false;
}

// oeNumaralariMi is static, so each text is judged with no window or server.
void TestHizliSiparis::oeNumaralariAramasi()
{
    QFETCH(QString, metin);
    QFETCH(bool, oe);
    QCOMPARE(StokAramasi::oeNumaralariMi(metin), oe);
}

// Two OE numbers typed into the search box: every item of either.
void TestHizliSiparis::oeNumaralariIleAra()
{
    FakeSystemServices fake;
    GirisliForm form;
    // OE numbers of items 20 and 30. Joined by ", " below, they make the search box treat the text
    // as an OE list.
    const QString bir = metin("SELECT OENO FROM stok_oe WHERE STOKNO = 20 LIMIT 1");
    const QString iki = metin("SELECT OENO FROM stok_oe WHERE STOKNO = 30 LIMIT 1");
    StokAramasi &a = *form.stokAramasi();
    QSignalSpy bitti(&a, &StokAramasi::aramaBitti);
    form.araedit()->setText(bir + QStringLiteral(", ") + iki);
    QTest::keyClick(form.araedit(), Qt::Key_Return);
    // The search runs in the background. The test waits up to ten seconds for aramaBitti.
    QVERIFY(bitti.wait(10000));
    QSet<qint64> bulunan;
    // The results may hold other items too. Only the presence of items 20 and 30 is checked.
    const int no = a.stok()->fieldIndex(QStringLiteral("STOK_STOKNO"));
    for (int r = 0; r < a.stok()->rowCount(); ++r)
        bulunan.insert(a.stok()->asInt(r, no));
    QVERIFY(bulunan.contains(20));
    QVERIFY(bulunan.contains(30));
}

// The pop-up menu offers the equivalents, in bold on an item out of stock; the window lists one
// in stock with its price.
void TestHizliSiparis::muadilleri()
{
    FakeSystemServices fake;
    GirisliForm form;
    // The lowest-numbered item that has equivalents and DURUM 0, which the quick-order test's list
    // reads as "Yok".
    const qint64 yok = *db().scalarInt("SELECT MIN(m.STOKNO) FROM stok_muadil m JOIN stok s ON"
                                       " s.STOKNO = m.STOKNO WHERE s.DURUM = 0");
    StokAramasi &a = *form.stokAramasi();
    QSignalSpy bitti(&a, &StokAramasi::aramaBitti);
    // Searching by that item's barcode gives exactly one row.
    form.araedit()->setText(metin("SELECT BARKOD FROM stok WHERE STOKNO = " + std::to_string(yok)));
    QTest::keyClick(form.araedit(), Qt::Key_Return);
    QVERIFY(bitti.wait(10000));
    QCOMPARE(a.stok()->rowCount(), 1);
    a.grid()->setFocusedRow(0);
    // The grid's signal for row 0, then the menu's aboutToShow, build the pop-up for that row.
    emit a.grid()->popupAboutToShow(0);
    emit a.popupMenu()->aboutToShow();
    QVERIFY(a.popupMenu()->actions().contains(a.muadilleri()));
    // The entry is bold and reads "stokta yok" because the item itself has stock state 0.
    QVERIFY(a.muadilleri()->font().bold());
    QCOMPARE(a.muadilleri()->text(), QStringLiteral("Muadilleri (stokta yok)"));
    bool gosterildi = false;
    a.muadillerGoster = [&](QDialog &d) {
        gosterildi = true;
        auto *t = d.findChild<LocalTable *>(QStringLiteral("muadiller"));
        QVERIFY(t);
        bool stokta = false;
        const int durum = t->fieldIndex(QStringLiteral("DURUM"));
        // At least one equivalent must have DURUM 1, which that list reads as "Var".
        for (int r = 0; r < t->rowCount(); ++r)
            stokta = stokta || t->asInt(r, durum) == 1;
        QVERIFY(stokta);
        d.resize(1366, 768);
        d.show();
        resim(&d, QStringLiteral("muadiller"));
    };
    a.muadilleri()->trigger();
    QVERIFY(gosterildi);
}

// A scanner: a barcode typed at once and Enter. With the setting on, one piece goes into the
// basket, and a second scan makes two; a known code sounds one way, an unknown one another.
void TestHizliSiparis::barkodOkuyucu()
{
    FakeSystemServices fake;
    GirisliForm form;
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
    StokAramasi &a = *form.stokAramasi();
    // With this setting on, a scanned barcode that is found goes into the basket as one piece.
    a.setBarkodSepeteEkle(true);
    QSignalSpy bitti(&a, &StokAramasi::aramaBitti);
    const QString barkod = metin("SELECT BARKOD FROM stok WHERE STOKNO = 12");
    // Each scan clears the box, types the whole code, presses Enter and waits for the search to
    // end.
    const auto okut = [&](const QString &kod) {
        form.araedit()->clear();
        QTest::keyClicks(form.araedit(), kod);
        QTest::keyClick(form.araedit(), Qt::Key_Return);
        QVERIFY(bitti.wait(10000));
    };
    okut(barkod);
    // A found code plays the Information sound once and adds one piece.
    QCOMPARE(fake.sounds, QList<MessageKind>{MessageKind::Information});
    QCOMPARE(*db().scalarInt("SELECT CAST(MIKTAR AS INTEGER) FROM sepet WHERE CARINO = 1"
                             " AND STOKNO = 12"),
             qint64(1));
    // The same code again raises that line's quantity to 2 rather than adding a second line.
    okut(barkod);
    QCOMPARE(*db().scalarInt("SELECT CAST(MIKTAR AS INTEGER) FROM sepet WHERE CARINO = 1"
                             " AND STOKNO = 12"),
             qint64(2));
    QCOMPARE(form.sepetEkrani()->sepet().rowCount(), 1);
    // An unknown code plays the Error sound and adds nothing, which makes three sounds in all.
    okut(QStringLiteral("8690000999990"));
    QCOMPARE(fake.sounds.size(), 3);
    QCOMPARE(fake.sounds.last(), MessageKind::Error);
    QCOMPARE(*db().scalarInt("SELECT COUNT(*) FROM sepet WHERE CARINO = 1"), qint64(1));
    // The setting off: found, sounded, nothing added.
    a.setBarkodSepeteEkle(false);
    // With the setting off, the code is still found and the sound still plays, but the quantity
    // stays at 2.
    okut(barkod);
    QCOMPARE(fake.sounds.last(), MessageKind::Information);
    QCOMPARE(*db().scalarInt("SELECT CAST(MIKTAR AS INTEGER) FROM sepet WHERE CARINO = 1"
                             " AND STOKNO = 12"),
             qint64(2));
    QVERIFY(fake.messages.isEmpty());
    // Customer 1's basket is emptied, so the next test starts from nothing.
    db().exec("DELETE FROM sepet WHERE CARINO = 1");
}

// QTEST_MAIN builds the application object and runs the test slots in their declared order.
QTEST_MAIN(TestHizliSiparis)
#include "tst_hizlisiparis.moc"
