/*
 * Shows the customer's basket as a read-only grid above a panel of delivery and cargo options,
 * totals and send and export buttons, and sends the order from it. Showing the page reloads the
 * basket from the server, recomputes the totals into the labels and reads the delivery and
 * cargo-type options; choosing a cargo type fills the carrier combo from kargo(), and choosing a
 * carrier shows that carrier's warning. Row actions (toggling the selection, changing a line,
 * deleting one line or all of them) go to the server and are followed by a reload or a recount of
 * the totals. Sending checks that something is selected and that delivery, cargo type and carrier
 * are chosen, then shows the confirmation dialog with a summary and any credit warning, saves the
 * order and reloads the basket.
 */
#include "basket/sepetekrani.h"

#include "basket/onaysip.h"
#include "basket/secenekgrubu.h"
#include "catalogue/urunsecimi.h"
#include "common/baglantiac.h"
#include "common/hesapturu.h"
#include "common/kabuk.h"
#include "common/kalicibolucu.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "common/parabicimle.h"
#include "common/tablotestleri.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace kervo {

namespace {

// Caption of the selection column; Deitir1Click compares the focused column's caption with it to
// tell a selection toggle from a line change.
const QString kSecBasligi = QStringLiteral("Seç");
// Above this screen width the grid spreads its width by the columns' weights.
constexpr int kGenisEkran = 1152;

// Builds one column description; the weight only counts when the grid spreads its width by weights
// on a wide screen, and the offered flag lets the user show the column later.
GridColumn sutun(const char *alan, const QString &baslik, int agirlik, bool gorunur,
                 bool secilebilir, CellKind tur = CellKind::Text)
{
    GridColumn c;
    c.field = QLatin1String(alan);
    c.caption = baslik;
    c.weight = agirlik;
    c.visible = gorunur;
    c.offered = secilebilir;
    c.kind = tur;
    return c;
}

// The basket's full column set, in display order; columns with no caption and not offered stay
// hidden and are kept only for the values they carry, such as SIRANO, which the row actions read.
QList<GridColumn> sepetSutunlari()
{
    const CellKind para = CellKind::Money;
    QList<GridColumn> s;
    // Shown: a line the server holds as not selected stays in the basket and out of the order.
    GridColumn sec = sutun("SEC", kSecBasligi, 1, true, false, CellKind::CheckBox);
    sec.alignment = Qt::AlignCenter;
    s << sec;
    // The count footer on the first text column shows how many lines the basket has.
    GridColumn tarih = sutun("VERILISTARIHI", QStringLiteral("Sipariş Tarihi"), 1, true, true);
    tarih.footer = FooterKind::Count;
    s << tarih;
    s << sutun("SIRANO", QString(), 0, false, false);
    s << sutun("SIPARISNO", QStringLiteral("Sipariş No"), 0, false, true);
    s << sutun("CARINO", QString(), 0, false, false);
    s << sutun("TARIH", QStringLiteral("Tarih"), 1, false, true);
    s << sutun("AKTAR", QString(), 0, false, false);
    s << sutun("STOKNO", QString(), 0, false, false);
    s << sutun("BARKOD", QStringLiteral("Barkod"), 2, true, true);
    s << sutun("FINISHKOD", QStringLiteral("Kod"), 2, true, true);
    s << sutun("OEMNO", QStringLiteral("OEMNo"), 2, false, true);
    s << sutun("STOKADI", QStringLiteral("Stok Açıklama"), 3, true, true);
    GridColumn miktar = sutun("MIKTAR", QStringLiteral("Miktar"), 1, true, true, para);
    miktar.footer = FooterKind::Sum;
    s << miktar;
    s << sutun("BIRIMFIYAT", QStringLiteral("Birim Fiyat"), 1, true, true, para);
    s << sutun("TUTAR", QStringLiteral("Tutar"), 1, true, true, para);
    s << sutun("INDIRIMORANI1", QStringLiteral("İndirim Oranı %"), 1, true, true, para);
    s << sutun("INDIRIMORANI2", QString(), 1, false, false, para);
    s << sutun("INDIRIMORANI3", QString(), 1, false, false, para);
    s << sutun("INDIRIMTUTAR", QStringLiteral("İndirim Tutar"), 1, false, false, para);
    s << sutun("NETBIRIMFIYAT", QStringLiteral("Net Fiyat"), 1, true, true, para);
    s << sutun("KDV", QString(), 1, true, true, para);
    s << sutun("VERGITUTARI", QStringLiteral("Vergi Tutarı"), 1, true, true, para);
    GridColumn net = sutun("NETTUTAR", QStringLiteral("Net Tutar"), 1, true, true, para);
    net.footer = FooterKind::Sum;
    s << net;
    s << sutun("KUR", QStringLiteral("Kur"), 1, false, true);
    s << sutun("KURTL", QString(), 1, false, false, para);
    s << sutun("VERENIDNO", QString(), 1, false, false);
    s << sutun("SAAT", QStringLiteral("Saat"), 1, false, true);
    s << sutun("TESLIMID", QString(), 1, false, false);
    s << sutun("KARGOID", QString(), 1, false, false);
    s << sutun("ACIKLAMA", QStringLiteral("Açıklama"), 1, false, true);
    s << sutun("IDNO", QString(), 1, false, false);
    s << sutun("VERENSIRANO", QString(), 1, false, false);
    s << sutun("VEREN", QStringLiteral("Veren"), 1, true, true);
    s << sutun("CARIKOD", QStringLiteral("Cari Kod"), 1, false, false);
    s << sutun("CARIADI", QStringLiteral("Cari Adı"), 1, false, false);
    for (const char *oem : {"OEM1", "OEM2", "OEM3", "OEM4"})
        s << sutun(oem, QString(), 1, false, true);
    s << sutun("STOK_STOKNO", QString(), 1, false, false);
    s << sutun("URETICIKODU", QString(), 1, false, false);
    s << sutun("DIGERADI", QString(), 1, false, true);
    s << sutun("DPKOD", QString(), 1, false, true);
    s << sutun("MARKA", QStringLiteral("Marka"), 1, false, true);
    s << sutun("MODEL", QStringLiteral("Model"), 1, false, true);
    s << sutun("ANAGRUP", QStringLiteral("Ana Grup"), 1, false, true);
    s << sutun("OZELKOD", QStringLiteral("Özel Kod"), 1, false, true);
    s << sutun("PKOD", QString(), 1, false, true);
    // The stock state shows as its icon only; the texts name the icons.
    GridColumn durum = sutun("DURUM", QStringLiteral("Durum"), 1, true, true, CellKind::Icon);
    // Six icons, durum0 to durum5, matched by position to the six texts below, so a state value of
    // 3 shows the durum3 icon and reads as "Yolda".
    for (int i = 0; i <= 5; ++i)
        durum.icons << artworkIcon(QStringLiteral("durum%1").arg(i));
    durum.iconTexts = {QStringLiteral("Yok"),
                       QStringLiteral("Var"),
                       QStringLiteral("Telefon Açınız"),
                       QStringLiteral("Yolda"),
                       QStringLiteral("Özel Sipariş"),
                       QStringLiteral("Tedarik Sürecinde")};
    durum.iconSize = QSize(22, 22);
    durum.alignment = Qt::AlignCenter;
    s << durum;
    s << sutun("KALAN", QStringLiteral("Kalan"), 1, false, false, para);
    return s;
}

// A right-aligned plain-text caption for one row of the totals table.
QLabel *baslikEtiketi(const QString &metin, QWidget *parent)
{
    auto *l = new QLabel(metin, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Both tables are owned by this widget; the grid shows m_sepet, and m_kargo holds the carriers of
// the chosen cargo type.
SepetEkrani::SepetEkrani(Oturum &oturum, Kabuk &kabuk, UrunSecimi &secim, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_secim(secim)
    , m_sepet(new LocalTable(this))
    , m_kargo(new LocalTable(this))
{
    setObjectName(QStringLiteral("SepetEkrani"));
    m_sepet->setObjectName(QStringLiteral("sepet"));
    m_kargo->setObjectName(QStringLiteral("kargo"));
    // Held as function members so they can be swapped; the default width is the current screen's
    // width, or 0 with no screen, which makes cxGrid2Resize fall back to bestFit.
    ekranGenisligi = [this] {
        const QScreen *s = screen();
        return s ? s->geometry().width() : 0;
    };
    // By default the confirmation dialog runs modally and its exec() result decides whether the
    // order is sent.
    onayGoster = [](TONAYSIP &pencere) { return pencere.exec(); };

    // The list above, the panel of options, totals and buttons below, with a splitter between
    // them that the user may move (kept for each user).
    auto *disDikey = new QVBoxLayout(this);
    disDikey->setContentsMargins(4, 4, 4, 4);
    m_bolucu = new QSplitter(Qt::Vertical, this);
    m_bolucu->setObjectName(QStringLiteral("sepetbolucu"));
    m_bolucu->setChildrenCollapsible(false);
    disDikey->addWidget(m_bolucu);
    auto *ust = new QWidget(m_bolucu);
    auto *dikey = new QVBoxLayout(ust);
    dikey->setContentsMargins(0, 0, 0, 0);
    dikey->setSpacing(2);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    m_grid->setColumns(sepetSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    // Rows and header as tight as their icons and two-line captions allow: eight lines, the
    // selection bar and the panel fit on a 768-pixel screen.
    m_grid->setRowHeight(23);
    m_grid->setHeaderHeight(36);
    m_grid->setFooterVisible(true);
    m_grid->setFilterButtonsVisible(true);
    m_grid->setTable(&sepet());
    // The filter only watches for the grid's resize events so the column widths follow the grid's
    // size; see eventFilter.
    m_grid->installEventFilter(this);
    // A double-click does the same as the menu's change item: it toggles the selection on the
    // "Seç" column and opens the change dialog elsewhere.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { Deitir1Click(); });
    dikey->addWidget(m_grid, 1);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_degistir = m_popup->addAction(QStringLiteral("Satır Değiştir"));
    m_degistir->setObjectName(QStringLiteral("Deitir1"));
    m_popup->addSeparator();
    m_satirSil = m_popup->addAction(QStringLiteral("Satır Sil"));
    m_satirSil->setObjectName(QStringLiteral("SatrSil1"));
    m_popup->addSeparator();
    m_hepsiniSil = m_popup->addAction(QStringLiteral("Hepsini Sil"));
    m_hepsiniSil->setObjectName(QStringLiteral("HepsiniSil1"));
    connect(m_degistir, &QAction::triggered, this, &SepetEkrani::Deitir1Click);
    connect(m_satirSil, &QAction::triggered, this, &SepetEkrani::SatrSil1Click);
    connect(m_hepsiniSil, &QAction::triggered, this, &SepetEkrani::HepsiniSil1Click);
    m_grid->setPopupMenu(m_popup);

    // The selection bar with the "Seç" column: which lines go into the order, and changing it.
    m_panelsec = new QFrame(this);
    m_panelsec->setObjectName(QStringLiteral("panelsec"));
    auto *secYatay = new QHBoxLayout(m_panelsec);
    secYatay->setContentsMargins(0, 0, 0, 0);
    m_hepsiniSec = new QPushButton(QStringLiteral("Hepsini Seç"), m_panelsec);
    m_hepsiniSec->setObjectName(QStringLiteral("Button4"));
    m_secimleriKaldir = new QPushButton(QStringLiteral("Seçimleri Kaldır"), m_panelsec);
    m_secimleriKaldir->setObjectName(QStringLiteral("Button5"));
    // A thin bar: its height is taken from the list's lines.
    for (QPushButton *b : {m_hepsiniSec, m_secimleriKaldir}) {
        b->setFixedHeight(22);
        secYatay->addWidget(b);
    }
    secYatay->addStretch(1);
    connect(m_hepsiniSec, &QPushButton::clicked, this, &SepetEkrani::Button4Click);
    connect(m_secimleriKaldir, &QPushButton::clicked, this, &SepetEkrani::Button5Click);
    dikey->addWidget(m_panelsec);

    m_bolucu->addWidget(ust);
    m_bolucu->addWidget(altPanelKur());
    m_bolucu->setStretchFactor(0, 1);
    m_bolucu->setStretchFactor(1, 0);
    // Stores the splitter position under "sepet" together with the current user's name, so each
    // user gets back the split they left.
    new KaliciBolucu(*m_bolucu, QStringLiteral("sepet"),
                     [this] { return m_oturum.sbilgi().ADI(); });

    // The page's layout, when it has one, takes this widget; without one, the widget is only
    // parented to the page.
    if (page && page->layout())
        page->layout()->addWidget(this);
    // The account type's rules apply now and again on every later change of rules, so column
    // visibility follows the account.
    hesapKurallariniUygula(oturum.hesapKurallari());
    connect(&oturum, &Oturum::hesapKurallariDegisti, this,
            [this](const HesapTuruKurallari &k) { hesapKurallariniUygula(k); });
}

SepetEkrani::~SepetEkrani() = default;

// Builds the lower half of the splitter, left to right: delivery options, cargo types, the carrier
// box, the message and totals, then the send and export buttons. It fills the member pointers used
// elsewhere, so it must run before anything reads them.
QWidget *SepetEkrani::altPanelKur()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("altpanel"));
    // As tall as its contents need, no taller: the rows get the rest.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *yatay = new QHBoxLayout(panel);
    yatay->setContentsMargins(0, 0, 0, 0);
    yatay->setSpacing(6);

    m_teslim = new SecenekGrubu(QStringLiteral("Teslim Durumu"), panel);
    m_teslim->setObjectName(QStringLiteral("teslimbox"));
    yatay->addWidget(m_teslim);

    m_kargoTur = new SecenekGrubu(QStringLiteral("Kargo Türleri"), panel);
    m_kargoTur->setObjectName(QStringLiteral("boxkargo"));
    connect(m_kargoTur, &SecenekGrubu::tiklandi, this, &SepetEkrani::boxkargoClick);
    yatay->addWidget(m_kargoTur);

    auto *kargoGrubu = new QGroupBox(QStringLiteral("Kargo"), panel);
    kargoGrubu->setObjectName(QStringLiteral("kargogrubu"));
    auto *kargoDikey = new QVBoxLayout(kargoGrubu);
    kargoDikey->setContentsMargins(6, 4, 6, 4);
    m_kargocombo = new QComboBox(kargoGrubu);
    m_kargocombo->setObjectName(QStringLiteral("kargocombo"));
    m_kargocombo->setEditable(false);
    // As wide as its longest carrier (set again with every list of carriers).
    m_kargocombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_kargocombo->setMinimumWidth(180);
    // activated fires only on a user choice, so filling the combo in KargolarYukle does not look
    // up a warning.
    connect(m_kargocombo, &QComboBox::activated, this, [this](int) { kargocomboChange(); });
    kargoDikey->addWidget(m_kargocombo);
    m_uyari = new QLabel(kargoGrubu);
    m_uyari->setObjectName(QStringLiteral("uyarikargo"));
    m_uyari->setTextFormat(Qt::PlainText);
    m_uyari->setWordWrap(true);
    m_uyari->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_uyari->setMinimumSize(180, 36);
    kargoDikey->addWidget(m_uyari);
    kargoDikey->addStretch(1);
    yatay->addWidget(kargoGrubu);

    auto *mesajGrubu = new QGroupBox(QStringLiteral("Mesaj"), panel);
    mesajGrubu->setObjectName(QStringLiteral("mesajgrubu"));
    auto *mesajYatay = new QHBoxLayout(mesajGrubu);
    mesajYatay->setContentsMargins(6, 4, 6, 4);
    m_aciklama = new QPlainTextEdit(mesajGrubu);
    m_aciklama->setObjectName(QStringLiteral("aciklamagir"));
    m_aciklama->setTabChangesFocus(true);
    // The panel is as tall as its options and totals; the message box takes that height.
    m_aciklama->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_aciklama->setMinimumHeight(48);
    mesajYatay->addWidget(m_aciklama, 1);

    auto *toplamlar = new QGridLayout;
    toplamlar->setHorizontalSpacing(8);
    toplamlar->setVerticalSpacing(0);
    // One row of the totals table: the value label's object name, its caption, the text it shows
    // before the first count, and where to store the label's pointer.
    struct Toplam
    {
        const char *ad;
        QString baslik;
        QString tasarim;
        QLabel **etiket;
    };
    const Toplam satirlar[] = {
        {"aratoplaml", QStringLiteral("Toplam:"), QStringLiteral("Aratoplam:"), &m_aratoplam},
        {"indiriml", QStringLiteral("İndirim Toplam:"), QStringLiteral("İndirim Toplam:"),
         &m_indirim},
        {"nettutarl", QStringLiteral("Ara Toplam:"), QStringLiteral("İndirim Toplam:"),
         &m_nettutar},
        {"vergil", QStringLiteral("Vergi:"), QStringLiteral("Vergi:"), &m_vergi},
        {"geneltoplaml", QStringLiteral("Genel Toplam:"), QStringLiteral("Genel Toplam:"),
         &m_geneltoplam},
    };
    int satir = 0;
    for (const Toplam &t : satirlar) {
        QLabel *baslik = baslikEtiketi(t.baslik, mesajGrubu);
        baslik->setProperty("basliketiketi", true);
        auto *deger = new QLabel(t.tasarim, mesajGrubu);
        deger->setObjectName(QLatin1String(t.ad));
        deger->setTextFormat(Qt::PlainText);
        deger->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the largest amount a basket reaches, in the label's own type.
        deger->setMinimumWidth(
            deger->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99")) + 8);
        deger->setProperty("toplametiketi", true);
        baslik->setBuddy(deger);
        toplamlar->addWidget(baslik, satir, 0);
        toplamlar->addWidget(deger, satir, 1);
        *t.etiket = deger;
        ++satir;
    }
    // The grand total is bold, and a bold font is wider, so its minimum width is measured again
    // with the bold font.
    QFont kalin = m_geneltoplam->font();
    kalin.setBold(true);
    m_geneltoplam->setFont(kalin);
    m_geneltoplam->setMinimumWidth(
        QFontMetrics(kalin).horizontalAdvance(QStringLiteral("99.999.999,99")) + 8);
    mesajYatay->addLayout(toplamlar);
    yatay->addWidget(mesajGrubu, 1);

    auto *tuslar = new QVBoxLayout;
    tuslar->setSpacing(8);
    m_gonder =
        new QPushButton(artworkIcon(QStringLiteral("siparis")), QStringLiteral("Gönder"), panel);
    m_gonder->setObjectName(QStringLiteral("Button1"));
    m_excel = new QPushButton(artworkIcon(QStringLiteral("dosya")), QStringLiteral("Excel Kaydet"),
                              panel);
    m_excel->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {m_gonder, m_excel}) {
        b->setMinimumSize(130, 40);
        b->setIconSize(QSize(24, 24));
    }
    connect(m_gonder, &QPushButton::clicked, this, &SepetEkrani::Button1Click);
    connect(m_excel, &QPushButton::clicked, this, &SepetEkrani::Button2Click);
    tuslar->addStretch(1);
    tuslar->addWidget(m_gonder);
    tuslar->addWidget(m_excel);
    tuslar->addStretch(1);
    yatay->addLayout(tuslar);

    // Run here with the options still empty; TeslimKargoYukle runs it again once the option
    // buttons exist.
    sekmeSirasiniKur();
    return panel;
}

// Rebuilds the tab order: grid, delivery options, cargo-type options, carrier combo, message,
// send, export.
void SepetEkrani::sekmeSirasiniKur()
{
    // Left to right, as the panel reads; options added later would otherwise come last.
    QList<QWidget *> sira;
    for (SecenekGrubu *grup : {m_teslim, m_kargoTur}) {
        for (int i = 0; i < grup->sayi(); ++i)
            sira << grup->dugme(i);
    }
    sira << m_kargocombo << m_aciklama << m_gonder << m_excel;
    // Tab from the list leads into the panel: the options are made after the list.
    sira.prepend(m_grid);
    // Chains the list in pairs, so with two options in each group the order runs through eight
    // widgets in seven calls.
    for (int i = 1; i < sira.size(); ++i)
        setTabOrder(sira[i - 1], sira[i]);
}

LocalTable &SepetEkrani::sepet() const
{
    return *m_sepet;
}

LocalTable &SepetEkrani::kargo() const
{
    return *m_kargo;
}

// Only columns the rules name for the basket grid and that have a rule change; every other column
// keeps its visibility and offered state.
void SepetEkrani::hesapKurallariniUygula(const HesapTuruKurallari &kurallar)
{
    for (const QString &alan : kurallar.ilgiliSutunlar(HesapIzgarasi::Sepet)) {
        if (const std::optional<SutunKurali> k = kurallar.sutun(HesapIzgarasi::Sepet, alan)) {
            m_grid->setColumnVisible(alan, k->gorunur);
            m_grid->setColumnOffered(alan, k->secilebilir);
        }
    }
}

// The user actions below run their steps through this one wrapper.
void SepetEkrani::eylem(const std::function<void()> &adim)
{
    EylemCalistir(adim);
}

// ------------------------------------------------------------------------------- basket

void SepetEkrani::SepetYukle()
{
    // The public entry runs the load as an action of its own; the code inside actions calls
    // sepetYukle directly so as not to nest one action in another.
    eylem([this] { sepetYukle(); });
}

// Reads the basket for the session's customer number into sepet(); when the call fails, the badge
// and totals keep their old values.
void SepetEkrani::sepetYukle()
{
    const qint32 carino = m_oturum.sbilgi().CARINO();
    const bool yuklendi = SunucuCagrisi(
        m_oturum.bagc(), 1,
        [carino](TServerMethods1Client &client) { return client.SepetVer(carino); }, &sepet(), {},
        false);
    if (!yuklendi)
        return;
    // The basket tab's badge shows the number of lines, including lines not selected.
    m_kabuk.setRozet(Sekme::Sepet, sepet().rowCount());
    SepetToplamHesapla();
}

void SepetEkrani::SepetToplamHesapla()
{
    // Moving the cursor notifies no view, so the grid keeps its focused row meanwhile.
    m_toplam = SepetToplamiHesapla(sepet());
    // Amounts are formatted with the default locale and the shared money format; the same m_toplam
    // later feeds krediUyarisi.
    const QLocale yerel;
    m_aratoplam->setText(formatNumber(m_toplam->toplam, kParaBicimi, yerel));
    m_indirim->setText(formatNumber(m_toplam->indirim, kParaBicimi, yerel));
    m_vergi->setText(formatNumber(m_toplam->vergi, kParaBicimi, yerel));
    m_nettutar->setText(formatNumber(m_toplam->net, kParaBicimi, yerel));
    m_geneltoplam->setText(formatNumber(m_toplam->genel, kParaBicimi, yerel));
}

// Sends one line's selection flag on a copy of the session's connection, opened for this call and
// closed on success and on error alike; false when the connection would not open or the call
// threw.
bool SepetEkrani::SecimGuncelle(int sirano, int deger)
{
    std::unique_ptr<Connection> kopyaBaglanti = m_oturum.bagc().cloneConnection();
    if (!BaglantiAc(*kopyaBaglanti, 1))
        return false;
    try {
        TServerMethods1Client client(*kopyaBaglanti);
        client.SepetSecimGuncelle(sirano, deger);
    } catch (...) {
        kopyaBaglanti->close();
        return false;
    }
    kopyaBaglanti->close();
    return true;
}

void SepetEkrani::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page shown by the tab control; restoring the minimised window is no new showing.
    if (!event->spontaneous())
        ssepetShow();
}

void SepetEkrani::ssepetShow()
{
    eylem([this] {
        sepetYukle();
        TeslimKargoYukle();
    });
}

// Moves the basket's cursor to the grid's focused row and returns that line's SIRANO; nothing when
// no row is focused or the index is past the table's end. The callers read other fields of this
// same current record afterwards.
std::optional<int> SepetEkrani::odaktakiSatir()
{
    const int satir = m_grid->focusedRow();
    if (satir < 0 || satir >= sepet().rowCount())
        return std::nullopt;
    sepet().setRecNo(satir);
    return int(sepet().fieldValue(QStringLiteral("SIRANO")).toInt());
}

void SepetEkrani::Deitir1Click()
{
    eylem([this] {
        const std::optional<int> sirano = odaktakiSatir();
        if (!sirano)
            return;
        if (m_grid->focusedCaption() != kSecBasligi) {
            // The dialog sends the change and reloads the basket itself.
            m_secim.SepetSatirDegistir(*sirano);
            return;
        }
        // An empty flag reads as 0, as the totals treat it.
        const int simdiki = sepet().fieldValue(QStringLiteral("SEC")).toInt();
        // Any value other than 0 counts as selected, so 1 becomes 0 and 2 also becomes 0; only 0
        // becomes 1.
        const int yeni = simdiki == 0 ? 1 : 0;
        // The flag is written locally first so the grid shows it at once; the server is told
        // afterwards.
        sepet().edit();
        sepet().setFieldValue(QStringLiteral("SEC"), yeni);
        sepet().post();
        // A change the server did not take must not show as made: the basket is read again.
        if (!SecimGuncelle(*sirano, yeni)) {
            sepetYukle();
            return;
        }
        // On success only the totals are recounted, since they take in selected lines alone; the
        // rows are not read again.
        SepetToplamHesapla();
    });
}

void SepetEkrani::SatrSil1Click()
{
    eylem([this] {
        const std::optional<int> sirano = odaktakiSatir();
        if (!sirano)
            return;
        // Only "Evet" deletes; "Hayır" or closing the question keeps the line.
        if (MesajGoster(QStringLiteral("Satırı silmek istiyor musunuz "), MessageKind::Confirmation,
                        MessageButton::Yes | MessageButton::No,
                        MessageButton::No) != MessageButton::Yes)
            return;
        const bool silindi =
            AnaBaglantidaCagir(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
                // The current record is the one odaktakiSatir moved to, so the text names the line
                // being deleted, as "<barcode>-<stock name>".
                const int satir = sepet().recNo();
                const QString aciklama =
                    sepet().displayText(satir, sepet().fieldIndex(QStringLiteral("BARKOD"))) +
                    QLatin1Char('-') +
                    sepet().displayText(satir, sepet().fieldIndex(QStringLiteral("STOKADI")));
                client.SepetSatirSil(kopya(m_oturum.sbilgi()), *sirano, aciklama);
            });
        if (!silindi)
            return;
        // The basket is read again so the grid, badge and totals drop the deleted line before the
        // message shows.
        sepetYukle();
        MesajGoster(QStringLiteral("Satır silindi !"), MessageKind::Information, MessageButton::Ok,
                    MessageButton::Ok);
    });
}

void SepetEkrani::HepsiniSil1Click()
{
    eylem([this] {
        if (!DoluMu(sepet()))
            return;
        // Only "Hayır" keeps the basket; a question closed any other way goes on.
        if (MesajGoster(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "),
                        MessageKind::Confirmation, MessageButton::Yes | MessageButton::No,
                        MessageButton::No) == MessageButton::No)
            return;
        // A copy of the session information is handed over to the server call, which takes
        // ownership of it.
        std::unique_ptr<TSonucBilgisi> bilgi = kopya(m_oturum.sbilgi());
        const bool silindi =
            AnaBaglantidaCagir(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
                client.SepetHepsiniSil(std::move(bilgi));
                // The message shows only after SepetHepsiniSil returns without throwing, inside
                // the call.
                MesajGoster(QStringLiteral("Sepet Silindi !"), MessageKind::Information,
                            MessageButton::Ok, MessageButton::Ok);
            });
        if (!silindi)
            return;
        sepetYukle();
    });
}

