/*
 * Builds one of the item list tabs, either new items or campaign items, as a read-only DataGrid
 * over its own LocalTable. sutunlar picks the columns for the kind. The constructor wires the grid
 * to the product pick, to the session's account rules and to a SekmeYukleyici, and each time the
 * tab's Sekme becomes active a load starts. The load gives the loader a function that runs the
 * server call with a cloned connection and copied account values, filling whatever result table it
 * is handed. Column widths follow the screen through SutunlariSigdir, which the event filter runs
 * on each resize of the enabled grid.
 */
#include "content/kalemlistesi.h"
#include "wire/kurallar.h"

#include "catalogue/urunsecimi.h"
#include "common/hesapturu.h"
#include "common/kabuk.h"
#include "common/oturum.h"
#include "common/sekmeyukleyici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace kervo {

namespace {

// Screens up to this width get best fit; wider ones the weights.
constexpr int kEnDarEkran = 1152;

QIcon ikon(const QString &name)
{
    return artworkIcon(name);
}

// Builds a plain column definition; every other property keeps GridColumn's default.
GridColumn sutun(const char *field, const QString &caption, int weight, bool visible, bool offered)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.caption = caption;
    c.weight = weight;
    c.visible = visible;
    c.offered = offered;
    return c;
}

// Turns a column into an icon cell: the icon and text lists are given in the same order, and cells
// are drawn 22 pixels square and centred.
GridColumn ikonlu(GridColumn c, const QList<QIcon> &icons, const QStringList &texts)
{
    c.kind = CellKind::Icon;
    c.icons = icons;
    c.iconTexts = texts;
    c.iconSize = QSize(22, 22);
    c.alignment = Qt::AlignCenter;
    return c;
}

