/*
 * Builds the customer-selection dialog: eight count buttons over a search box, a read-only
 * customer grid beside a detail card, Select and Cancel buttons, and a grid context menu of
 * reports. MusteriSec is the entry point. It attaches the connection and the caller's
 * TSonucBilgisi, fills the button counts from the server, lets the caller adjust the dialog and
 * runs it modally. Each list or report action opens the connection, makes one remote call and
 * closes it. List results are copied into the local CARILER table that the grid shows, and focus
 * changes refill the card. Choosing a row writes its number, code and name back into the caller's
 * TSonucBilgisi.
 */
#include "salesperson/seccari.h"

#include "common/klasorler.h"
#include "common/mesajgoster.h"
#include "common/parabicimle.h"
#include "common/tarayici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/uppercaselineedit.h"
#include "salesperson/tarihsec.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"
#include "wire/tussonuclari.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kervo {

namespace {

// The eight buttons of the top panel, left to right: object name, tooltip, icon, and the stage
// of CariSepetVer they list (0: every customer through CariAra).
struct Tus
{
    const char *ad;
    QString ipucu;
    const char *ikon;
    int asama;
};
// Indexed 0..7 in the same order as m_tuslar; both the constructor and ustPanelKur rely on that
// order.
const Tus kTuslar[8] = {
    {"sBitBtn2", QStringLiteral("Tüm Carileri Listeler"), "cari", 0},
    {"sepettus", QStringLiteral("Sipariş sepetinde \nstok olan carileri listeler."), "sepet", 1},
    {"alinditus", QStringLiteral("Yeni Alınan \nSiparişleri Listeler"), "siparis", 2},
    {"onaylanditus", QStringLiteral("Onaylanan Siparişler"), "evet", 3},
    {"goruldutus", QStringLiteral("Görülen Siparişler"), "search", 4},
    {"parcalihazirlandi", QStringLiteral("Eksik Hazırlanan siparişler"), "durum2", 5},
    {"hazirlanditus", QStringLiteral("Hazırlanan Siparişler"), "durum1", 6},
    {"sevktus", QStringLiteral("Sevk Edilen Siparişler"), "durum3", 7},
};

// The customer grid's columns: no captions of their own (the header is the field name), the
// first eleven shown, the rest offered in the column chooser.
QList<GridColumn> cariSutunlari()
{
    // Columns are appended in the order listed here.
    static const char *const gorunen[] = {
        "CARIKOD",   "CARIADI", "SATICISI",   "TLBAKIYE",          "DURUM", "SEPET", "ALINDI",
        "ONAYLANDI", "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI",
    };
    static const char *const gizli[] = {
        "CARINO",        "OZELKOD",      "KOD1",    "KOD2",
        "KOD3",          "KOD4",         "KOD5",    "TEL1",
        "TEL2",          "ILCE",         "IL",      "GSM",
        "YETKILI",       "INDIRIM",      "VADE",    "VADEKONTROLGUN",
        "VADEKONTROLAY", "VERGIDAIRESI", "VERGINO", "ADRES1",
        "ADRES2",        "ANAGRUP",      "ALTGRUP", "FAX1",
        "FAX2",          "EMAIL",
    };
    QList<GridColumn> s;
    for (const char *alan : gorunen) {
        GridColumn c;
        c.field = QLatin1String(alan);
        // Only the code column gets a footer, a row count.
        if (c.field == QLatin1String("CARIKOD"))
            c.footer = FooterKind::Count;
        s << c;
    }
    for (const char *alan : gizli) {
        GridColumn c;
        c.field = QLatin1String(alan);
        c.visible = false;
        s << c;
    }
    return s;
}

// One call on the console's connection: one plain open (no retry), the call, and the connection
// closed again on every path.
void bagdaCagir(Connection &bag, const std::function<void(TServerMethods1Client &)> &cagri)
{
    // If open throws, it does so before the try, so close is not called for a connection that
    // never opened.
    bag.open();
    try {
        TServerMethods1Client client(bag);
        cagri(client);
    } catch (...) {
        bag.close();
        throw;
    }
    bag.close();
}

// A day as the remote methods take dates: days since 30 December 1899.
double oleTarih(const QDate &gun)
{
    // For example, 1 January 1900 gives 2.0. Only whole days are sent, and dates before the base
    // give negatives.
    return double(QDate(1899, 12, 30).daysTo(gun));
}

} // namespace