// Sets every line's selection to deger, first locally and then on the server, one call per line in
// table order; the totals are counted once after the loop.
void SepetEkrani::secimleriAyarla(int deger)
{
    eylem([this, deger] {
        LocalTable &t = sepet();
        if (!t.isActive())
            return;
        const int siranoSutunu = t.fieldIndex(QStringLiteral("SIRANO"));
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.setFieldValue(QStringLiteral("SEC"), deger);
            t.post();
            // The row's SIRANO is read by column index from the current record.
            SecimGuncelle(int(t.asInt(t.recNo(), siranoSutunu)), deger);
        }
        SepetToplamHesapla();
        // Focus returns to the search box unless a search is running.
        if (!m_kabuk.aramaSuruyor())
            m_kabuk.aramaKutusunaDon();
    });
}

void SepetEkrani::Button4Click()
{
    secimleriAyarla(1);
}

void SepetEkrani::Button5Click()
{
    secimleriAyarla(0);
}

void SepetEkrani::Button2Click()
{
    // Exports every row of the table, whatever filter the grid shows, through a file dialog.
    m_grid->exportWithDialog(this, SystemServices::instance(), DataGrid::ExportRows::AllTable);
}

// Resizing a disabled grid changes nothing. Above 1152 pixels of screen width, for example 1366,
// the width is spread by the column weights; at 1024 each column is fitted to its contents.
void SepetEkrani::cxGrid2Resize()
{
    if (!m_grid->isEnabled())
        return;
    if (ekranGenisligi() > kGenisEkran)
        m_grid->distributeWidths(DataGrid::kDefaultWidthMargin);
    else
        m_grid->bestFit();
}

