#include "catalogue/stokaramasi.h"

#include "catalogue/urunsecimi.h"
#include "common/hesapturu.h"
#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "common/oturum.h"
#include "common/sekmeyukleyici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace kervo {

namespace {

const QString kBaslik = QStringLiteral("Stok Listesi");

QIcon ikon(const QString &name)
{
    return artworkIcon(name);
}

QList<GridColumn> stokSutunlari()
{
    const QList<QIcon> evetHayir{ikon(QStringLiteral("hayir")), ikon(QStringLiteral("evet"))};
    const QStringList evetHayirYazilari{QStringLiteral("Hayır"), QStringLiteral("Evet")};
    QList<QIcon> durumlar;
    for (int i = 0; i <= 5; ++i)
        durumlar << ikon(QStringLiteral("durum%1").arg(i));
    const QStringList durumYazilari{QStringLiteral("Yok"),
                                    QStringLiteral("Var"),
                                    QStringLiteral("Telefon Açınız"),
                                    QStringLiteral("Yolda"),
                                    QStringLiteral("Özel Sipariş"),
                                    QStringLiteral("Tedarik Sürecinde")};
    auto sutun = [](const char *field, const QString &caption, int weight, bool visible,
                    bool offered) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.caption = caption;
        c.weight = weight;
        c.visible = visible;
        c.offered = offered;
        return c;
    };
    auto ikonlu = [&](GridColumn c, const QList<QIcon> &icons, const QStringList &texts) {
        c.kind = CellKind::Icon;
        c.icons = icons;
        c.iconTexts = texts;
        c.iconSize = QSize(22, 22);
        c.alignment = Qt::AlignCenter;
        return c;
    };
    GridColumn barkod = sutun("BARKOD", QStringLiteral("Barkod"), 2, true, true);
    barkod.footer = FooterKind::Count;
    GridColumn kod = sutun("FINISHKOD", QStringLiteral("Kod"), 2, true, true);
    kod.footer = FooterKind::Count;
    GridColumn listeFiyati = sutun("LISTEFIYATI", QStringLiteral("Fiyatı"), 2, true, true);
    listeFiyati.alignment = Qt::AlignRight | Qt::AlignVCenter;
    const QString yok; // a column without caption shows its field name
    return {
        barkod,
        kod,
        sutun("OEM1", QStringLiteral("Oem1"), 2, false, false),
        sutun("OEM2", QStringLiteral("Oem2"), 2, false, false),
        sutun("OEM3", QStringLiteral("Oem3"), 2, false, false),
        sutun("ADI", QStringLiteral("Açıklama"), 3, true, true),
        sutun("OEM4", QStringLiteral("Oem4"), 2, false, false),
        sutun("STOK_STOKNO", yok, 1, false, false),
        sutun("URETICIKODU", QStringLiteral("Üretici Kod"), 2, false, true),
        sutun("BARKOD_BARKODNO", yok, 1, false, false),
        sutun("DIGERADI", QStringLiteral("Diğer Adı"), 3, false, true),
        sutun("DPKOD", yok, 2, false, false),
        sutun("OEMNO", QStringLiteral("Oem No"), 2, false, true),
        sutun("BIRIM", QStringLiteral("Birim"), 1, false, true),
        sutun("MARKA", QStringLiteral("Marka"), 2, true, true),
        sutun("MODEL", QStringLiteral("Model"), 2, true, true),
        sutun("ANAGRUP", QStringLiteral("Ana Grup"), 2, true, true),
        sutun("OZELKOD", QStringLiteral("Özel Kod"), 2, true, true),
        sutun("KALAN", yok, 1, false, false),
        sutun("PKOD", yok, 1, false, false),
        sutun("KDV", yok, 1, false, true),
        sutun("ALINANSIPARIS", yok, 1, false, false),
        sutun("VERILENSIPARIS", yok, 1, false, false),
        listeFiyati,
        sutun("MALIYET", yok, 1, false, false),
        sutun("FIYAT", QStringLiteral("Liste Fiyatı"), 2, true, true),
        ikonlu(sutun("Y", QStringLiteral("Yeni"), 1, true, true), evetHayir, evetHayirYazilari),
        ikonlu(sutun("K", QStringLiteral("Kampanyalı"), 1, true, true), evetHayir,
               evetHayirYazilari),
        sutun("INDIRIM", QStringLiteral("İndirim Oran"), 1, true, true),
        sutun("NETFIYAT", QStringLiteral("Net Fiyatı"), 2, true, true),
        sutun("KDVDAHIL", QStringLiteral("KDV Dahil Fiyat"), 2, true, true),
        ikonlu(sutun("DURUM", QStringLiteral("Durum"), 1, true, true), durumlar, durumYazilari),
    };
}

