/*
 * The stock list tab. Searches from the shell's search box run through a SekmeYukleyici on copied
 * connection and session data, and their result replaces the table stok, shown in a read-only grid
 * whose column visibility follows the account rules. A context menu adds the focused item to the
 * basket, asks for its order balances or orders by stock number, or opens a modal list of its
 * equivalents. The event filter on the shell's search box tells scanner input from typing by key
 * timing, checks a scanned barcode with the server and may add it to the basket, and sends Down to
 * the grid.
 */
#include "catalogue/stokaramasi.h"

#include "catalogue/urunsecimi.h"
#include "common/hesapturu.h"
#include "common/kabuk.h"
#include "common/menuekleri.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "common/oturum.h"
#include "common/parabicimle.h"
#include "common/sekmeyukleyici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace kervo {

namespace {

// The tab caption restored whenever the list is emptied.
const QString kBaslik = QStringLiteral("Stok Listesi");

QIcon ikon(const QString &name)
{
    return artworkIcon(name);
}

QList<GridColumn> stokSutunlari()
{
    // The icon and text lists are kept in the same order, so entry i of one pairs with entry i of
    // the other.
    const QList<QIcon> evetHayir{ikon(QStringLiteral("hayir")), ikon(QStringLiteral("evet"))};
    const QStringList evetHayirYazilari{QStringLiteral("Hayır"), QStringLiteral("Evet")};
    QList<QIcon> durumlar;
    // Six state icons, durum0 to durum5, paired in order with the six texts below.
    for (int i = 0; i <= 5; ++i)
        durumlar << ikon(QStringLiteral("durum%1").arg(i));
    const QStringList durumYazilari{QStringLiteral("Yok"),
                                    QStringLiteral("Var"),
                                    QStringLiteral("Telefon Açınız"),
                                    QStringLiteral("Yolda"),
                                    QStringLiteral("Özel Sipariş"),
                                    QStringLiteral("Tedarik Sürecinde")};
    // visible is whether the column shows now; offered is whether the user may choose it from the
    // column chooser.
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
    // Only Money, Icon and CheckBox columns get a type here; every other kind keeps the field's
    // default type.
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

// Maps each Turkish letter in typed to its unaccented substitute and leaves every other character.
// The dotless ı becomes capital I, the same as İ, so "şık" gives "sIk".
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
    // A 10-point font, for example, becomes 9 points.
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
    // Ours: the item's equivalents, offered in bold on an item out of stock (in the menu while
    // it shows).
    m_muadilleri = new QAction(QStringLiteral("Muadilleri"), this);
    m_muadilleri->setObjectName(QStringLiteral("Muadilleri1"));
    auto *ayirici = new QAction(this);
    ayirici->setSeparator(true);
    menuyeEkle(m_popup, {ayirici, m_muadilleri});
    m_grid->setPopupMenu(m_popup);
    connect(m_grid, &DataGrid::popupAboutToShow, this, [this](int satir) {
        const int durum = m_stok->fieldIndex(QStringLiteral("DURUM"));
        // The entry is marked only for a real row whose DURUM column exists, is not null and holds
        // 0; an unknown column or no focused row leaves it plain.
        const bool yok = satir >= 0 && durum >= 0 && !m_stok->isNull(satir, durum) &&
                         m_stok->asInt(satir, durum) == 0;
        QFont f = m_muadilleri->font();
        f.setBold(yok);
        m_muadilleri->setFont(f);
        m_muadilleri->setText(yok ? QStringLiteral("Muadilleri (stokta yok)")
                                  : QStringLiteral("Muadilleri"));
    });
    connect(m_muadilleri, &QAction::triggered, this, &StokAramasi::MuadilleriGoster);
    // The dialog runner is a replaceable member; by default it shows the dialog modally.
    muadillerGoster = [](QDialog &d) { d.exec(); };

    // Double-click and "Sepete Ekle" both pass the focused row to the same selection, as the stock
    // list.
    auto sec = [this] { m_secim.StokSec(*m_grid, UrunSecimi::Liste::Stok); };
    connect(m_grid, &DataGrid::rowDoubleClicked, this, sec);
    connect(m_sepeteEkle, &QAction::triggered, this, sec);
    connect(m_bakiyeler, &QAction::triggered, this, [this] {
        // Stock number 0 means no focused item or no value, so the signal is not sent.
        if (const int no = odakStokNo(); no != 0)
            emit siparisBakiyeleriIstendi(no);
    });
    connect(m_siparisler, &QAction::triggered, this, [this] {
        if (const int no = odakStokNo(); no != 0)
            emit siparisleriGosterIstendi(no);
    });

    // Typed characters in the shell's search box pass through harfDegistir, so the box holds the
    // unaccented substitutes of Turkish letters.
    kabuk.araedit()->setTypedCharacterMap(&StokAramasi::harfDegistir);
    // Down in the search box goes to the list, as in a search field with its results.
    kabuk.araedit()->installEventFilter(this);
    // The search locks the search bar (the shell's busy state), not the grid; the search box
    // gets the keyboard back when it ends.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::StokAra, *m_grid, m_stok, this);
    m_yukleyici->setTekrar(SekmeYukleyici::Tekrar::Yoksay);
    m_yukleyici->setIzgaraKapanir(false);
    m_yukleyici->setRozet(Sekme::StokListesi);
    // Each new search begins without the grid's filter, so the old filter does not hide rows of
    // the new result.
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
        // Widths are refit after every search, whether it succeeded or not.
        GenislikleriDagit();
        emit aramaBitti(hata);
    });
    connect(&kabuk, &Kabuk::aramaIstendi, this, &StokAramasi::Ara);
    connect(&kabuk, &Kabuk::temizlemeIstendi, this, &StokAramasi::Temizle);
    // The column rules are applied now, at the end of the constructor, and again whenever the
    // session's account rules change.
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
    // A running search blocks both a new search and a clear.
    if (m_kabuk.aramaSuruyor())
        return;
    // The tab is shown before the length check, so the warning for a short text appears over the
    // stock list.
    m_kabuk.sekmeyeGec(Sekme::StokListesi);
    // The length counts the trimmed text, so " ab " counts as 2 and warns, while the untrimmed
    // text is what goes to the server.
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
                [&](TServerMethods1Client &client) -> LocalTable * {
                    // Several OE numbers: every item of any of them.
                    if (oeNumaralariMi(metin)) {
                        LocalTable *t = client.OeNoAra(oturum->CARINO(), metin);
                        // With a comma or semicolon the OE answer is used even when it is empty. A
                        // blank-separated list falls back to the plain stock search when the OE
                        // search returns no rows or null.
                        const bool virgullu = metin.contains(u',') || metin.contains(u';');
                        if (virgullu || (t && t->rowCount() > 0))
                            return t;
                    }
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
        // An inactive table is not emptied; the tab switch, filter clear and box clear happen in
        // both cases.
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
    // The box takes the keyboard back only when the main window is active, so a tab change while
    // another window is in front does not pull focus.
    if (!m_kabuk.pencere()->isActiveWindow())
        return;
    m_kabuk.aramaKutusunaDon();
}

