/*
 * Builds the "Cari Ekstre" tab: a read-only grid over the EKSTRE table with fixed columns and a
 * footer that shows the net balance and its mark. Loading goes through SekmeYukleyici: yukle hands
 * it a factory whose call captures a cloned connection and the customer number, and when the rows
 * are about to be placed the running balances and then the money formats are written into EKSTRE.
 * Showing the tab starts a load. A double click or "Hareket İncele" classifies the row's TURADI
 * and opens an invoice or collection detail window, filled on the main connection inside
 * EylemCalistir and shown through the replaceable faturaGoster and tahsilatGoster.
 */
#include "account/cariekstre.h"

#include "account/ayrinti_fatura.h"
#include "account/ayrinti_tahsilat.h"
#include "common/kabuk.h"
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
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace kervo {

namespace {

// Field names shared by the table lookups in EkstreBakiyeHesapla and the footer sums in netBakiye;
// they must match the fields given in ekstreSutunlari.
const QString kBorc = QStringLiteral("BORC");
const QString kAlacak = QStringLiteral("ALACAK");
const QString kBakiye = QStringLiteral("BAKIYE");
const QString kIsaret = QStringLiteral("D");

// The mark of a balance: "B" debit, "A" credit, a single space for none.
QString isaret(double bakiye)
{
    if (bakiye > 0)
        return QStringLiteral("B");
    if (bakiye < 0)
        return QStringLiteral("A");
    // Zero, including a net balance that rounds to exactly 0, gets a space rather than an empty
    // string.
    return QStringLiteral(" ");
}

// The net balance of the footer: total debit - total credit, in kuruş as the sums show them, so
// that sums that differ only in the last bits of their binary digits give no mark.
double netBakiye(const GridFooterValues &v)
{
    // Example: a debit sum of 250.00 and a credit sum of 100.50 give 149.50, so the footer shows
    // 149,50 under BAKIYE and "B" under D.
    return roundMoney(roundMoney(v.sum(kBorc)) - roundMoney(v.sum(kAlacak)));
}

GridColumn sutun(const char *alan, const QString &baslik, int genislik, bool gorunur,
                 Qt::Alignment hiza = Qt::AlignLeft, CellKind tur = CellKind::Text)
{
    // The same defaults apply to every column: offered follows visible, so the hidden CARINO and
    // IDNO are not offered either, filtering is off, and vertical centring is always added to the
    // given alignment.
    GridColumn c;
    c.field = QLatin1String(alan);
    c.caption = baslik;
    c.width = genislik;
    c.visible = gorunur;
    c.offered = gorunur;
    c.alignment = hiza | Qt::AlignVCenter;
    c.kind = tur;
    c.filterable = false;
    return c;
}

QList<GridColumn> ekstreSutunlari()
{
    const CellKind para = CellKind::Money;
    // These two plain sums are what netBakiye reads back through v.sum for the custom footers.
    GridColumn borc = sutun("BORC", QStringLiteral("Borç"), 130, true, Qt::AlignRight, para);
    borc.footer = FooterKind::Sum;
    GridColumn alacak = sutun("ALACAK", QStringLiteral("Alacak"), 130, true, Qt::AlignRight, para);
    alacak.footer = FooterKind::Sum;
    // The net balance stands under BAKIYE (not the sum of the running balances), its mark
    // under D.
    GridColumn bakiye = sutun("BAKIYE", QStringLiteral("Bakiye"), 130, true, Qt::AlignRight, para);
    bakiye.footer = FooterKind::Custom;
    bakiye.footerText = [](const GridFooterValues &v) {
        // Uses kParaBicimi, so the net balance is written in the same number format as the money
        // cells.
        return v.number(netBakiye(v), kParaBicimi);
    };
    GridColumn d = sutun("D", QStringLiteral("D"), 51, true, Qt::AlignHCenter);
    d.footer = FooterKind::Custom;
    d.footerText = [](const GridFooterValues &v) { return isaret(netBakiye(v)); };
    // CARINO and IDNO are hidden and have no caption, but they stay in the table;
    // HareketIncele1Click reads IDNO through focusedValue.
    return {
        sutun("CARINO", QString(), 84, false),
        // Wide enough for a whole date in this font.
        sutun("TARIH", QStringLiteral("Tarih"), 104, true),
        sutun("TURADI", QStringLiteral("Tür Adı"), 244, true),
        sutun("EVRAK", QStringLiteral("Evrak No"), 180, true),
        borc,
        alacak,
        sutun("KUR", QStringLiteral("Kur"), 57, true),
        bakiye,
        d,
        sutun("IDNO", QString(), 84, false),
        sutun("ACIKLAMA", QStringLiteral("Açıklama"), 404, true),
    };
}

} // namespace

EkstreHareketi ekstreHareketi(const QString &turAdi)
{
    // The exact names are checked before the substring test. For example, "Satış Faturası" gives
    // Fatura, "fatura" in lower case gives Yok, and "Tahsilatlar" matches neither test.
    if (turAdi == QLatin1String("Tediye") || turAdi == QLatin1String("Tahsilat"))
        return EkstreHareketi::Tahsilat;
    if (turAdi.contains(QLatin1String("Fatura"), Qt::CaseSensitive))
        return EkstreHareketi::Fatura;
    return EkstreHareketi::Yok;
}

void EkstreBakiyeHesapla(LocalTable &t)
{
    const int borc = t.fieldIndex(kBorc);
    const int alacak = t.fieldIndex(kAlacak);
    const int bakiye = t.fieldIndex(kBakiye);
    const int d = t.fieldIndex(kIsaret);
    // fieldIndex answers a negative index for a missing column; if any of the four is missing, or
    // the table is not active, nothing is written.
    if (!t.isActive() || borc < 0 || alacak < 0 || bakiye < 0 || d < 0)
        return;
    // The writes run between disableControls and enableControls, and the cursor is moved back to
    // the first row before the controls are enabled again.
    t.disableControls();
    double b = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        // Example: rows of (100, 0), (0, 30) and (0, 90) give BAKIYE values of 100 "B", 70 "B" and
        // -20 "A".
        b += t.asDouble(r, borc) - t.asDouble(r, alacak);
        t.setValue(r, bakiye, b);
        t.setValue(r, d, isaret(b));
    }
    t.first();
    t.enableControls();
}