Tseccari::Tseccari(QWidget *parent)
    : QDialog(parent)
    , m_cariler(new LocalTable(this))
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    // A child of the dialog, so the table lives exactly as long as the dialog does.
    m_cariler->setObjectName(QStringLiteral("CARILER"));

    auto *dikey = new QVBoxLayout(this);
    dikey->addWidget(ustPanelKur());

    m_ayirici = new QSplitter(Qt::Horizontal, this);
    m_ayirici->setObjectName(QStringLiteral("cxSplitter1"));
    m_grid = new DataGrid(m_ayirici);
    m_grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_grid->setColumns(cariSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    // The grid is bound to this table, so each copy made in tabloYukle shows in it.
    m_grid->setTable(m_cariler);
    m_ayirici->addWidget(m_grid);
    m_ayirici->addWidget(kartKur());
    // The grid takes three shares of spare width to the card's one.
    m_ayirici->setStretchFactor(0, 3);
    m_ayirici->setStretchFactor(1, 1);
    dikey->addWidget(m_ayirici, 1);

    auto *alt = new QHBoxLayout;
    m_sec = new QPushButton(artworkIcon(QStringLiteral("evet")), QStringLiteral("Seç"), this);
    m_sec->setObjectName(QStringLiteral("BitBtn1"));
    m_vazgec =
        new QPushButton(artworkIcon(QStringLiteral("hayir")), QStringLiteral("Vazgeç"), this);
    m_vazgec->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {m_sec, m_vazgec}) {
        b->setMinimumSize(130, 40);
        // No auto-default, so Enter in the search box runs only the search rather than also
        // pressing a button.
        b->setAutoDefault(false);
    }
    alt->addWidget(m_sec);
    alt->addStretch(1);
    alt->addWidget(m_vazgec);
    dikey->addLayout(alt);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_cariOzeti = m_popup->addAction(QStringLiteral("Cari Özeti Göster"));
    m_cariOzeti->setObjectName(QStringLiteral("CariOzetiGoster1"));
    m_popup->addSeparator();
    m_bakiyeler = m_popup->addAction(QStringLiteral("Bakiyelerini Göster"));
    m_bakiyeler->setObjectName(QStringLiteral("BakiyeleriniGoster1"));
    m_popup->addSeparator();
    m_alisSatis = m_popup->addAction(QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"));
    m_alisSatis->setObjectName(QStringLiteral("CariAlisSatisTablosu1"));
    m_alacakVadeleri = m_popup->addAction(QStringLiteral("Cari Toplu Alacak Vadeleri"));
    m_alacakVadeleri->setObjectName(QStringLiteral("CariTopluAlacakVadeleri1"));
    m_grid->setPopupMenu(m_popup);

    // The default prompt runs the date picker modally; tarihlerSor treats an empty function as
    // cancel.
    tarihSor = [](Ttarihsec &w) { return w.exec() == QDialog::Accepted; };

    connect(m_arama, &QLineEdit::returnPressed, this, [this] { EylemCalistir([this] { Ara(); }); });
    for (int i = 0; i < 8; ++i) {
        // The stage is captured by value: 0 lists every customer through the search, and other
        // stages go through CariSepetVer.
        const int asama = kTuslar[i].asama;
        connect(m_tuslar[i], &QToolButton::clicked, this, [this, asama] {
            EylemCalistir([this, asama] {
                if (asama == 0)
                    TumCariler();
                else
                    AsamaListele(asama);
            });
        });
    }
    // The card follows the focused row.
    connect(m_grid, &DataGrid::focusedRowChanged, this, &Tseccari::kartiDoldur);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { Sec(); });
    connect(m_sec, &QPushButton::clicked, this, &Tseccari::Sec);
    connect(m_vazgec, &QPushButton::clicked, this, &Tseccari::Vazgec);
    connect(m_cariOzeti, &QAction::triggered, this,
            [this] { EylemCalistir([this] { CariOzetiGoster(); }); });
    connect(m_bakiyeler, &QAction::triggered, this,
            [this] { EylemCalistir([this] { BakiyeleriniGoster(); }); });
    connect(m_alisSatis, &QAction::triggered, this,
            [this] { EylemCalistir([this] { AlisSatisTablosu(); }); });
    connect(m_alacakVadeleri, &QAction::triggered, this,
            [this] { EylemCalistir([this] { TopluAlacakVadeleri(); }); });

    setTabOrder(m_arama, m_grid);
    setTabOrder(m_grid, m_sec);
    setTabOrder(m_sec, m_vazgec);
    // Starts with the card hidden, since no row is focused yet.
    kartiDoldur(-1);
}

