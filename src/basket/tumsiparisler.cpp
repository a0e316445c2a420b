/*
 * A modal dialog that loads one customer's order lines into its own table and shows them read-only
 * in a grid with a footer, Excel export and a close button. The opener fills the public fields
 * before Getir, which opens the window's own connection, fetches, copies and formats the rows, and
 * closes the connection through a scope guard. Goster then sizes the window. The event filter on
 * the grid's viewport reapplies the auto width whenever the rows' area is resized.
 */
#include "basket/tumsiparisler.h"

#include "basket/siparissatirlari.h"
#include "common/parabicimle.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace kervo {

Ttumsiparisler::Ttumsiparisler(QWidget *parent)
    : QDialog(parent)
    , m_bakiyesepet(new LocalTable(this))
{
    setObjectName(QStringLiteral("tumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    m_bakiyesepet->setObjectName(QStringLiteral("bakiyesepet"));

    auto *dikey = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDBTableView1"));
    m_grid->setColumns(SiparisSatirSutunlari(SiparisSatirIzgarasi::Hareketler));
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFooterVisible(true);
    m_grid->setAutoWidth(true);
    m_grid->setTable(m_bakiyesepet);
    dikey->addWidget(m_grid, 1);
    // The stretch follows the rows' area: the grid itself is resized before its viewport is.
    m_grid->view()->viewport()->installEventFilter(this);

    auto *tuslar = new QHBoxLayout;
    tuslar->addStretch(1);
    m_excel =
        new QPushButton(artworkIcon(QStringLiteral("dosya")), QStringLiteral("Excel Kaydet"), this);
    m_excel->setObjectName(QStringLiteral("excelkaydet"));
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("kapat"));
    for (QPushButton *b : {m_excel, m_kapat}) {
        b->setMinimumSize(130, 40);
        tuslar->addWidget(b);
    }
    dikey->addLayout(tuslar);
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_excel, &QPushButton::clicked, this, &Ttumsiparisler::excelKaydet);
}

Ttumsiparisler::~Ttumsiparisler() = default;

void Ttumsiparisler::ElDekiGoster()
{
    m_grid->setColumnVisible(QStringLiteral("ELDEKI"), true);
    m_grid->setColumnOffered(QStringLiteral("ELDEKI"), true);
}

void Ttumsiparisler::DurumGizle()
{
    m_grid->setColumnVisible(QStringLiteral("DURUM"), false);
    m_grid->setColumnOffered(QStringLiteral("DURUM"), false);
}

void Ttumsiparisler::Getir()
{
    bagim->open();
    // The local guard closes bagim whenever Getir leaves, also when TumSiparislerVer throws; an
    // exception from open leaves before the guard exists, so nothing is closed then.
    struct Kapat
    {
        Connection &c;
        ~Kapat() { c.close(); }
    } kapat{*bagim};
    TServerMethods1Client client(*bagim);
    // The result belongs to the client.
    const LocalTable *sonuc = client.TumSiparislerVer(bilgi ? bilgi->CARINO() : 0, stokno);
    m_grid->beginUpdate();
    // A null result leaves the previous rows in place, yet they are still formatted and refit.
    if (sonuc)
        m_bakiyesepet->copyFrom(*sonuc);
    ParaBicimle(*m_bakiyesepet);
    m_grid->endUpdate();
    // The widths the contents ask for are the proportions the stretch to the grid's width keeps.
    m_grid->bestFit();
}

void Ttumsiparisler::Goster()
{
    const QScreen *ekran = screen();
    // Without a screen a 1366 x 768 area is assumed, which gives a 1266 x 618 window at 50, 50.
    const QRect alan = ekran ? ekran->availableGeometry() : QRect(0, 0, 1366, 768);
    setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 150);
}

bool Ttumsiparisler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view()->viewport() && event->type() == QEvent::Resize)
        m_grid->setAutoWidth(true);
    return QDialog::eventFilter(watched, event);
}

void Ttumsiparisler::excelKaydet()
{
    m_grid->exportWithDialog(this, SystemServices::instance(), DataGrid::ExportRows::AllTable);
}

} // namespace kervo