CariEkstre::CariEkstre(Oturum &oturum, Kabuk &kabuk, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_EKSTRE(new LocalTable(this))
{
    setObjectName(QStringLiteral("cariekstre"));
    m_EKSTRE->setObjectName(QStringLiteral("EKSTRE"));
    // The widget fills a page that has a layout; without one it is only a child of the page.
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDBTableView4"));
    QFont yazi(QStringLiteral("Tahoma"));
    yazi.setPixelSize(15);
    m_grid->setFont(yazi);
    m_grid->setColumns(ekstreSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    // The running balance is accumulated in the server's order: the rows keep it.
    m_grid->setSortingAllowed(false);
    m_grid->setFilterButtonsVisible(false);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setAlternatingRowColors(QColor(224, 231, 241), QColor(237, 245, 255));
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_EKSTRE);
    dikey->addWidget(m_grid);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popekstre"));
    m_incele = m_popup->addAction(QStringLiteral("Hareket İncele"));
    m_incele->setObjectName(QStringLiteral("HareketIncele1"));
    m_grid->setPopupMenu(m_popup);

    // By default each detail window is shown modally. Both are called only after the window has
    // been filled.
    faturaGoster = [](Tayrinti_fatura &w) { w.exec(); };
    tahsilatGoster = [](Tayrinti_tahsilat &w) { w.exec(); };

    // A failed load keeps the previous statement; the balances and formats are made before the
    // grid shows the rows again.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::Ekstre, *m_grid, m_EKSTRE, this);
    connect(m_yukleyici, &SekmeYukleyici::yerlesiyor, this, [this] {
        // The balances come first because the call passes no display format; ParaBicimle then
        // formats a table that already holds BAKIYE and D.
        EkstreBakiyeHesapla(*m_EKSTRE);
        ParaBicimle(*m_EKSTRE);
    });
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, &CariEkstre::yuklemeBitti);

    connect(m_grid, &DataGrid::rowDoubleClicked, this, &CariEkstre::HareketIncele1Click);
    connect(m_incele, &QAction::triggered, this, &CariEkstre::HareketIncele1Click);
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme sekme) {
        // Only a change to the CariEkstre tab loads, and every such showing loads again.
        if (sekme == Sekme::CariEkstre)
            sccariekstreShow();
    });
}