Tseccari::~Tseccari() = default;

QWidget *Tseccari::ustPanelKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel1"));
    auto *dikey = new QVBoxLayout(panel);
    dikey->setContentsMargins(0, 0, 0, 0);
    auto *yatay = new QHBoxLayout;
    QFont sayiYazisi = font();
    sayiYazisi.setBold(true);
    // Counts are drawn at 1.8 times the dialog's font size.
    sayiYazisi.setPointSizeF(sayiYazisi.pointSizeF() * 1.8);
    for (int i = 0; i < 8; ++i) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(kTuslar[i].ad));
        b->setToolTip(kTuslar[i].ipucu);
        b->setIcon(artworkIcon(QLatin1String(kTuslar[i].ikon)));
        b->setIconSize(QSize(40, 40));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumSize(96, 84);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFont(sayiYazisi);
        // The counts in large bold red digits.
        b->setStyleSheet(QStringLiteral("QToolButton { color: #C0141B; }"));
        // Not focusable, so Tab moves only through the search box, the grid and the buttons.
        b->setFocusPolicy(Qt::NoFocus);
        m_tuslar[i] = b;
        yatay->addWidget(b);
    }
    // The design shows "0" on the seen-orders button until the counts are read.
    m_tuslar[4]->setText(QStringLiteral("0"));
    dikey->addLayout(yatay);

    m_arama = new UpperCaseLineEdit(panel);
    m_arama->setObjectName(QStringLiteral("NEdit1"));
    m_arama->setMinimumHeight(32);
    m_arama->setPlaceholderText(QStringLiteral("Cari kodu, adı, ilçe, il, yetkili..."));
    dikey->addWidget(m_arama);
    return panel;
}

QWidget *Tseccari::kartKur()
{
    m_kart = new QGroupBox(QStringLiteral("Cari Bilgileri"), this);
    m_kart->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *izgara = new QGridLayout(m_kart);
    izgara->setColumnStretch(1, 1);
    const QString basliklar[] = {
        QStringLiteral("CariKod:"),   QStringLiteral("Cari Adı:"),   QStringLiteral("Yetkili:"),
        QStringLiteral("Özel Kod:"),  QStringLiteral("Ana Grup:"),   QStringLiteral("Alt Grup:"),
        QStringLiteral("Adres:"),     QStringLiteral("Vergi D.:"),   QStringLiteral("Telefon:"),
        QStringLiteral("Fax:"),       QStringLiteral("Gsm:"),        QStringLiteral("E-mail:"),
        QStringLiteral("İndirim %:"), QStringLiteral("Vade (Gün):"), QStringLiteral("Bakiye:"),
    };
    int satir = 0;
    for (const QString &baslik : basliklar) {
        auto *b = new QLabel(baslik, m_kart);
        b->setTextFormat(Qt::PlainText);
        b->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont kalin = b->font();
        kalin.setBold(true);
        b->setFont(kalin);
        auto *d = new QLabel(m_kart);
        d->setObjectName(QStringLiteral("kartdeger%1").arg(satir + 1));
        d->setTextFormat(Qt::PlainText);
        d->setTextInteractionFlags(Qt::TextSelectableByMouse);
        d->setWordWrap(true);
        izgara->addWidget(b, satir, 0);
        izgara->addWidget(d, satir, 1);
        // Card rows are kept as caption/label pairs in creation order; kartiDoldur fills them by
        // that index, and the last row is the balance.
        m_kartDegerleri.append({baslik, d});
        ++satir;
    }
    izgara->setRowStretch(satir, 1);
    m_kart->setMinimumWidth(300);
    return m_kart;
}