int StokAramasi::odakStokNo() const
{
    // An empty or non-numeric value converts to 0, which callers treat as no item.
    return m_grid->focusedValue(QStringLiteral("STOK_STOKNO")).toInt();
}

bool StokAramasi::oeNumaralariMi(const QString &metin)
{
    // With a comma or semicolon, the text counts as OE numbers when anything but separators and
    // blanks remains: "1234;" counts, " ; , " does not.
    if (metin.contains(u',') || metin.contains(u';'))
        return !kirp(QString(metin).remove(u',').remove(u';')).isEmpty();
    const QStringList sozcukler =
        metin.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Otherwise it needs at least two blank-separated words, each at least 4 characters long with
    // at least 3 digits. "1K0 45678" fails on "1K0", while "AB123 45678" passes.
    if (sozcukler.size() < 2)
        return false;
    for (const QString &s : sozcukler) {
        int rakam = 0;
        for (const QChar c : s)
            rakam += c.isDigit() ? 1 : 0;
        if (s.size() < 4 || rakam < 3)
            return false;
    }
    return true;
}

bool StokAramasi::barkodMu(const QString &metin)
{
    // A barcode has 8 to 40 letters, digits, dots or hyphens, at least 6 of them digits:
    // "ABC12345" has only 5 digits and is not one, "12345678" is one.
    static const QRegularExpression kod(QStringLiteral("^[A-Za-z0-9.\\-]{8,40}$"));
    int rakam = 0;
    for (const QChar c : metin)
        rakam += c.isDigit() ? 1 : 0;
    return rakam >= 6 && kod.match(metin).hasMatch();
}