bool SepetEkrani::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        cxGrid2Resize();
    // The event is never swallowed: the grid still gets its own resize handling.
    return QWidget::eventFilter(watched, event);
}

// ----------------------------------------------------------------------- order submission

void SepetEkrani::TeslimKargoYukle()
{
    // The options are read on a copy of the session's connection.
    std::unique_ptr<Connection> kopyaBaglanti = m_oturum.bagc().cloneConnection();
    // Both tables are read by position: the id first, the text second.
    const bool okundu =
        AnaBaglantidaCagir(*kopyaBaglanti, 1, [this](TServerMethods1Client &client) {
            const LocalTable *t = client.TeslimVer();
            m_teslim->temizle();
            for (int r = 0; t && r < t->rowCount(); ++r)
                m_teslim->ekle(t->asString(r, 1), int(t->asInt(r, 0)));
            // The second option is preselected when there are two or more; with exactly one option
            // it is the first (0), and with none qMin(1, -1) gives -1, which chooses none.
            m_teslim->setSecili(qMin(1, m_teslim->sayi() - 1));
            t = client.KargoVer();
            m_kargoTur->temizle();
            // Cargo types start with none chosen; the carrier combo stays empty until the user
            // picks one.
            for (int r = 0; t && r < t->rowCount(); ++r)
                m_kargoTur->ekle(t->asString(r, 1), int(t->asInt(r, 0)));
        });
    if (!okundu)
        return;
    // New option buttons are put into the tab order after the grid.
    sekmeSirasiniKur();
}