// Matches the exact caption, colon included; returns null for an unknown caption.
QLabel *Tseccari::kartDegeri(const QString &baslik) const
{
    for (const auto &[b, d] : m_kartDegerleri) {
        if (b == baslik)
            return d;
    }
    return nullptr;
}

bool Tseccari::MusteriSec(QWidget *sahip, Connection &bag, TSonucBilgisi &bilgim,
                          const std::function<void(Tseccari &)> &hazirla)
{
    // On the stack, so the dialog and its table end when MusteriSec returns.
    Tseccari konsol(sahip);
    konsol.bag = &bag;
    konsol.bilgim = &bilgim;
    // Both count calls run before the caller's hook and before exec, so a server error here leaves
    // MusteriSec without the dialog being shown.
    konsol.SepetSayisiYaz();
    konsol.TusSonuclari();
    if (hazirla)
        hazirla(konsol);
    return konsol.exec() == QDialog::Accepted;
}

void Tseccari::SepetSayisiYaz()
{
    qint32 sayi = 0;
    bagdaCagir(*bag, [&](TServerMethods1Client &c) { sayi = c.SepetSayisi(kopya(*bilgim)); });
    // Zero or less leaves the basket button blank, whereas the stage buttons show 0.
    sepettus()->setText(sayi < 1 ? QString() : QString::number(sayi));
}

void Tseccari::TusSonuclari()
{
    // The object belongs to the client: the counts are copied.
    TTusSonuclari sonuc;
    bagdaCagir(*bag, [&](TServerMethods1Client &c) {
        // The call gets a new, empty TSonucBilgisi rather than a copy of bilgim; a null result
        // skips the copy.
        if (const TTusSonuclari *r = c.TusSonuclariVer(std::make_unique<TSonucBilgisi>()))
            sonuc.Kopyala(*r);
    });
    alinditus()->setText(QString::number(sonuc.Alindi()));
    onaylanditus()->setText(QString::number(sonuc.Onaylandi()));
    goruldutus()->setText(QString::number(sonuc.Goruldu()));
    parcalihazirlandi()->setText(QString::number(sonuc.ParcaliHazirlandi()));
    hazirlanditus()->setText(QString::number(sonuc.Hazirlandi()));
    sevktus()->setText(QString::number(sonuc.SevkEdildi()));
}

void Tseccari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // 50 pixels from the work area's corner, its size less 100 each way.
    const QScreen *ekran = screen();
    // Without a screen, a 1366x768 area is assumed.
    const QRect alan = ekran ? ekran->availableGeometry() : QRect(0, 0, 1366, 768);
    // For example, a 1920x1040 work area at 0,0 gives 50,50 and 1820x940; this is applied on every
    // show.
    setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 100);
    m_arama->setFocus(Qt::OtherFocusReason);
}

void Tseccari::tabloYukle(const std::function<LocalTable *(TServerMethods1Client &)> &cagri)
{
    bagdaCagir(*bag, [&](TServerMethods1Client &c) {
        LocalTable *sonuc = cagri(c);
        m_cariler->disableControls();
        if (sonuc)
            m_cariler->copyFrom(*sonuc);
        else
            m_cariler->close();
        // Money columns are formatted before controls are re-enabled, so the grid first sees the
        // formatted table.
        ParaBicimle(*m_cariler);
        m_cariler->enableControls();
    });
    // Runs after the connection is closed. The first row is focused when any are shown, then the
    // card is filled for the focused row, where -1 hides it.
    m_grid->bestFit();
    if (m_grid->shownRowCount() > 0)
        m_grid->focusFirstRow();
    kartiDoldur(m_grid->focusedRow());
}

void Tseccari::aramaAlaniniSec()
{
    m_arama->selectAll();
    m_arama->setFocus(Qt::OtherFocusReason);
}