void StokAramasi::barkodOkundu(const QString &kod)
{
    SystemServices &sistem = SystemServices::instance();
    const qint32 carino = m_oturum.sbilgi().CARINO();
    LocalTable bulunan;
    const bool tamam = KorumaliCagri(m_oturum.bagc(), 0, [&](TServerMethods1Client &client) {
        // The code is sent with a tab and quantity 1; the item counts as found only when exactly
        // one row comes back with SONUC 1.
        bulunan.copyFrom(*client.HizliSiparisKontrol(carino, kod + QStringLiteral("\t1")));
    });
    const int sonuc = bulunan.fieldIndex(QStringLiteral("SONUC"));
    // A failed call, an empty answer or several rows plays the error sound and stops; a found item
    // plays the information sound.
    if (!tamam || bulunan.rowCount() != 1 || bulunan.asInt(0, sonuc) != 1) {
        sistem.playSound(MessageKind::Error);
        return;
    }
    sistem.playSound(MessageKind::Information);
    // Without m_barkodSepeteEkle a scan only checks the item and plays a sound.
    if (!m_barkodSepeteEkle)
        return;
    const qint64 stokno = bulunan.asInt(0, bulunan.fieldIndex(QStringLiteral("STOKNO")));
    qint32 eklenen = 0;
    if (KorumaliCagri(m_oturum.bagc(), 0,
                      [&](TServerMethods1Client &client) {
                          // The stock number from the check is sent, again with quantity 1 after a
                          // tab; the basket reloads only when the server answers 1, and any other
                          // outcome plays the error sound.
                          eklenen = client.HizliSiparisEkle(carino, QString::number(stokno) +
                                                                        QStringLiteral("\t1"));
                      }) &&
        eklenen == 1)
        m_kabuk.SepetYukle();
    else
        sistem.playSound(MessageKind::Error);
}