void SepetEkrani::boxkargoClick()
{
    eylem([this] {
        m_uyari->clear();
        // A click that leaves no type chosen only clears the warning.
        if (m_kargoTur->secili() >= 0)
            KargolarYukle(m_kargoTur->seciliId());
    });
}

// Loads the carriers of one cargo type into kargo() and lists their names in the combo after a
// blank first entry, so combo index n stands for table row n-1.
void SepetEkrani::KargolarYukle(int kargoTurId)
{
    const bool okundu = AnaBaglantidaCagir(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
        if (const LocalTable *t = client.KargolarVer(kargoTurId))
            kargo().copyFrom(*t);
    });
    if (!okundu)
        return;
    m_kargocombo->clear();
    m_kargocombo->addItem(QStringLiteral(" "));
    const int adi = kargo().fieldIndex(QStringLiteral("ADI"));
    for (int r = 0; adi >= 0 && r < kargo().rowCount(); ++r)
        m_kargocombo->addItem(kargo().displayText(r, adi));
    // No entry is shown as chosen, so the user must pick a carrier before Button1Click accepts the
    // order.
    m_kargocombo->setCurrentIndex(-1);
    // The combo is widened to its longest name, never below 180 pixels.
    m_kargocombo->setMinimumWidth(qMax(180, m_kargocombo->sizeHint().width()));
}