// Both kinds share the leading columns. The campaign kind renames "Kod" to "Stok Kod" and ends
// with old and new prices, yes/no icons, a status icon and wrapping text. The other kind ends with
// the list price text, cost and prices.
QList<GridColumn> sutunlar(KalemListesi::Tur tur)
{
    const bool kampanya = tur == KalemListesi::Tur::Kampanyali;
    const QString yok; // a column without caption shows its field name
    GridColumn oem1 = sutun("OEM1", QStringLiteral("Oem1"), 2, false, true);
    oem1.footer = FooterKind::Count;
    GridColumn barkod = sutun("BARKOD", QStringLiteral("Barkod"), 2, true, true);
    barkod.footer = FooterKind::Count;
    QList<GridColumn> list = {
        oem1,
        sutun("OEM2", QStringLiteral("Oem2"), 2, false, true),
        sutun("OEM3", QStringLiteral("Oem3"), 2, false, true),
        barkod,
        sutun("FINISHKOD", kampanya ? QStringLiteral("Stok Kod") : QStringLiteral("Kod"), 2, true,
              true),
        sutun("ADI", QStringLiteral("Açıklama"), 3, true, true),
        sutun("OEM4", QStringLiteral("Oem4"), 2, false, true),
        sutun("STOK_STOKNO", yok, 1, false, false),
        sutun("URETICIKODU", QStringLiteral("Üretici Kod"), 2, false, true),
        sutun("BARKOD_BARKODNO", yok, 1, false, false),
        sutun("DIGERADI", QStringLiteral("Diğer Adı"), 3, false, true),
        sutun("DPKOD", yok, 2, false, false),
        sutun("OEMNO", QStringLiteral("Oem No"), 2, false, true),
        sutun("BIRIM", QStringLiteral("Birim"), 1, true, true),
        sutun("MARKA", QStringLiteral("Marka"), 2, true, true),
        sutun("MODEL", QStringLiteral("Model"), 2, true, true),
        sutun("ANAGRUP", QStringLiteral("Ana Grup"), 2, true, true),
        sutun("OZELKOD", QStringLiteral("Özel Kod"), 2, true, true),
        sutun("KALAN", yok, 1, false, false),
        sutun("PKOD", yok, 1, false, false),
        sutun("KDV", yok, 1, false, true),
        sutun("ALINANSIPARIS", yok, 1, false, false),
        sutun("VERILENSIPARIS", yok, 1, false, false),
    };
    // Discount, net price and price with tax close both lists, so they are built once here.
    const GridColumn indirim = sutun("INDIRIM", QStringLiteral("İndirim Oran"), 1, true, true);
    const GridColumn net = sutun("NETFIYAT", QStringLiteral("Net Fiyatı"), 2, true, true);
    const GridColumn kdvDahil = sutun("KDVDAHIL", QStringLiteral("KDV Dahil Fiyat"), 2, true, true);
    if (!kampanya) {
        // "Fiyat" is the list price text in the item's currency, "Liste Fiyatı" the TL price.
        GridColumn liste = sutun("LISTEFIYATI", QStringLiteral("Fiyat"), 2, true, true);
        // Right-aligned because it is text that holds a price and not a numeric cell.
        liste.alignment = Qt::AlignRight | Qt::AlignVCenter;
        list << liste << sutun("MALIYET", yok, 2, false, false)
             << sutun("FIYAT", QStringLiteral("Liste Fiyatı"), 2, true, true) << indirim << net
             << kdvDahil;
        return list;
    }
    // Icon and caption lists run in the same order, "hayir" before "evet".
    const QList<QIcon> evetHayir{ikon(QStringLiteral("hayir")), ikon(QStringLiteral("evet"))};
    const QStringList evetHayirYazilari{QStringLiteral("Hayır"), QStringLiteral("Evet")};
    QList<QIcon> durumlar;
    // Six status icons, durum0 to durum5, matched one to one with the six captions below.
    for (int i = 0; i <= 5; ++i)
        durumlar << ikon(QStringLiteral("durum%1").arg(i));
    const QStringList durumYazilari{QStringLiteral("Yok"),
                                    QStringLiteral("Var"),
                                    QStringLiteral("Telefon Açınız"),
                                    QStringLiteral("Yolda"),
                                    QStringLiteral("Özel Sipariş"),
                                    QStringLiteral("Tedarik Sürecinde")};
    list << sutun("ESKIFIYAT", QStringLiteral("Eski Fiyat"), 2, true, true)
         << sutun("FIYAT", QStringLiteral("Yeni Fiyat"), 2, true, true)
         << ikonlu(sutun("Y", QStringLiteral("Yeni"), 1, true, true), evetHayir, evetHayirYazilari)
         << ikonlu(sutun("K", QStringLiteral("Kampanyalı"), 1, true, true), evetHayir,
                   evetHayirYazilari)
         << indirim << net << kdvDahil
         << ikonlu(sutun("DURUM", QStringLiteral("Durum"), 1, true, true), durumlar, durumYazilari)
         << sutun("MALIYET", yok, 2, false, false);
    // The text cells of the campaign list wrap, the old price does not.
    for (GridColumn &c : list)
        if (c.kind == CellKind::Text && c.field != QLatin1String("ESKIFIYAT"))
            c.wordWrap = true;
    return list;
}

} // namespace

// Adds itself to the page's layout when the page has one, then builds the grid, registers its
// table with the product pick and wires the load and the rules.
KalemListesi::KalemListesi(Tur tur, Oturum &oturum, Kabuk &kabuk, UrunSecimi &secim, QWidget *page)
    : QWidget(page)
    , m_tur(tur)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_secim(secim)
    , m_tablo(new LocalTable(this))
{
    const bool kampanya = tur == Tur::Kampanyali;
    setObjectName(kampanya ? QStringLiteral("kampanyalilar") : QStringLiteral("yeniler"));
    m_tablo->setObjectName(kampanya ? QStringLiteral("kampstok") : QStringLiteral("YENILER"));
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    // Uses the screen the widget is on, else the primary screen. With no screen at all it returns
    // 0, which counts as a narrow screen and so leads to best fit.
    ekranGenisligi = [this] {
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        return s ? s->geometry().width() : 0;
    };

    m_grid = new DataGrid(this);
    m_grid->setObjectName(kampanya ? QStringLiteral("cxGridDBTableViewkampanyali")
                                   : QStringLiteral("cxGridDBTableView5"));
    m_grid->setColumns(sutunlar(tur));
    m_grid->setReadOnly(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    // The same two colours in swapped order, so the two tabs start their row striping differently.
    const QColor griMavi(0xE0, 0xE8, 0xF1), acikMavi(0xED, 0xF5, 0xFF);
    if (kampanya)
        m_grid->setAlternatingRowColors(acikMavi, griMavi);
    else
        m_grid->setAlternatingRowColors(griMavi, acikMavi);
    m_grid->setFilterButtonsVisible(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_tablo);
    // The grid's resize events come back through eventFilter, which refits the columns.
    m_grid->installEventFilter(this);
    dikey->addWidget(m_grid);

    const UrunSecimi::Liste liste =
        kampanya ? UrunSecimi::Liste::Kampanyali : UrunSecimi::Liste::Yeniler;
    // The pick is told which table backs this list before any double click can reach StokSec.
    secim.setListe(liste, m_tablo);
    // The row index from the grid is not used: StokSec is given the grid itself and the list kind.
    connect(m_grid, &DataGrid::rowDoubleClicked, this,
            [this, liste] { m_secim.StokSec(*m_grid, liste); });
    // Rules that change later are applied again, next to the call at the end of the constructor
    // that applies the rules in force now.
    connect(&oturum, &Oturum::hesapKurallariDegisti, this, &KalemListesi::hesapKurallariniUygula);
    const Sekme sekme = kampanya ? Sekme::Kampanyali : Sekme::Yeniler;
    // A failed load keeps the rows the list held.
    m_yukleyici = new SekmeYukleyici(kabuk, kampanya ? Mesgul::Kampanyali : Mesgul::Yeniler,
                                     *m_grid, m_tablo, this);
    m_yukleyici->setRozet(sekme);
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, &KalemListesi::yuklemeBitti);
    // Only a switch to this tab's own Sekme starts a load; switches to other tabs are ignored.
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this, sekme](Sekme s) {
        if (s == sekme)
            sekmeGosterildi();
    });
    hesapKurallariniUygula(oturum.hesapKurallari());
}

