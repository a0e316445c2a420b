/*
 * Shows every order of the session's customer in a read-only grid, loaded through SekmeYukleyici
 * whenever the Oncekiler tab becomes current, and opens the order windows from it. The constructor
 * builds the grid, columns and pop-up menu and wires the actions. When a load ends, the column
 * widths and the salesperson note rule are applied again and yuklemeBitti is emitted. The detail
 * and all-orders actions run inside EylemCalistir and show their prepared window through the
 * replaceable ayrintiGoster and hareketlerGoster.
 */
#include "basket/siparisdurumlari.h"

#include "basket/ayrinti_siparis.h"
#include "basket/tekrarsiparis.h"
#include "basket/tumsiparisler.h"
#include "common/kabuk.h"
#include "common/menuekleri.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "common/parabicimle.h"
#include "common/sekmeyukleyici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/kurallar.h"
#include "wire/siparisdipayrinti.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace kervo {

namespace {

// The salesperson note field and the fixed width that all three note columns keep after each best
// fit.
const QString kSaticiNotu = QStringLiteral("SATICINOTU");
constexpr int kNotGenisligi = 200;

// MultiLine columns wrap their words and get the fixed note width; other kinds keep the GridColumn
// defaults for both.
GridColumn sutun(const char *alan, const QString &baslik, bool gorunur, bool secilebilir,
                 CellKind tur = CellKind::Text)
{
    GridColumn c;
    c.field = QLatin1String(alan);
    c.caption = baslik;
    c.visible = gorunur;
    c.offered = secilebilir;
    c.kind = tur;
    if (tur == CellKind::MultiLine) {
        c.wordWrap = true;
        c.width = kNotGenisligi;
    }
    return c;
}

// A hidden column whose offered flag is false is neither shown nor listed by the column chooser,
// while CARIKOD and CARIADI start hidden but can still be chosen.
QList<GridColumn> oncekiSutunlari()
{
    const CellKind para = CellKind::Money;
    const CellKind cokSatirli = CellKind::MultiLine;
    const QString yok; // a column without caption shows its field name
    return {
        sutun("CARINO", yok, false, false),
        sutun("IDNO", QStringLiteral("Sipariş No"), true, true),
        sutun("TARIH", QStringLiteral("Tarih"), true, true),
        sutun("KUR", QStringLiteral("Kur"), false, false),
        sutun("KURTL", QStringLiteral("Kur TL"), false, false, para),
        sutun("VERENIDNO", yok, false, false),
        sutun("KARGO", QStringLiteral("Kargo Türü"), true, true),
        sutun("TESLIM", QStringLiteral("Teslim"), true, true),
        sutun("VEREN", QStringLiteral("Veren"), true, true),
        sutun("CARIKOD", QStringLiteral("Cari Kod"), false, true),
        sutun("CARIADI", QStringLiteral("Cari Adı"), false, true),
        sutun("VERGI", QStringLiteral("Vergi Tutarı"), true, true, para),
        sutun("NETTUTAR", QStringLiteral("Net Tutar"), true, true, para),
        sutun("TUTAR", QStringLiteral("Tutar"), true, true, para),
        // The grand total as the detail window sums it (net + the lines' own VAT).
        sutun("KDVDAHIL", QStringLiteral("Genel Toplam"), true, true, para),
        sutun("DURUM", QStringLiteral("Durum"), true, true),
        sutun("KARGOADI", QStringLiteral("Kargo Adı"), true, true),
        sutun("VERENINNOTU", QStringLiteral("Verenin Notu"), true, true, cokSatirli),
        sutun("ALANNOTU", QStringLiteral("Alanın Notu"), true, true, cokSatirli),
        // Shown only in salesperson sessions (saticiNotuKurali).
        sutun("SATICINOTU", QStringLiteral("Satıcı Notu"), false, false, cokSatirli),
    };
}

} // namespace