// Shows the warning of the first carrier whose name matches the combo's text; with no match, no
// ADI column, or an error while reading, the warning is empty.
void SepetEkrani::kargocomboChange()
{
    QString uyari;
    try {
        LocalTable &t = kargo();
        const int adi = t.fieldIndex(QStringLiteral("ADI"));
        const int uyariSutunu = t.fieldIndex(QStringLiteral("UYARI"));
        const QString secilen = m_kargocombo->currentText();
        for (t.first(); adi >= 0 && !t.eof(); t.next()) {
            if (t.displayText(t.recNo(), adi) == secilen) {
                // A table without a UYARI column gives an empty warning.
                uyari = uyariSutunu >= 0 ? t.asString(t.recNo(), uyariSutunu) : QString();
                break;
            }
        }
    } catch (...) {
        uyari.clear();
    }
    m_uyari->setText(uyari);
}

// The dialog's summary: user, customer, chosen delivery and cargo type, the grand total as shown,
// the carrier and the message.
QString SepetEkrani::siparisOzeti() const
{
    const TSonucBilgisi &b = m_oturum.sbilgi();
    return TONAYSIP::ozetMetni(b.ADI(), b.CariAdi(), m_teslim->seciliMetin(),
                               m_kargoTur->seciliMetin(), m_geneltoplam->text(),
                               m_kargocombo->currentText(), m_aciklama->toPlainText());
}