void StokAramasi::MuadilleriGoster()
{
    const int stokno = odakStokNo();
    // With no focused item nothing opens.
    if (stokno == 0)
        return;
    const QString adi = m_grid->focusedValue(QStringLiteral("ADI")).toString();
    EylemCalistir([this, stokno, adi] {
        QDialog d(m_kabuk.pencere());
        d.setObjectName(QStringLiteral("Muadiller"));
        d.setWindowTitle(QStringLiteral("Muadiller - %1").arg(adi));
        auto *dikey = new QVBoxLayout(&d);
        auto *liste = new LocalTable(&d);
        liste->setObjectName(QStringLiteral("muadiller"));
        auto *grid = new DataGrid(&d);
        grid->setObjectName(QStringLiteral("muadillergrid"));
        QList<GridColumn> sutunlar;
        for (const GridColumn &c : m_grid->columns()) {
            static const QStringList gosterilen = {
                QStringLiteral("BARKOD"),  QStringLiteral("ADI"),      QStringLiteral("MARKA"),
                QStringLiteral("OZELKOD"), QStringLiteral("NETFIYAT"), QStringLiteral("KDVDAHIL"),
                QStringLiteral("DURUM"),   QStringLiteral("FINISHKOD")};
            GridColumn k = c;
            // Every column of the list is copied, but only these eight can show, and only when the
            // list shows them too; all footers are dropped.
            k.visible = gosterilen.contains(c.field) && m_grid->isColumnVisible(c.field);
            k.footer = FooterKind::None;
            sutunlar << k;
        }
        grid->setColumns(sutunlar);
        grid->setReadOnly(true);
        grid->setTable(liste);
        dikey->addWidget(grid);
        auto *kapat = new QPushButton(QStringLiteral("Kapat"), &d);
        kapat->setObjectName(QStringLiteral("kapat"));
        connect(kapat, &QPushButton::clicked, &d, &QDialog::accept);
        dikey->addWidget(kapat, 0, Qt::AlignRight);
        const qint32 carino = m_oturum.sbilgi().CARINO();
        // A failed call returns before the dialog is shown; the dialog and its children go with
        // the local d.
        if (!KorumaliCagri(m_oturum.bagc(), 0, [&](TServerMethods1Client &client) {
                liste->copyFrom(*client.MuadilleriVer(carino, stokno));
                ParaBicimle(*liste);
            }))
            return;
        // An empty answer shows a note instead of an empty window.
        if (liste->rowCount() == 0) {
            MesajGoster(QStringLiteral("Bu ürünün muadili yok."), MessageKind::Information,
                        MessageButton::Ok, MessageButton::Ok);
            return;
        }
        d.resize(1100, 420);
        // The widths once the window has its size.
        QTimer::singleShot(0, grid, [grid] { grid->distributeWidths(0); });
        muadillerGoster(d);
    });
}

bool StokAramasi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_kabuk.araedit()) {
        auto *tus = static_cast<QKeyEvent *>(event);
        const QString metin = m_kabuk.araedit()->text();
        if (tus->key() == Qt::Key_Return || tus->key() == Qt::Key_Enter) {
            // Enter after fast typing that looks like a barcode is taken as a scan. The flag is
            // reset on every Enter, and the key is not consumed here, so the box still receives
            // it.
            if (m_hizliYazim && barkodMu(metin) && !m_kabuk.aramaSuruyor())
                barkodOkundu(metin);
            m_hizliYazim = false;
        } else if (!tus->text().isEmpty() && tus->text().at(0).isPrint()) {
            // A scanner's keys follow one another within a few milliseconds; a hand's do not.
            const bool bastan = metin.isEmpty() || m_kabuk.araedit()->hasSelectedText();
            const bool hizli = m_tusSaati.isValid() && m_tusSaati.elapsed() < 40;
            // A run starts fresh when the box is empty or has a selection, since the first key
            // replaces the text. It stays fast only while each later key comes within 40 ms of the
            // previous one: keys at 0, 15 and 30 ms keep it, and a 60 ms gap ends it.
            m_hizliYazim = bastan || (m_hizliYazim && hizli);
            m_tusSaati.start();
        }
    }
    // The event's kind first: the search box is watched until it is destroyed.
    if (event->type() == QEvent::KeyPress && watched == m_kabuk.araedit() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_grid->isVisible() &&
        m_grid->shownRowCount() > 0) {
        m_grid->setFocus(Qt::TabFocusReason);
        // With no focused row the first row gets focus, so Down always lands on a row.
        if (m_grid->focusedRow() < 0)
            m_grid->focusFirstRow();
        return true;
    }
    // Resizes during a search are ignored, because the end of the search refits the widths anyway.
    if (watched == m_grid && event->type() == QEvent::Resize && !m_kabuk.aramaSuruyor())
        GenislikleriDagit();
    return QWidget::eventFilter(watched, event);
}

} // namespace kervo