SiparisDurumlari::SiparisDurumlari(Oturum &oturum, Kabuk &kabuk, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_ONCEKILER(new LocalTable(this))
{
    setObjectName(QStringLiteral("siparisdurumlari"));
    m_ONCEKILER->setObjectName(QStringLiteral("ONCEKILER"));
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDBTableView2"));
    m_grid->setColumns(oncekiSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setAlternatingRowColors(QColor(Qt::white), QColor(237, 245, 255));
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_ONCEKILER);
    dikey->addWidget(m_grid);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("poponceki"));
    m_incele = m_popup->addAction(QStringLiteral("Siparişi İncele"));
    m_incele->setObjectName(QStringLiteral("SiparisiIncele1"));
    m_popup->addSeparator();
    m_bakiyeler = m_popup->addAction(QStringLiteral("Sipariş Bakiyeleriniz"));
    m_bakiyeler->setObjectName(QStringLiteral("SiparisBakiyeleriniz2"));
    m_popup->addSeparator();
    m_tumu = m_popup->addAction(QStringLiteral("Tüm Siparişler"));
    m_tumu->setObjectName(QStringLiteral("TumSiparisler1"));
    // Ours: the order again, at today's prices (in the menu while it shows).
    m_tekrar = new QAction(QStringLiteral("Tekrar Sipariş Et"), this);
    m_tekrar->setObjectName(QStringLiteral("TekrarSiparisEt1"));
    auto *ayirici = new QAction(this);
    ayirici->setSeparator(true);
    menuyeEkle(m_popup, {ayirici, m_tekrar});
    m_grid->setPopupMenu(m_popup);

    // The default presenters run the windows modally; they can be replaced before any action runs.
    ayrintiGoster = [](Tayrinti_siparis &w) { w.exec(); };
    hareketlerGoster = [](Ttumsiparisler &w) { w.exec(); };

    connect(m_grid, &DataGrid::rowDoubleClicked, this, &SiparisDurumlari::SiparisiIncele1Click);
    connect(m_incele, &QAction::triggered, this, &SiparisDurumlari::SiparisiIncele1Click);
    connect(m_bakiyeler, &QAction::triggered, this, &SiparisDurumlari::siparisBakiyeleriIstendi);
    connect(m_tumu, &QAction::triggered, this, &SiparisDurumlari::TumSiparisler1Click);
    connect(m_tekrar, &QAction::triggered, this, &SiparisDurumlari::TekrarSiparisEt1Click);
    // A change of the session's account rules applies the salesperson note column again.
    connect(&oturum, &Oturum::hesapKurallariDegisti, this, &SiparisDurumlari::saticiNotuKurali);
    // Only a switch to the Oncekiler tab starts a reload; other tab changes are ignored.
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme sekme) {
        if (sekme == Sekme::Oncekiler)
            soncekiShow();
    });
    // A failed load keeps the previous list.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::Oncekiler, *m_grid, m_ONCEKILER, this);
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, [this](bool hata) {
        if (!hata)
            m_grid->bestFit(); // dates and amounts whole; the notes get their fixed width
        // These widths are set whether or not the load failed, because bestFit would otherwise
        // size the notes to their text; saticiNotuKurali then restores the SATICINOTU width and
        // visibility as well.
        m_grid->setColumnWidth(QStringLiteral("VERENINNOTU"), kNotGenisligi);
        m_grid->setColumnWidth(QStringLiteral("ALANNOTU"), kNotGenisligi);
        saticiNotuKurali();
        emit yuklemeBitti(hata);
    });
    // Applied once here so the column matches the session before the first load ends.
    saticiNotuKurali();
}

SiparisDurumlari::~SiparisDurumlari() = default;

void SiparisDurumlari::soncekiShow()
{
    yukle();
}

void SiparisDurumlari::yukle()
{
    // The connection is cloned and CARINO read when the loader asks for the call, and the returned
    // function captures only those copies, not this.
    m_yukleyici->yukle([this]() -> SekmeYukleyici::Cagri {
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        const qint32 carino = m_oturum.sbilgi().CARINO();
        return [sablon, carino](LocalTable &sonuc) {
            return SunucuCagrisi(
                *sablon, 0,
                [&](TServerMethods1Client &client) { return client.OncekiSiparisler2(carino); },
                &sonuc);
        };
    });
}

