/*
 * Builds the read-only detail window for one collection or payment document: a grid bound to the
 * window's own TAH table, with a row holding the Excel and Kapat buttons below it. The opener
 * fills TAH, then calls EnIyile to apply the money formats. On each show, showEvent centres the
 * window over its owner's top-level window. Kapat rejects the dialog. Excel saves the table
 * through the grid's export dialog.
 */
#include "account/ayrinti_tahsilat.h"

#include "common/parabicimle.h"
#include "platform/grid/datagrid.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kervo {

namespace {

// The columns carry no captions of their own: each header is the column's name. The date
// columns are wide enough for a whole date in this font.
QList<GridColumn> tahsilatSutunlari()
{
    // One entry per column: its field name, its width in pixels, whether it starts visible, and
    // the value for the column's offered flag.
    struct Tanim
    {
        const char *alan;
        int genislik;
        bool gorunur;
        bool secilebilir;
    };
    // Kur, KurTL and Döviz Tutar are hidden and not offered. EvrakNo, Ref and Saat are hidden but
    // offered.
    const Tanim tanimlar[] = {
        {"Tarih", 96, true, true},     {"Türü", 214, true, true},
        {"Cins", 179, true, true},     {"EvrakNo", 123, false, true},
        {"Vade", 96, true, true},      {"Tutar", 107, true, true},
        {"Kur", 74, false, false},     {"KurTL", 74, false, false},
        {"Açıklama", 354, true, true}, {"Döviz Tutar", 74, false, false},
        {"Ref", 179, false, true},     {"Saat", 39, false, true},
    };
    QList<GridColumn> c;
    for (const Tanim &t : tanimlar) {
        GridColumn s;
        s.field = QString::fromUtf8(t.alan);
        s.width = t.genislik;
        s.visible = t.gorunur;
        s.offered = t.secilebilir;
        c << s;
    }
    return c;
}

} // namespace

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *parent)
    : QDialog(parent)
    , m_TAH(new LocalTable(this))
{
    setObjectName(QStringLiteral("ayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    m_TAH->setObjectName(QStringLiteral("TAH"));

    auto *dikey = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_grid->setColumns(tahsilatSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFooterVisible(true);
    // TAH is created with the window as its parent, so the grid reads it for as long as the window
    // lives.
    m_grid->setTable(m_TAH);
    dikey->addWidget(m_grid, 1);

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
    // The window has no accepting button, so exec can only return Rejected.
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_excel, &QPushButton::clicked, this, &Tayrinti_tahsilat::excelKaydet);
    // Starts at the design size; showEvent moves the window but never resizes it.
    resize(kTasarimBoyutu);
}

Tayrinti_tahsilat::~Tayrinti_tahsilat() = default;

void Tayrinti_tahsilat::EnIyile()
{
    ParaBicimle(*m_TAH);
}

void Tayrinti_tahsilat::excelKaydet()
{
    // AllTable is passed to the grid's export, whose dialog asks the user for the file name.
    m_grid->exportWithDialog(this, SystemServices::instance(), DataGrid::ExportRows::AllTable);
}

void Tayrinti_tahsilat::showEvent(QShowEvent *event)
{
    // Centred over the main window at the design size, whatever the screen's size.
    if (QWidget *sahip = parentWidget()) {
        const QRect s = sahip->window()->frameGeometry();
        // Example: an owner frame centred at (683, 384) and the 1064×529 design size place the
        // top-left corner at (151, 120).
        move(s.center() - QPoint(width() / 2, height() / 2));
    }
    // Without a parent widget, the position is left unchanged.
    QDialog::showEvent(event);
}

} // namespace kervo