// The columns of the list as the grid declares them, for a list no search has filled yet.
QList<LocalTable::Field> bosListeSutunlari(const DataGrid &grid)
{
    QList<LocalTable::Field> alanlar;
    for (const GridColumn &c : grid.columns()) {
        LocalTable::Field f;
        f.name = c.field;
        if (c.kind == CellKind::Money)
            f.type = FieldType::Double;
        else if (c.kind == CellKind::Icon || c.kind == CellKind::CheckBox)
            f.type = FieldType::Int32;
        alanlar << f;
    }
    return alanlar;
}

} // namespace

QString StokAramasi::harfDegistir(const QString &typed)
{
    // Turkish letters and the unaccented letters typed in their place.
    static const std::pair<char16_t, char16_t> kHarfler[] = {
        {u'ğ', u'g'}, {u'ü', u'u'}, {u'ş', u's'}, {u'ö', u'o'}, {u'ç', u'c'}, {u'ı', u'I'},
        {u'Ğ', u'G'}, {u'Ü', u'U'}, {u'Ş', u'S'}, {u'İ', u'I'}, {u'Ö', u'O'}, {u'Ç', u'C'},
    };
    QString out = typed;
    for (QChar &c : out) {
        for (const auto &[turkce, yerine] : kHarfler) {
            if (c == QChar(turkce)) {
                c = QChar(yerine);
                break;
            }
        }
    }
    return out;
}

StokAramasi::StokAramasi(Oturum &oturum, Kabuk &kabuk, UrunSecimi &secim, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_secim(secim)
    , m_stok(new LocalTable(this))
{
    setObjectName(QStringLiteral("stokaramasi"));
    m_stok->setObjectName(QStringLiteral("stok"));
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setColumns(stokSutunlari());
    // Twenty-seven weight units share the width: a smaller type keeps codes and captions of
    // the one-unit columns readable on a 1366-pixel screen.
    QFont yazi = m_grid->font();
    yazi.setPointSizeF(yazi.pointSizeF() * 0.9);
    m_grid->setFont(yazi);
    m_grid->setReadOnly(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setAlternatingRowColors(QColor(0xE0, 0xE8, 0xF1), QColor(0xED, 0xF5, 0xFF));
    m_grid->setFilterButtonsVisible(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_stok);
    m_grid->installEventFilter(this);
    dikey->addWidget(m_grid);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu2"));
    m_sepeteEkle = m_popup->addAction(QStringLiteral("Sepete Ekle"));
    m_sepeteEkle->setObjectName(QStringLiteral("SepeteEkle1"));
    m_bakiyeler = m_popup->addAction(QStringLiteral("Sipariş Bakiyeleriniz"));
    m_bakiyeler->setObjectName(QStringLiteral("SiparisBakiyeleriniz1"));
    m_siparisler = m_popup->addAction(QStringLiteral("Siparişleri Göster"));
    m_siparisler->setObjectName(QStringLiteral("SiparisleriGoster1"));
    m_grid->setPopupMenu(m_popup);

    auto sec = [this] { m_secim.StokSec(*m_grid, UrunSecimi::Liste::Stok); };
    connect(m_grid, &DataGrid::rowDoubleClicked, this, sec);
    connect(m_sepeteEkle, &QAction::triggered, this, sec);
    connect(m_bakiyeler, &QAction::triggered, this, [this] {
        if (const int no = odakStokNo(); no != 0)
            emit siparisBakiyeleriIstendi(no);
    });
    connect(m_siparisler, &QAction::triggered, this, [this] {
        if (const int no = odakStokNo(); no != 0)
            emit siparisleriGosterIstendi(no);
    });

    kabuk.araedit()->setTypedCharacterMap(&StokAramasi::harfDegistir);
    // Down in the search box goes to the list, as in a search field with its results.
    kabuk.araedit()->installEventFilter(this);
    // The search locks the search bar (the shell's busy state), not the grid; the search box
    // gets the keyboard back when it ends.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::StokAra, *m_grid, m_stok, this);
    m_yukleyici->setTekrar(SekmeYukleyici::Tekrar::Yoksay);
    m_yukleyici->setIzgaraKapanir(false);
    m_yukleyici->setRozet(Sekme::StokListesi);
    connect(m_yukleyici, &SekmeYukleyici::basliyor, m_grid, &DataGrid::clearFilter);
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, [this](bool hata) {
        m_kabuk.aramaKutusunaDon();
        if (hata) {
            // A failed search leaves the list open and empty, the first one as any other.
            if (!m_stok->isActive())
                m_stok->defineFields(bosListeSutunlari(*m_grid));
            m_stok->emptyTable();
            m_kabuk.setSekmeBasligi(Sekme::StokListesi, kBaslik);
        }
        GenislikleriDagit();
        emit aramaBitti(hata);
    });
    connect(&kabuk, &Kabuk::aramaIstendi, this, &StokAramasi::Ara);
    connect(&kabuk, &Kabuk::temizlemeIstendi, this, &StokAramasi::Temizle);
    connect(&oturum, &Oturum::hesapKurallariDegisti, this, &StokAramasi::hesapKurallariniUygula);
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme sekme) {
        if (sekme == Sekme::StokListesi)
            sekmeGosterildi();
    });
    hesapKurallariniUygula(oturum.hesapKurallari());
}