void Tseccari::Ara()
{
    const QString aranan = m_arama->text();
    // The search text is captured by reference, which holds because tabloYukle calls the lambda
    // before returning.
    tabloYukle([&](TServerMethods1Client &c) { return c.CariAra(kopya(*bilgim), aranan); });
    aramaAlaniniSec();
}

void Tseccari::TumCariler()
{
    // An empty search is what stage 0 uses to list every customer.
    m_arama->clear();
    Ara();
}

void Tseccari::AsamaListele(int asama)
{
    tabloYukle([&](TServerMethods1Client &c) { return c.CariSepetVer(kopya(*bilgim), asama); });
    // Only the basket stage returns focus to the search box.
    if (asama == 1)
        aramaAlaniniSec();
}

void Tseccari::kartiDoldur(int satir)
{
    LocalTable &t = *m_cariler;
    // Hidden when no row is given, the table is inactive or the row is past the end.
    if (satir < 0 || !t.isActive() || satir >= t.rowCount()) {
        m_kart->hide();
        return;
    }
    auto metin = [&](const char *alan) {
        const int c = t.fieldIndex(QLatin1String(alan));
        // A missing field gives an empty string rather than an error.
        return c < 0 ? QString() : t.asString(satir, c);
    };
    const QChar yeniSatir(u'\n');
    // Fifteen values in caption order; for example, ADRES1 "A", ADRES2 empty, ILCE "X" and IL "Y"
    // give "A\n\nX/Y". The last slot stays empty because the balance is set below.
    const QString degerler[] = {
        metin("CARIKOD"),
        metin("CARIADI"),
        metin("YETKILI"),
        metin("OZELKOD"),
        metin("ANAGRUP"),
        metin("ALTGRUP"),
        metin("ADRES1") + yeniSatir + metin("ADRES2") + yeniSatir + metin("ILCE") + u'/' +
            metin("IL"),
        metin("VERGIDAIRESI") + u'/' + metin("VERGINO"),
        metin("TEL1") + yeniSatir + metin("TEL2"),
        metin("FAX1") + yeniSatir + metin("FAX2"),
        metin("GSM"),
        metin("EMAIL"),
        // As the grid beside shows it: the locale's decimal comma.
        [&] {
            const int c = t.fieldIndex(QStringLiteral("INDIRIM"));
            return c < 0 ? QString() : t.displayText(satir, c, QLocale());
        }(),
        metin("VADE"),
        QString(),
    };
    // The balance with the money format and its side; a row without a balance shows none.
    const int bakiye = t.fieldIndex(QStringLiteral("TLBAKIYE"));
    QString bakiyeMetni;
    // A null balance leaves the text empty rather than showing zero; otherwise the value is
    // followed by a space and DURUM.
    if (bakiye >= 0 && !t.isNull(satir, bakiye))
        bakiyeMetni =
            formatNumber(t.asDouble(satir, bakiye), kParaBicimi, QLocale()) + u' ' + metin("DURUM");
    // The loop runs over the card's rows, so degerler must have as many entries.
    for (int i = 0; i < m_kartDegerleri.size(); ++i)
        m_kartDegerleri[i].second->setText(i == m_kartDegerleri.size() - 1 ? bakiyeMetni
                                                                           : degerler[i]);
    m_kart->show();
}

int Tseccari::odakCarino() const
{
    const QVariant v = m_grid->focusedValue(QStringLiteral("CARINO"));
    // 0 when the grid has no CARINO value, which Sec and the report actions treat as no customer.
    return v.isValid() ? v.toInt() : 0;
}

QString Tseccari::odakSaticisi() const
{
    return m_grid->focusedValue(QStringLiteral("SATICISI")).toString();
}

void Tseccari::Sec()
{
    if (m_grid->focusedRow() < 0)
        return;
    const int carino = odakCarino();
    // A row without a positive customer number cannot be chosen.
    if (carino <= 0)
        return;
    bilgim->SetCARINO(carino);
    bilgim->Setcarikod(m_grid->focusedValue(QStringLiteral("CARIKOD")).toString());
    bilgim->SetCariAdi(m_grid->focusedValue(QStringLiteral("CARIADI")).toString());
    // bilgim is written before accept, so the caller reads the choice once MusteriSec returns
    // true.
    accept();
}