void SepetEkrani::Button1Click()
{
    eylem([this] {
        auto uyar = [](const QString &metin) {
            MesajGoster(metin, MessageKind::Warning, MessageButton::Ok, MessageButton::Ok);
        };
        // The checks run in this order and stop at the first failure, each with its own warning.
        if (!SeciliVarMi(sepet())) {
            uyar(QStringLiteral("Gönderilecek Parça Yok "));
            return;
        }
        if (m_teslim->secili() < 0) {
            uyar(QStringLiteral("Lütfen Teslim Durumu Seçiniz !"));
            return;
        }
        if (m_kargoTur->secili() < 0) {
            uyar(QStringLiteral("Lütfen Kargo Türünü Seçiniz !"));
            return;
        }
        // Index 0 is the blank entry and -1 means nothing is chosen; both count as no carrier.
        if (m_kargocombo->currentIndex() <= 0) {
            uyar(QStringLiteral("Lütfen Kargo  Seçiniz !"));
            m_kargocombo->setFocus(Qt::OtherFocusReason);
            return;
        }

        // The carrier by its place in the list (the blank entry comes first), so that two
        // carriers of one type with the same name still send the one chosen.
        int kargoNo = 0;
        const int adi = kargo().fieldIndex(QStringLiteral("ADI"));
        const int sirano = kargo().fieldIndex(QStringLiteral("SIRANO"));
        // Example: combo index 3 gives table row 2. The name check guards against the combo and
        // the table being out of step; if it fails, the carrier number stays 0.
        const int satir = m_kargocombo->currentIndex() - 1;
        if (adi >= 0 && sirano >= 0 && satir < kargo().rowCount() &&
            kargo().displayText(satir, adi) == m_kargocombo->currentText())
            kargoNo = int(kargo().asInt(satir, sirano));
        const int teslimId = m_teslim->seciliId();
        const int kargoTurId = m_kargoTur->seciliId();

        // The dialog is built fresh for each attempt; a credit warning, when there is one, is
        // shown next to the summary.
        TONAYSIP onay(window());
        onay.setOzet(siparisOzeti());
        onay.setKrediUyarisi(krediUyarisi());
        if (onayGoster(onay) != QDialog::Accepted)
            return;
        // On success the basket is read again and the message is cleared; on failure both are kept
        // so the user can try again.
        if (SiparisGonder(kargoNo, kargoTurId, teslimId)) {
            MesajGoster(QStringLiteral("Siparişiniz Gönderildi !"), MessageKind::Information,
                        MessageButton::Ok, MessageButton::Ok);
            sepetYukle();
            m_aciklama->clear();
        } else {
            MesajGoster(QStringLiteral("Sipariş Göndermede Hata"), MessageKind::Error,
                        MessageButton::Ok, MessageButton::Ok);
        }
    });
}