KalemListesi::~KalemListesi() = default;

// Only columns for which the rules hold an entry change visibility and whether the chooser offers
// them; all other columns keep their current state.
void KalemListesi::hesapKurallariniUygula(const HesapTuruKurallari &kurallar)
{
    const HesapIzgarasi izgara =
        m_tur == Tur::Kampanyali ? HesapIzgarasi::Kampanyali : HesapIzgarasi::YeniStoklar;
    for (const GridColumn &c : m_grid->columns()) {
        if (const std::optional<SutunKurali> k = kurallar.sutun(izgara, c.field)) {
            m_grid->setColumnVisible(c.field, k->gorunur);
            m_grid->setColumnOffered(c.field, k->secilebilir);
        }
    }
}

void KalemListesi::sekmeGosterildi()
{
    yukle();
}

void KalemListesi::yukle()
{
    // The lambda runs when the loader asks for a call, so it checks the account kind as it stands
    // at that moment.
    m_yukleyici->yukle([this]() -> SekmeYukleyici::Cagri {
        // An account without the campaign list never asks for it.
        if (m_tur == Tur::Kampanyali && !kampanyaListesiGorur(m_oturum.sbilgi().MusteriTipi()))
            return {};
        // Everything the call needs is read now and copied, so the returned function holds no
        // reference to this widget or to the session.
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        const qint32 carino = m_oturum.sbilgi().CARINO();
        const qint32 musteriTipi = m_oturum.sbilgi().MusteriTipi();
        const bool kampanya = m_tur == Tur::Kampanyali;
        return [sablon, carino, musteriTipi, kampanya](LocalTable &sonuc) {
            return SunucuCagrisi(
                *sablon, 0,
                [&](TServerMethods1Client &client) {
                    // Only the campaign call sends the customer type; the new items call sends the
                    // account number alone.
                    return kampanya ? client.KervoKampanyaliVer(carino, musteriTipi)
                                    : client.KervoYenilerVer(carino);
                },
                &sonuc);
        };
    });
}

bool KalemListesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void KalemListesi::SutunlariSigdir()
{
    // A width of exactly 1152 still gets best fit; 1280 shares the width by weight with the grid's
    // default margin.
    if (ekranGenisligi() > kEnDarEkran) {
        // The weight spread resizes many sections at once, so repainting waits until all are done.
        m_grid->beginUpdate();
        m_grid->distributeWidths(DataGrid::kDefaultWidthMargin);
        m_grid->endUpdate();
    } else {
        m_grid->bestFit();
    }
}

bool KalemListesi::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled grid is skipped, and the event still goes on to the base handler, so the grid
    // resizes as usual.
    if (watched == m_grid && event->type() == QEvent::Resize && m_grid->isEnabled())
        SutunlariSigdir();
    return QWidget::eventFilter(watched, event);
}

} // namespace kervo