CariEkstre::~CariEkstre() = default;

void CariEkstre::sccariekstreShow()
{
    yukle();
}

void CariEkstre::yukle()
{
    // The outer lambda reads the session once. The call it returns captures only the cloned
    // connection and CARINO by value, never this, so it does not reach back into the widget or the
    // session.
    m_yukleyici->yukle([this]() -> SekmeYukleyici::Cagri {
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        const qint32 carino = m_oturum.sbilgi().CARINO();
        return [sablon, carino](LocalTable &sonuc) {
            auto cagri = [&](TServerMethods1Client &client) {
                return client.CariEkstreVer(carino);
            };
            // No display format in the task: the end step formats after the balances.
            return SunucuCagrisi(*sablon, 0, cagri, &sonuc);
        };
    });
}

bool CariEkstre::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void CariEkstre::HareketIncele1Click()
{
    // With no focused row, or a row whose kind is Yok, nothing opens.
    if (m_grid->focusedRow() < 0)
        return;
    const QString turAdi = m_grid->focusedValue(QStringLiteral("TURADI")).toString();
    // toInt answers 0 when IDNO is empty or not a number.
    const int idno = m_grid->focusedValue(QStringLiteral("IDNO")).toInt();
    switch (ekstreHareketi(turAdi)) {
    case EkstreHareketi::Tahsilat:
        tahsilatAyrintisiAc(idno);
        break;
    case EkstreHareketi::Fatura:
        faturaAyrintisiAc(idno);
        break;
    case EkstreHareketi::Yok:
        break;
    }
}

void CariEkstre::faturaAyrintisiAc(int idno)
{
    // The detail window is a local object, so it is destroyed when the action returns, after
    // faturaGoster has returned.
    EylemCalistir([this, idno] {
        Connection &bagc = m_oturum.bagc();
        const qint32 carino = m_oturum.sbilgi().CARINO();
        Tayrinti_fatura w(m_kabuk.pencere());
        // The lines and the totals are two separate calls. A call that succeeds but returns no
        // table leaves that part empty, yet still counts as success.
        const bool satirlar = AnaBaglantidaCagir(bagc, 1, [&](TServerMethods1Client &client) {
            // The results belong to the client.
            if (const LocalTable *t = client.FaturaGetir(carino, idno))
                w.fatura().copyFrom(*t);
        });
        const bool toplamlar = AnaBaglantidaCagir(bagc, 1, [&](TServerMethods1Client &client) {
            if (const LocalTable *t = client.FaturaAltGetir(idno))
                w.alt().copyFrom(*t);
        });
        // Without its lines or its totals the invoice cannot be shown as it is.
        if (!satirlar || !toplamlar) {
            MesajGoster(QStringLiteral("Evrak ayrıntısı alınamadı, evrak gösterilemiyor !"),
                        MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
            return;
        }
        w.EnIyile();
        faturaGoster(w);
    });
}

void CariEkstre::tahsilatAyrintisiAc(int idno)
{
    EylemCalistir([this, idno] {
        Tayrinti_tahsilat w(m_kabuk.pencere());
        // A load that could not run leaves the window empty.
        AnaBaglantidaCagir(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
            if (const LocalTable *t = client.Tahsilat(idno))
                w.TAH().copyFrom(*t);
        });
        w.EnIyile();
        tahsilatGoster(w);
    });
}

} // namespace kervo
