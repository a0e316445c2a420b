// The customer console offscreen against a live demo server: the counts of its buttons, the
// search, every stage list, the customer card, "Seç" and the double click, "Vazgeç", the open
// balances hook, the reports with their file names, and a report that does not arrive whole.
#include "common/klasorler.h"
#include "common/parabicimle.h"
#include "pdfmetni.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/uppercaselineedit.h"
#include "salesperson/seccari.h"
#include "salesperson/tarihsec.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace kervo;
using appserver::Statement;

namespace {

// Reads the whole file, or gives an empty array when the file cannot be opened, so a missing
// report reads as empty.
QByteArray dosyaIcerigi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types a text into a line edit key by key, Turkish letters too.
void yaz(QWidget *w, const QString &metin)
{
    // Each character is sent with that text and Key_unknown, so letters such as ı reach the widget
    // without a key code.
    for (QChar c : metin)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A signed-in session of a demo user, and a console on it.
struct Konsol
{
    // Opens a new connection to the server, signs the user in on it and copies the sign-in result
    // into bilgi; the console then points at both.
    Konsol(TestServer &server, const QString &kullanici)
        : bag(server.connection())
    {
        bilgi.Kopyala(*TestServer::signIn(*bag, kullanici));
        w.bag = bag.get();
        w.bilgim = &bilgi;
    }
    // Finds the row of a customer code in the console's list by a linear scan, or -1 when the code
    // is absent.
    int satir(const QString &carikod) const
    {
        const LocalTable &t = w.CARILER();
        const int c = t.fieldIndex(QStringLiteral("CARIKOD"));
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.asString(r, c) == carikod)
                return r;
        return -1;
    }
    std::unique_ptr<Connection> bag;
    TSonucBilgisi bilgi;
    // Declared last, so it is destroyed first, while the connection and the record it points to
    // still exist.
    Tseccari w;
};

} // namespace

class TestSeccari : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pencere();
    void tarihsec();
    void tarihYazilir_data();
    void tarihYazilir();
    void asamaListeleri_data();
    void asamaListeleri();
    void bayiSayilari();
    void arama();
    void kart();
    void sec_data();
    void sec();
    void vazgec();
    void bakiyeler();
    void raporlar_data();
    void raporlar();
    void eksikRapor_data();
    void eksikRapor();

private:
    // One demo server for the whole class, created once in initTestCase.
    std::unique_ptr<TestServer> m_server;
    // Recreated before each test, so recorded messages, end requests and opened URLs start empty.
    std::unique_ptr<FakeSystemServices> m_fake;
};

void TestSeccari::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    // Demo data supplies the users and customers the tests look up by code; logging is turned off.
    m_server = std::make_unique<TestServer>(TestServer::Handlers(), o);
}

void TestSeccari::init()
{
    // Resetting first destroys the old fake before the new one is made, so the two never exist at
    // the same time.
    m_fake.reset();
    m_fake = std::make_unique<FakeSystemServices>();
}