StokAramasi::~StokAramasi() = default;

void StokAramasi::hesapKurallariniUygula(const HesapTuruKurallari &kurallar)
{
    for (const GridColumn &c : m_grid->columns()) {
        const std::optional<SutunKurali> kural =
            kurallar.sutun(HesapIzgarasi::StokListesi, c.field);
        if (!kural)
            continue;
        m_grid->setColumnVisible(c.field, kural->gorunur);
        m_grid->setColumnOffered(c.field, kural->secilebilir);
    }
}

void StokAramasi::Ara(const QString &metin)
{
    if (m_kabuk.aramaSuruyor())
        return;
    m_kabuk.sekmeyeGec(Sekme::StokListesi);
    if (kirp(metin).size() < 3) {
        MesajGoster(QStringLiteral("Lütfen en az 3 harf giriniz !"), MessageKind::Warning,
                    MessageButton::Ok, MessageButton::Ok);
        return;
    }
    // The task works on copies only (connection, session record, a table of its own), so it
    // touches nothing of the window; its table replaces stok in the end step. The text goes to
    // the server as it stands, blanks included.
    m_yukleyici->yukle([this, metin]() -> SekmeYukleyici::Cagri {
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        std::shared_ptr<const TSonucBilgisi> oturum = kopya(m_oturum.sbilgi());
        return [sablon, oturum, metin](LocalTable &sonuc) {
            return SunucuCagrisi(
                *sablon, 0,
                [&](TServerMethods1Client &client) {
                    return client.StokAraKervo(metin, kopya(*oturum));
                },
                &sonuc);
        };
    });
}

bool StokAramasi::araniyor() const
{
    return m_yukleyici->yukleniyor();
}

void StokAramasi::Temizle()
{
    if (m_kabuk.aramaSuruyor())
        return;
    LocalTable *stok = m_stok;
    if (stok->isActive()) {
        stok->emptyTable();
        m_kabuk.setSekmeBasligi(Sekme::StokListesi, kBaslik);
    }
    m_kabuk.sekmeyeGec(Sekme::StokListesi);
    m_grid->clearFilter();
    m_kabuk.aramaKutusunuBosalt();
}

void StokAramasi::GenislikleriDagit()
{
    m_grid->distributeWidths(m_grid->stockListWidthMargin());
}

void StokAramasi::sekmeGosterildi()
{
    if (!m_kabuk.pencere()->isActiveWindow())
        return;
    m_kabuk.aramaKutusunaDon();
}

int StokAramasi::odakStokNo() const
{
    return m_grid->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
}

bool StokAramasi::eventFilter(QObject *watched, QEvent *event)
{
    // The event's kind first: the search box is watched until it is destroyed.
    if (event->type() == QEvent::KeyPress && watched == m_kabuk.araedit() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_grid->isVisible() &&
        m_grid->shownRowCount() > 0) {
        m_grid->setFocus(Qt::TabFocusReason);
        if (m_grid->focusedRow() < 0)
            m_grid->focusFirstRow();
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::Resize && !m_kabuk.aramaSuruyor())
        GenislikleriDagit();
    return QWidget::eventFilter(watched, event);
}

} // namespace kervo