// Empty until totals have been counted. Example: limit 10000, remaining 500, order 800 gives
// "300,00 TL" over, with "500,00" remaining; a limit of 0 or below, or an order within the
// remaining limit, gives no warning.
QString SepetEkrani::krediUyarisi()
{
    if (!m_toplam)
        return {};
    // The server decides on the order; the warning only says what its figures say. Without
    // them (an older server, no connection) there is no warning.
    LocalTable kredi;
    const qint32 carino = m_oturum.sbilgi().CARINO();
    try {
        AnaBaglantidaCagir(m_oturum.bagc(), 0, [&](TServerMethods1Client &client) {
            const LocalTable *t = client.KrediDurumuVer(carino); // the client's own
            kredi.copyFrom(*t);
        });
    } catch (const std::exception &) {
        return {};
    }
    // Exactly one row is expected; zero or several rows give no warning.
    if (kredi.rowCount() != 1)
        return {};
    const double limit = kredi.asDouble(0, kredi.fieldIndex(QStringLiteral("KREDILIMITI")));
    const double kalan = kredi.asDouble(0, kredi.fieldIndex(QStringLiteral("KALANLIMIT")));
    const double siparis = m_toplam->genel;
    // The warning compares against the grand total, the same figure the summary shows.
    if (limit <= 0 || siparis <= kalan)
        return {};
    const QLocale yerel;
    return QStringLiteral(
               "Dikkat: Bu sipariş kredi limitinizi %1\u00A0TL aşıyor (kalan limit: %2\u00A0TL). "
               "Sipariş gönderilebilir; onayı firmamız verecektir.")
        .arg(formatNumber(roundMoney(siparis - kalan), kParaBicimi, yerel),
             formatNumber(kalan, kParaBicimi, yerel));
}

// Saves the order with the customer, delivery, cargo type, carrier number, message text and the
// session's Sirano; false when the server says no or when the call did not complete.
bool SepetEkrani::SiparisGonder(int kargoNo, int kargoTurId, int teslimId)
{
    std::unique_ptr<TSonucBilgisi> bilgi = kopya(m_oturum.sbilgi());
    bool kaydedildi = false;
    AnaBaglantidaCagir(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
        const TSonucBilgisi &b = m_oturum.sbilgi();
        kaydedildi = client.SiparisKaydet(std::move(bilgi), b.CARINO(), teslimId, kargoTurId,
                                          m_aciklama->toPlainText(), b.Sirano(), kargoNo);
    });
    return kaydedildi;
}

} // namespace kervo