void TestSeccari::pencere()
{
    Konsol k(*m_server, QStringLiteral("SATICI1"));
    Tseccari &w = k.w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Cari Seçimi"));
    const QList<std::pair<QToolButton *, QString>> tuslar = {
        {w.sBitBtn2(), QStringLiteral("Tüm Carileri Listeler")},
        {w.sepettus(), QStringLiteral("Sipariş sepetinde \nstok olan carileri listeler.")},
        {w.alinditus(), QStringLiteral("Yeni Alınan \nSiparişleri Listeler")},
        {w.onaylanditus(), QStringLiteral("Onaylanan Siparişler")},
        {w.goruldutus(), QStringLiteral("Görülen Siparişler")},
        {w.parcalihazirlandi(), QStringLiteral("Eksik Hazırlanan siparişler")},
        {w.hazirlanditus(), QStringLiteral("Hazırlanan Siparişler")},
        {w.sevktus(), QStringLiteral("Sevk Edilen Siparişler")},
    };
    // Tooltips are compared in the console's button order; some of them contain a newline.
    for (const auto &[tus, ipucu] : tuslar)
        QCOMPARE(tus->toolTip(), ipucu);
    // goruldutus keeps its design text "0" until the counts are fetched, which this test never
    // does.
    QCOMPARE(w.goruldutus()->text(), QStringLiteral("0")); // the design's text until counted
    DataGrid *g = w.cxGrid1DBTableView1();
    // Only these eleven columns are expected to be visible, in this order.
    QCOMPARE(g->visibleFields(),
             (QStringList{"CARIKOD", "CARIADI", "SATICISI", "TLBAKIYE", "DURUM", "SEPET", "ALINDI",
                          "ONAYLANDI", "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI"}));
    for (const char *gizli : {"CARINO", "VERGINO", "EMAIL", "KOD5", "VADEKONTROLAY"}) {
        QVERIFY(!g->isColumnVisible(QLatin1String(gizli)));
        // Hidden columns are still expected among the offered ones.
        QVERIFY(g->isColumnOffered(QLatin1String(gizli)));
    }
    QStringList menu;
    for (QAction *a : w.popupMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(menu,
             (QStringList{"Cari Özeti Göster", "-", "Bakiyelerini Göster", "-",
                          "Cari Alış Satış Tablosu (Satıcılı)", "Cari Toplu Alacak Vadeleri"}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With no rows the card group stays hidden.
    QVERIFY(w.cariBilgileri()->isHidden()); // empty list, no card
    QCOMPARE(w.CARILER().rowCount(), 0);
    // The search field is expected to hold the focus when the window opens.
    QCOMPARE(QApplication::focusWidget(), w.NEdit1());
}

void TestSeccari::tarihsec()
{
    Ttarihsec t;
    QCOMPARE(t.windowTitle(), QStringLiteral("Tarih Seç"));
    QCOMPARE(t.Label1()->text(), QStringLiteral("Tarih 1:"));
    // Both labels are expected to read the same text.
    QCOMPARE(t.Label2()->text(), QStringLiteral("Tarih 1:"));
    QCOMPARE(t.Label1()->buddy(), t.DateTimePicker1());
    // Both dates start at the fake services' fixed day, not the real clock.
    QCOMPARE(t.tarih1(), m_fake->fixedToday);
    QCOMPARE(t.tarih2(), m_fake->fixedToday);
    // tekTarih is expected to hide the second date and its label.
    t.tekTarih();
    t.show();
    QVERIFY(!t.DateTimePicker2()->isVisible());
    QVERIFY(!t.Label2()->isVisible());
    // Button1 is expected to accept the dialog.
    t.Button1()->click();
    QCOMPARE(t.result(), int(QDialog::Accepted));
}

void TestSeccari::tarihYazilir_data()
{
    QTest::addColumn<QString>("yazilan");
    QTest::addColumn<QDate>("tarih");
    // Digit by digit as in any date box, with or without the separators.
    QTest::newRow("01 06 2022") << "01062022" << QDate(2022, 6, 1);
    QTest::newRow("01.06.2022") << "01.06.2022" << QDate(2022, 6, 1);
    QTest::newRow("31.12.2025") << "31122025" << QDate(2025, 12, 31);
    QTest::newRow("09.10.2024") << "09.10.2024" << QDate(2024, 10, 9);
    QTest::newRow("1.6.2022") << "1.6.2022" << QDate(2022, 6, 1);
    QTest::newRow("4 7 2023") << "472023" << QDate(2023, 7, 4);
}

void TestSeccari::tarihYazilir()
{
    QFETCH(QString, yazilan);
    QFETCH(QDate, tarih);
    Ttarihsec t;
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QWidget *kutu = QApplication::focusWidget();
    // The focus may sit on the date edit itself or on its inner line edit, so either is accepted.
    QVERIFY(kutu == t.DateTimePicker1() || kutu->parentWidget() == t.DateTimePicker1());
    // keyClicks types into whichever widget holds the focus.
    QTest::keyClicks(kutu, yazilan);
    QCOMPARE(t.tarih1(), tarih);
    QCOMPARE(t.DateTimePicker1()->text(), tarih.toString(QStringLiteral("dd.MM.yyyy")));
}

void TestSeccari::asamaListeleri_data()
{
    // Stage indexes 1 to 7; index 0, the list of all customers, is left out.
    QTest::addColumn<int>("tus");
    for (int i = 1; i <= 7; ++i)
        QTest::newRow(qPrintable(QStringLiteral("stage %1").arg(i))) << i;
}

void TestSeccari::asamaListeleri()
{
    QFETCH(int, tus);
    Konsol k(*m_server, QStringLiteral("SATICI1"));
    Tseccari &w = k.w;
    // Counts are fetched before any click so the buttons carry their numbers.
    w.SepetSayisiYaz();
    w.TusSonuclari();
    // Same order as the alanlar table below, so one index picks both a stage button and that
    // stage's field.
    QToolButton *tuslar[] = {w.sBitBtn2(),      w.sepettus(),   w.alinditus(),
                             w.onaylanditus(),  w.goruldutus(), w.parcalihazirlandi(),
                             w.hazirlanditus(), w.sevktus()};
    w.show();
    tuslar[tus]->click();
    // The button's count is the number of customers its list has; every one is in that stage.
    const LocalTable &t = w.CARILER();
    QCOMPARE(tuslar[tus]->text(),
             t.rowCount() == 0 && tus == 1 ? QString() : QString::number(t.rowCount()));
    QVERIFY(t.rowCount() > 0);
    // Entry 0 is empty because index 0 is never used here.
    static const char *const alanlar[] = {"",           "SEPET",     "ALINDI",
                                          "ONAYLANDI",  "GORULDU",   "PARCALIHAZIRLANDI",
                                          "HAZIRLANDI", "SEVKEDILDI"};
    const int sutun = t.fieldIndex(QLatin1String(alanlar[tus]));
    // Each listed customer must have a positive count in the field of its stage.
    for (int r = 0; r < t.rowCount(); ++r)
        QVERIFY(t.asInt(r, sutun) > 0);
    // The first row is focused and its card shown.
    QCOMPARE(w.cxGrid1DBTableView1()->focusedRow(), 0);
    QVERIFY(w.cariBilgileri()->isVisible());
    // The footer of the code column is expected to show the row count.
    QCOMPARE(w.cxGrid1DBTableView1()->footerText(QStringLiteral("CARIKOD")),
             QString::number(t.rowCount()));
}

void TestSeccari::bayiSayilari()
{
    // BAYI is expected to see no customers at all.
    Konsol k(*m_server, QStringLiteral("BAYI"));
    k.w.SepetSayisiYaz();
    k.w.TusSonuclari();
    // sepettus shows nothing for zero, while the other stage buttons show "0".
    QCOMPARE(k.w.sepettus()->text(), QString()); // below 1: no number
    QCOMPARE(k.w.alinditus()->text(), QStringLiteral("0"));
    QCOMPARE(k.w.sevktus()->text(), QStringLiteral("0"));
    // The full list for this user is empty as well.
    k.w.TumCariler();
    QCOMPARE(k.w.CARILER().rowCount(), 0);
}

void TestSeccari::arama()
{
    Konsol k(*m_server, QStringLiteral("SATICI1"));
    Tseccari &w = k.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Typed in lower case with ı; the field is expected to hold the text upper-cased.
    yaz(w.NEdit1(), QStringLiteral("yıldız oto"));
    QCOMPARE(w.NEdit1()->text(), QStringLiteral("YILDIZ OTO"));
    // Return starts the search; the customer with code 120.01.0001 must be among the results.
    QTest::keyClick(w.NEdit1(), Qt::Key_Return);
    QVERIFY(k.satir(QStringLiteral("120.01.0001")) >= 0);
    // After the search the text is selected and the field keeps the focus, so the next typing
    // replaces it.
    QCOMPARE(w.NEdit1()->selectedText(), QStringLiteral("YILDIZ OTO"));
    QCOMPARE(QApplication::focusWidget(), w.NEdit1());
    // Money columns in the money format.
    const LocalTable &t = w.CARILER();
    // The money column is expected to carry the shared money format kParaBicimi.
    QCOMPARE(t.field(t.fieldIndex(QStringLiteral("TLBAKIYE"))).displayFormat, kParaBicimi);

    // "Tüm Carileri Listeler" empties the field and lists all of his.
    w.sBitBtn2()->click();
    QCOMPARE(w.NEdit1()->text(), QString());
    // The number of rows in cariler with SATICINO 1 and AKTIF 1 is what the full list must hold.
    const qint64 hepsi = *m_server->database().scalarInt(
        "SELECT COUNT(*) FROM cariler WHERE SATICINO = 1 AND AKTIF = 1");
    QCOMPARE(t.rowCount(), int(hepsi));
    QCOMPARE(QApplication::focusWidget(), w.NEdit1());

    // A text that finds nothing: no rows, no card.
    w.NEdit1()->setText(QStringLiteral("BÖYLE BİR CARİ YOK"));
    QTest::keyClick(w.NEdit1(), Qt::Key_Return);
    // A search that matches nothing empties the list and hides the card.
    QCOMPARE(t.rowCount(), 0);
    QVERIFY(w.cariBilgileri()->isHidden());
}

void TestSeccari::kart()
{
    Konsol k(*m_server, QStringLiteral("SATICI1"));
    Tseccari &w = k.w;
    w.show();
    // Searching by the exact code is expected to give one row, whose card is then shown.
    w.NEdit1()->setText(QStringLiteral("120.01.0001"));
    w.Ara();
    QCOMPARE(w.CARILER().rowCount(), 1);
    QVERIFY(w.cariBilgileri()->isVisible());
    QCOMPARE(w.cariBilgileri()->title(), QStringLiteral("Cari Bilgileri"));
    // These card values are read from the database rather than written out here.
    Statement st = m_server->database().prepare(
        "SELECT VERGINO, TEL1, TEL2, FAX1, FAX2, GSM, OZELKOD FROM cariler WHERE CARINO = 1");
    QVERIFY(st.step());
    const LocalTable &t = w.CARILER();
    // The balance line is the formatted TLBAKIYE, a blank and the DURUM text, both taken from the
    // list row.
    const QString bakiye = formatNumber(t.asDouble(0, t.fieldIndex(QStringLiteral("TLBAKIYE"))),
                                        kParaBicimi, QLocale()) +
                           u' ' + t.asString(0, t.fieldIndex(QStringLiteral("DURUM")));
    const QList<std::pair<QString, QString>> kart = {
        {QStringLiteral("CariKod:"), QStringLiteral("120.01.0001")},
        {QStringLiteral("Cari Adı:"), QStringLiteral("YILDIZ OTO YEDEK PARÇA LTD. ŞTİ.")},
        {QStringLiteral("Yetkili:"), QStringLiteral("KEMAL YILDIZ")},
        {QStringLiteral("Özel Kod:"), st.qstring(6)},
        {QStringLiteral("Ana Grup:"), QStringLiteral("BAYİ")},
        {QStringLiteral("Alt Grup:"), QStringLiteral("İÇ ANADOLU")},
        {QStringLiteral("Adres:"), QStringLiteral("OSTİM SANAYİ SİTESİ 1234. SOKAK NO: 12\n"
                                                  "OSTİM OSB\nYENİMAHALLE/ANKARA")},
        {QStringLiteral("Vergi D.:"), QStringLiteral("YENİMAHALLE V.D./") + st.qstring(0)},
        {QStringLiteral("Telefon:"), st.qstring(1) + u'\n' + st.qstring(2)},
        {QStringLiteral("Fax:"), st.qstring(3) + u'\n' + st.qstring(4)},
        {QStringLiteral("Gsm:"), st.qstring(5)},
        {QStringLiteral("E-mail:"), QStringLiteral("siparis@yildizoto.com.tr")},
        // With the locale's decimal comma, as the grid shows it.
        {QStringLiteral("İndirim %:"), formatNumber(5, kParaBicimi, QLocale())},
        {QStringLiteral("Vade (Gün):"), QStringLiteral("60")},
        {QStringLiteral("Bakiye:"), bakiye},
    };
    for (const auto &[baslik, deger] : kart) {
        // kartDegeri looks up a value label by its caption; the caption is passed to QVERIFY2 so a
        // missing label names itself.
        QLabel *l = w.kartDegeri(baslik);
        QVERIFY2(l, qPrintable(baslik));
        QCOMPARE(l->text(), deger);
    }
    // DURUM is expected to be B or A.
    QVERIFY(bakiye.endsWith(QStringLiteral(" B")) || bakiye.endsWith(QStringLiteral(" A")));
}

void TestSeccari::sec_data()
{
    // -1 leaves the row's own number in place.
    QTest::addColumn<int>("carino"); // written into the row before the choice
    QTest::addColumn<bool>("ciftTik");
    QTest::addColumn<bool>("secilir");
    QTest::newRow("Seç") << -1 << false << true;
    QTest::newRow("double click") << -1 << true << true;
    // A customer number of 0 or below is expected to block the choice, by button or by double
    // click.
    QTest::newRow("customer number 0") << 0 << false << false;
    QTest::newRow("negative customer number, double click") << -5 << true << false;
}

void TestSeccari::sec()
{
    QFETCH(int, carino);
    QFETCH(bool, ciftTik);
    QFETCH(bool, secilir);
    Konsol k(*m_server, QStringLiteral("SATICI1"));
    Tseccari &w = k.w;
    // Copy of the session record taken before the choice, so a refused choice can be shown to
    // leave it unchanged.
    const TSonucBilgisi once = k.bilgi;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.NEdit1()->setText(QStringLiteral("120.01.0002"));
    w.Ara();
    QCOMPARE(w.CARILER().rowCount(), 1);
    if (carino != -1)
        w.CARILER().setValue(0, w.CARILER().fieldIndex(QStringLiteral("CARINO")), carino);
    if (ciftTik) {
        QTableView *v = w.cxGrid1DBTableView1()->view();
        const QRect hucre = v->visualRect(v->model()->index(0, 0));
        // A real double click is a click, then the double-click event.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, hucre.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, hucre.center());
    } else {
        w.secTusu()->click();
    }
    if (secilir) {
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        // An accepted choice is expected to write the customer's number, code and name into the
        // session record.
        QCOMPARE(k.bilgi.CARINO(), 2);
        QCOMPARE(k.bilgi.carikod(), QStringLiteral("120.01.0002"));
        QCOMPARE(k.bilgi.CariAdi(), QStringLiteral("GÜNEŞ OTOMOTİV SAN. VE TİC. A.Ş."));
    } else {
        QVERIFY(w.isVisible());
        QCOMPARE(k.bilgi.CARINO(), once.CARINO());
        QCOMPARE(k.bilgi.CariAdi(), once.CariAdi());
    }
    // The signed-in user stays the same in every case.
    QCOMPARE(k.bilgi.ADI(), QStringLiteral("SATICI1"));
    // Choosing must never ask the program to end.
    QVERIFY(m_fake->endRequests.isEmpty());
}

void TestSeccari::vazgec()
{
    Konsol k(*m_server, QStringLiteral("SATICI2"));
    k.w.show();
    k.w.vazgecTusu()->click();
    // With default settings Vazgeç asks the program to end with code 0 at once, without any
    // message.
    QCOMPARE(m_fake->endRequests, QList<int>{0});
    QVERIFY(m_fake->messages.isEmpty()); // at once, without a question

    // Opened from "Başka Cari Seç": the console closes, the program and its customer stay.
    m_fake->endRequests.clear();
    Konsol ikinci(*m_server, QStringLiteral("SATICI2"));
    // With vazgecProgramiBitirir off, Vazgeç only rejects the dialog.
    ikinci.w.vazgecProgramiBitirir = false;
    ikinci.bilgi.SetCARINO(3);
    ikinci.w.show();
    ikinci.w.vazgecTusu()->click();
    QVERIFY(m_fake->endRequests.isEmpty());
    QCOMPARE(ikinci.w.result(), int(QDialog::Rejected));
    QVERIFY(!ikinci.w.isVisible());
    // The session's customer set before showing is kept.
    QCOMPARE(ikinci.bilgi.CARINO(), 3);
}

void TestSeccari::bakiyeler()
{
    Konsol k(*m_server, QStringLiteral("SATICI2"));
    Tseccari &w = k.w;
    k.bilgi.SetCARINO(3);
    int cagri = 0;
    Tseccari *konsol = nullptr;
    std::unique_ptr<TSonucBilgisi> verilen;
    // Replaces the hook, recording the console it receives and taking ownership of the record
    // passed in.
    w.bakiyeleriGoster = [&](Tseccari &c, std::unique_ptr<TSonucBilgisi> b) {
        ++cagri;
        konsol = &c;
        verilen = std::move(b);
    };
    // With no row in the list the hook is not reached.
    w.BakiyeleriniGoster(); // no row: nothing
    QCOMPARE(cagri, 0);
    w.show();
    w.NEdit1()->setText(QStringLiteral("120.BDM.0001"));
    w.Ara();
    QCOMPARE(w.CARILER().rowCount(), 1);
    w.bakiyeler()->trigger();
    QCOMPARE(cagri, 1);
    QCOMPARE(konsol, &w);
    QVERIFY(verilen);
    // The hook gets a record of its own, not the session's, holding the focused customer's number
    // 4, the user's name and MusteriTipi 2.
    QVERIFY(verilen.get() != &k.bilgi);
    QCOMPARE(verilen->CARINO(), 4);
    QCOMPARE(verilen->ADI(), QStringLiteral("SATICI2"));
    QCOMPARE(verilen->MusteriTipi(), 2);
    QCOMPARE(k.bilgi.CARINO(), 3); // the session's own record is left as it was
}

void TestSeccari::raporlar_data()
{
    QTest::addColumn<QString>("kullanici");
    // Written into the session record as its customer, so a report that uses it shows a different
    // code than the focused row.
    QTest::addColumn<int>("oturumCarisi");
    QTest::addColumn<QString>("eylem");
    QTest::addColumn<QString>("dosya");
    QTest::addColumn<QStringList>("yazilar");
    // Texts that must not appear in the report.
    QTest::addColumn<QStringList>("olmayanlar");
    // Customer 1 focused in every row.
    QTest::newRow("customer summary: the focused customer")
        << "SATICI1" << 13 << "CariOzetiGoster1"
        << "rapor7.pdf"
        << QStringList{"Cari Özeti", "YILDIZ OTO YEDEK PARÇA LTD. ŞTİ.", "Satıcı: MEHMET KARACA",
                       "Tarih: 01.03.2026"}
        << QStringList{};
    // This report is expected to use the session's customer 13, not the focused one, so the
    // focused name must be absent.
    QTest::newRow("purchases and sales: the session's customer")
        << "SATICI1" << 13 << "CariAlisSatisTablosu1"
        << "rapor20.pdf"
        << QStringList{"Cari Alış Satış Tablosu (Satıcılı)", "Cari: 120.01.0013",
                       "Tarih: 01.03.2026 - 15.03.2026"}
        << QStringList{"YILDIZ OTO"};
    QTest::newRow("receivables, salesperson of kind 1: his own name")
        << "SATICI1" << 13 << "CariTopluAlacakVadeleri1"
        << "rapor6.pdf" << QStringList{"Cari Toplu Alacak Vadeleri", "Satıcı: SATICI1"}
        << QStringList{};
    // SATICI2 is expected to get the receivables report without a salesperson line.
    QTest::newRow("receivables, salesperson of kind 2: no name")
        << "SATICI2" << 3 << "CariTopluAlacakVadeleri1"
        << "rapor6.pdf" << QStringList{"Cari Toplu Alacak Vadeleri"} << QStringList{"Satıcı:"};
}

void TestSeccari::raporlar()
{
    QFETCH(QString, kullanici);
    QFETCH(int, oturumCarisi);
    QFETCH(QString, eylem);
    QFETCH(QString, dosya);
    QFETCH(QStringList, yazilar);
    QFETCH(QStringList, olmayanlar);
    Konsol k(*m_server, kullanici);
    Tseccari &w = k.w;
    k.bilgi.SetCARINO(oturumCarisi);
    int sorular = 0;
    bool ikinciGorunur = false;
    // Replaces the date question: counts the calls, records whether the second date is shown, sets
    // the first date and answers yes.
    w.tarihSor = [&](Ttarihsec &t) {
        ++sorular;
        t.show();
        ikinciGorunur = t.DateTimePicker2()->isVisible();
        t.DateTimePicker1()->setDate(QDate(2026, 3, 1));
        return true;
    };
    w.show();
    // SATICI1 searches customer 120.01.0001 and SATICI2 customer 120.01.0003, so each user finds
    // one row.
    w.NEdit1()->setText(kullanici == QLatin1String("SATICI1") ? QStringLiteral("120.01.0001")
                                                              : QStringLiteral("120.01.0003"));
    w.Ara();
    QCOMPARE(w.CARILER().rowCount(), 1);
    // A stale file is written at the report's path first, so the checks below prove it was
    // replaced by a fresh PDF.
    const QString yol = YerelVeriKlasoru() + u'/' + dosya;
    QFile eski(yol);
    QVERIFY(eski.open(QIODevice::WriteOnly));
    eski.write("eski rapor");
    eski.close();

    // The action is found by the object name given in the data row.
    w.findChild<QAction *>(eylem)->trigger();
    QCOMPARE(sorular, 1);
    // Only the purchases and sales table is expected to ask for a second date.
    QCOMPARE(ikinciGorunur, eylem == QLatin1String("CariAlisSatisTablosu1"));
    // The new file is expected to be opened through the fake services exactly once.
    QCOMPARE(m_fake->openedUrls, QList<QUrl>{QUrl::fromLocalFile(yol)});
    const QByteArray pdf = dosyaIcerigi(yol);
    QVERIFY(pdf.startsWith("%PDF-"));
    // pdfMetni extracts the text so the expected lines can be searched for.
    const QString metin = pdfMetni(pdf);
    for (const QString &y : yazilar)
        QVERIFY2(metin.contains(y), qPrintable(y));
    for (const QString &y : olmayanlar)
        QVERIFY2(!metin.contains(y), qPrintable(y));
    QVERIFY(m_fake->messages.isEmpty());
    // 7 and 55 are expected to give rapor62.pdf, the sum of the two.
    QCOMPARE(Tseccari::raporDosyasi(7, 55), YerelVeriKlasoru() + QStringLiteral("/rapor62.pdf"));
}

void TestSeccari::eksikRapor_data()
{
    QTest::addColumn<QString>("cevap");
    // Three failures of RaporGetir: a body 100 bytes shorter than the announced size, an empty
    // body announced as size 0, and a method error.
    QTest::newRow("shorter than announced") << "kisa";
    QTest::newRow("size 0") << "bos";
    QTest::newRow("error of the method") << "hata";
}

void TestSeccari::eksikRapor()
{
    QFETCH(QString, cevap);
    TestServer::Options o;
    o.logging = false;
    // A separate server for this row whose RaporGetir is replaced by the handler below.
    TestServer server(
        [cevap](appserver::MethodRegistry &r) {
            r.replace("RaporGetir", [cevap](const appserver::CallArgs &, appserver::CallResult &res,
                                            appserver::Database &) {
                if (cevap == QLatin1String("hata"))
                    throw appserver::MethodError("EKervoRapor", "rapor hazırlanamadı");
                // The announced size is the body length, plus 100 for kisa, so that row's stream
                // falls short.
                const std::string govde = cevap == QLatin1String("bos") ? "" : "%PDF-1.3 yarım";
                res.outs.push_back(
                    qint64(govde.size() + (cevap == QLatin1String("kisa") ? 100 : 0)));
                res.stream = govde;
            });
        },
        o);
    // KISA must exist on this server before Konsol can sign in with it.
    server.addAccount(QStringLiteral("KISA"));
    Konsol k(server, QStringLiteral("KISA"));
    // The file the receivables report writes, rapor6.pdf as in the data rows above.
    const QString yol = Tseccari::raporDosyasi(6, 0);
    QFile eski(yol);
    QVERIFY(eski.open(QIODevice::WriteOnly));
    eski.write("eski rapor");
    eski.close();
    // Answers the date question with yes without showing the dialog.
    k.w.tarihSor = [](Ttarihsec &) { return true; };
    k.w.alacakVadeleri()->trigger();
    // The stale file is expected to be removed, and nothing is left after the failure.
    QVERIFY(!QFile::exists(yol)); // the old one is gone, no new one written
    QVERIFY(m_fake->openedUrls.isEmpty());
    QVERIFY(m_fake->messages.isEmpty()); // swallowed without a word
    // Each failure is expected to leave the connection closed.
    QVERIFY(!k.bag->isOpen());
}

QTEST_MAIN(TestSeccari)
#include "tst_seccari.moc"
