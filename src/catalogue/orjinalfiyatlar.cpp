/*
 * A tab page that looks up a typed text on the server and shows the answer in a read-only grid
 * over its own table, KERVOLISTE. Enter in the edit box calls Ara, which hands a SekmeYukleyici a
 * factory; the factory captures a cloned connection and the text, and returns the call that fills
 * the loader's result table. The loader's signals disable the box while it runs, move to the first
 * row on success, and then give focus back, refit the widths and emit aramaBitti. Temizle empties
 * the table and the box.
 */
#include "catalogue/orjinalfiyatlar.h"

#include "common/kabuk.h"
#include "common/metin.h"
#include "common/oturum.h"
#include "common/sekmeyukleyici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

QList<GridColumn> orjinalSutunlar()
{
    GridColumn kod;
    kod.field = QStringLiteral("KOD");
    kod.caption = QStringLiteral("Kod");
    // Weights are relative: of 9 units the description takes 5, the code 2 and each price 1.
    kod.weight = 2;
    kod.footer = FooterKind::Count;
    GridColumn aciklama;
    aciklama.field = QStringLiteral("ACIKLAMA");
    aciklama.caption = QStringLiteral("Açıklama");
    aciklama.weight = 5;
    GridColumn haric;
    haric.field = QStringLiteral("KDVHARIC");
    haric.caption = QStringLiteral("KDV Hariç");
    haric.weight = 1;
    GridColumn dahil;
    dahil.field = QStringLiteral("KDVDAHIL");
    dahil.caption = QStringLiteral("KDV Dahil");
    dahil.weight = 1;
    return {kod, aciklama, haric, dahil};
}

} // namespace

OrjinalFiyatlar::OrjinalFiyatlar(Oturum &oturum, Kabuk &kabuk, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_KERVOLISTE(new LocalTable(this))
{
    setObjectName(QStringLiteral("orjinalfiyatlar"));
    m_KERVOLISTE->setObjectName(QStringLiteral("KERVOLISTE"));
    // Without a page or a page layout, the widget is only parented and is not placed in a layout.
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(8, 8, 8, 0);
    dikey->setSpacing(6);

    auto *cubuk = new QHBoxLayout;
    cubuk->setSpacing(6);
    m_kervoedit = new UpperCaseLineEdit(this);
    m_kervoedit->setObjectName(QStringLiteral("kervoedit"));
    m_kervoedit->setMinimumWidth(340);
    m_kervoedit->setMinimumHeight(34);
    m_kervoedit->setStyleSheet(QStringLiteral("QLineEdit { background: #D6EBFF; }"));
    m_kervoedit->installEventFilter(this);
    cubuk->addWidget(m_kervoedit);
    m_temizle = new QToolButton(this);
    m_temizle->setObjectName(QStringLiteral("sSpeedButton3"));
    m_temizle->setIcon(artworkIcon(QStringLiteral("clear")));
    m_temizle->setIconSize(QSize(24, 24));
    m_temizle->setToolTip(QStringLiteral("Temizle"));
    m_temizle->setText(QStringLiteral("Temizle"));
    m_temizle->setFixedSize(36, 34);
    m_temizle->setFocusPolicy(Qt::NoFocus);
    connect(m_temizle, &QToolButton::clicked, this, &OrjinalFiyatlar::Temizle);
    cubuk->addWidget(m_temizle);
    cubuk->addStretch(1);
    dikey->addLayout(cubuk);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid3"));
    m_grid->setColumns(orjinalSutunlar());
    m_grid->setReadOnly(true);
    m_grid->setRowHeight(30);
    m_grid->setAlternatingRowColors(QColor(0xE0, 0xE8, 0xF1), QColor(0xED, 0xF5, 0xFF));
    m_grid->setFilterButtonsVisible(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_KERVOLISTE);
    m_grid->installEventFilter(this);
    dikey->addWidget(m_grid, 1);

    // KERVOLISTE keeps its rows unless the search succeeds; the box takes no input while it runs.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::KervoAra, *m_grid, m_KERVOLISTE, this);
    m_yukleyici->setTekrar(SekmeYukleyici::Tekrar::Yoksay);
    connect(m_yukleyici, &SekmeYukleyici::basliyor, this,
            [this] { m_kervoedit->setEnabled(false); });
    // On success the cursor moves to the first row; a failed search skips this step.
    connect(m_yukleyici, &SekmeYukleyici::yerlesiyor, this, [this](bool hata) {
        if (!hata)
            m_KERVOLISTE->first();
    });
    // Runs whether or not the search failed, so the box is always re-enabled and focused, with its
    // text selected for the next search.
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, [this](bool hata) {
        m_kervoedit->setEnabled(true);
        m_kervoedit->setFocus(Qt::OtherFocusReason);
        m_kervoedit->selectAll();
        m_grid->distributeWidths();
        emit aramaBitti(hata);
    });

    // Each time this tab becomes current the box gets focus with its text selected, so typing
    // replaces the old search.
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme sekme) {
        if (sekme == Sekme::OrjinalFiyatlar) {
            m_kervoedit->selectAll();
            m_kervoedit->setFocus(Qt::OtherFocusReason);
        }
    });
}

OrjinalFiyatlar::~OrjinalFiyatlar() = default;

void OrjinalFiyatlar::Ara()
{
    // A disabled box means a search is running, so a second Enter is ignored; a text that is blank
    // after trimming is ignored too.
    if (!m_kervoedit->isEnabled() || kirp(m_kervoedit->text()).isEmpty())
        return;
    m_yukleyici->yukle([this]() -> SekmeYukleyici::Cagri {
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        // The text is captured by value at this point, so edits made later do not change the
        // running search.
        return [sablon, text = m_kervoedit->text()](LocalTable &sonuc) {
            return SunucuCagrisi(
                *sablon, 0, [&](TServerMethods1Client &client) { return client.KervodeAra(text); },
                &sonuc, [](LocalTable &t) { t.first(); });
        };
    });
}

void OrjinalFiyatlar::Temizle()
{
    if (!m_kervoedit->isEnabled())
        return;
    // An inactive table is left as it is; only the box is cleared then.
    if (m_KERVOLISTE->isActive())
        m_KERVOLISTE->emptyTable();
    m_kervoedit->clear();
    m_kervoedit->setFocus(Qt::OtherFocusReason);
}

bool OrjinalFiyatlar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_kervoedit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Return and keypad Enter start the search, and the key is consumed, so the edit sees
        // neither.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Ara();
            return true;
        }
    }
    // Widths are redistributed on every grid resize unless the grid is disabled.
    if (watched == m_grid && event->type() == QEvent::Resize && m_grid->isEnabled())
        m_grid->distributeWidths();
    return QWidget::eventFilter(watched, event);
}

} // namespace kervo