bool SiparisDurumlari::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void SiparisDurumlari::saticiNotuKurali()
{
    // saticiHesabi decides from the customer type; for any other session SATICINOTU is both hidden
    // and left out of the column chooser.
    const bool satici = saticiHesabi(m_oturum.sbilgi().MusteriTipi());
    m_grid->setColumnVisible(kSaticiNotu, satici);
    m_grid->setColumnOffered(kSaticiNotu, satici);
    if (satici)
        m_grid->setColumnWidth(kSaticiNotu, kNotGenisligi);
}

void SiparisDurumlari::SiparisiIncele1Click()
{
    if (m_grid->focusedRow() < 0)
        return;
    // The order number is read before the action starts, so later focus changes in the grid do not
    // affect which order is opened.
    const qint32 idno = m_grid->focusedValue(QStringLiteral("IDNO")).toInt();
    EylemCalistir([this, idno] {
        Connection &bagc = m_oturum.bagc();
        const TSonucBilgisi &b = m_oturum.sbilgi();
        Tayrinti_siparis w(m_kabuk.pencere());
        // Only the line call's result decides whether the window is shown; a failed footer call
        // still lets the order appear.
        const bool satirlar = AnaBaglantidaCagir(bagc, 1, [&](TServerMethods1Client &client) {
            // The result belongs to the client.
            if (const LocalTable *t = client.SiparisAyrintisi(b.CARINO(), idno))
                w.sepet().copyFrom(*t);
            // The money formatting runs even when the client returned no table, so it then applies
            // to the window's empty line table.
            ParaBicimle(w.sepet());
        });
        AnaBaglantidaCagir(bagc, 1, [&](TServerMethods1Client &client) {
            if (const TSiparisDipAyrinti *dip = client.SiparisAytintisiDip(0, idno))
                w.asagi().Kopyala(*dip);
            // Dealers never see the salesperson's note, whatever the server sends.
            if (!saticiHesabi(b.MusteriTipi()))
                w.asagi().SetSaticiNotu(QString());
        });
        // Without its lines the order cannot be shown: its totals would be made of nothing.
        if (!satirlar) {
            MesajGoster(QStringLiteral("Sipariş ayrıntısı alınamadı, sipariş gösterilemiyor !"),
                        MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
            return;
        }
        // The window's totals are computed from the copied lines before it is shown.
        w.SepetHesapla();
        // Ours: the order or its chosen lines again from the detail window.
        w.setTekrarSiparis([this, idno](const QList<qint32> &secilenler) {
            TekrarSiparisEt(m_oturum, m_kabuk, idno, secilenler);
        });
        ayrintiGoster(w);
    });
}

void SiparisDurumlari::TekrarSiparisEt1Click()
{
    if (m_grid->focusedRow() < 0)
        return;
    // Same focus rule as the detail action; TekrarSiparisEt gets no line list here, so the whole
    // order is ordered again.
    const qint32 idno = m_grid->focusedValue(QStringLiteral("IDNO")).toInt();
    TekrarSiparisEt(m_oturum, m_kabuk, idno);
}

void SiparisDurumlari::TumSiparisler1Click()
{
    siparisleriGoster(0);
}

void SiparisDurumlari::siparisleriGoster(int stokno)
{
    EylemCalistir([this, stokno] {
        Ttumsiparisler w(m_kabuk.pencere());
        w.bilgi = &m_oturum.sbilgi();
        w.stokno = stokno;
        // The window gets a cloned connection of its own and a pointer to the session's info,
        // which outlives it because the window is destroyed when this lambda returns.
        w.bagim = m_oturum.bagc().cloneConnection();
        const int tip = w.bilgi->MusteriTipi();
        // Salesperson sessions show the in-hand column, and customer type 3 has the status hidden.
        if (saticiHesabi(tip))
            w.ElDekiGoster();
        if (tip == 3)
            w.DurumGizle();
        // Getir fills the window before Goster prepares it and hareketlerGoster displays it.
        w.Getir();
        w.Goster();
        hareketlerGoster(w);
    });
}

} // namespace kervo