void Tseccari::Vazgec()
{
    if (vazgecProgramiBitirir)
        SystemServices::instance().endProcess(0);
    // Reached from "Başka Cari Seç", or where ending the process is merely recorded (tests).
    reject();
}

void Tseccari::BakiyeleriniGoster()
{
    if (m_grid->focusedRow() < 0)
        return;
    // Works on a copy that carries the focused number, leaving bilgim unchanged; nothing happens
    // without a bakiyeleriGoster handler.
    auto bilgi = kopya(*bilgim);
    bilgi->SetCARINO(odakCarino());
    if (bakiyeleriGoster)
        bakiyeleriGoster(*this, std::move(bilgi));
}

bool Tseccari::tarihlerSor(bool ikiTarih, QDate &tarih1, QDate &tarih2)
{
    Ttarihsec pencere(this);
    if (!ikiTarih)
        pencere.tekTarih();
    if (!tarihSor || !tarihSor(pencere))
        return false;
    tarih1 = pencere.tarih1();
    // In single-date mode both dates are the chosen day.
    tarih2 = ikiTarih ? pencere.tarih2() : tarih1;
    return true;
}

void Tseccari::CariOzetiGoster()
{
    if (m_grid->focusedRow() < 0 || odakCarino() <= 0)
        return;
    QDate t1, t2;
    // Report 6 for the focused customer over one date.
    if (tarihlerSor(false, t1, t2))
        RaporAl(6, odakCarino(), odakSaticisi(), t1, t2);
}

void Tseccari::AlisSatisTablosu()
{
    if (m_grid->focusedRow() < 0 || odakCarino() <= 0)
        return;
    QDate t1, t2;
    if (tarihlerSor(true, t1, t2))
        RaporAl(7, bilgim->CARINO(), odakSaticisi(), t1, t2);
}

void Tseccari::TopluAlacakVadeleri()
{
    QDate t1, t2;
    if (!tarihlerSor(false, t1, t2))
        return;
    // Report 6 with carino 0, which needs only the date and no focused row; the own name goes as
    // salesperson when MusteriTipi is 1, otherwise ".".
    const QString saticiadi = bilgim->MusteriTipi() == 1 ? bilgim->ADI() : QStringLiteral(".");
    RaporAl(6, 0, saticiadi, t1, t2);
}

QString Tseccari::raporDosyasi(int raporno, int carino)
{
    // For example, report 6 for customer 120 gives rapor126.pdf in the local data folder.
    return YerelVeriKlasoru() + QStringLiteral("/rapor") + QString::number(raporno + carino) +
           QStringLiteral(".pdf");
}

void Tseccari::RaporAl(int raporno, int carino, const QString &saticiadi, const QDate &tarih1,
                       const QDate &tarih2)
{
    const QString dosya = raporDosyasi(raporno, carino);
    // Removed first, so a report that does not arrive leaves no old file to open.
    if (QFile::exists(dosya))
        QFile::remove(dosya);
    // A failing open is the action's error; what fails after it is swallowed.
    bag->open();
    try {
        TServerMethods1Client client(*bag);
        qint64 boyut = 0;
        QByteArray *akis = client.RaporGetir(raporno, raporno, bilgim->Sirano(), carino, saticiadi,
                                             oleTarih(tarih1), oleTarih(tarih2), boyut);
        // Only a report that arrived whole is written.
        if (boyut != 0 && akis && akis->size() == boyut) {
            QDir().mkpath(QFileInfo(dosya).absolutePath());
            QSaveFile cikti(dosya);
            // QSaveFile replaces the target only on commit, so a short write leaves no partial
            // PDF.
            if (cikti.open(QIODevice::WriteOnly) && cikti.write(*akis) == akis->size())
                cikti.commit();
        }
    } catch (...) {
    }
    // Reached after both success and a swallowed error; an exception thrown by open itself skips
    // this line.
    bag->close();
    // Opened with the system handler only if a file now exists.
    if (QFile::exists(dosya))
        DisaridaAc(QUrl::fromLocalFile(dosya));
}

} // namespace kervo
