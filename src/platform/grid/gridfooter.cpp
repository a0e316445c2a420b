/*
 * Paints a summary strip beneath a grid's header and redraws it whenever the header's sections
 * resize, move or change count, or its geometry changes. In visual order, for each shown section,
 * it asks the cellOf callback for the logical column's cell. When that cell has a summary, it
 * draws a rounded box at the section's x with the elided text. The header and this strip must both
 * lie under this widget's parent, because paintEvent converts both positions through
 * parentWidget() to find the horizontal offset between them.
 */
#include "platform/grid/gridfooter.h"

#include "platform/grid/gridglyphs.h"

#include <QHeaderView>
#include <QPainter>

namespace kervo {

GridFooter::GridFooter(QHeaderView *header, std::function<Cell(int)> cellOf, QWidget *parent)
    : QWidget(parent)
    , m_header(header)
    , m_cellOf(std::move(cellOf))
{
    setObjectName(QStringLiteral("gridFooter"));
    // m_height starts at 30, so the strip already has a fixed height before setFixedRowHeight is
    // called.
    setFixedHeight(m_height);
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
}

void GridFooter::setFixedRowHeight(int height)
{
    m_height = height;
    setFixedHeight(height);
}

QSize GridFooter::sizeHint() const
{
    // The width is nominal; only the height follows m_height.
    return QSize(100, m_height);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), GridColors::footerBack);
    p.setPen(GridColors::headerBorder);
    p.drawLine(0, 0, width(), 0);
    // The header sits at the same x as this strip, so its viewport positions are ours.
    const int offset =
        m_header->mapTo(parentWidget(), QPoint(0, 0)).x() - mapTo(parentWidget(), QPoint(0, 0)).x();
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    p.setFont(bold);
    const QFontMetrics fm(bold);
    // Clipping to the header's span keeps boxes of partly scrolled sections from drawing past the
    // header's ends.
    p.setClipRect(QRect(offset, 0, m_header->width(), height()));
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        // sectionViewportPosition already includes horizontal scrolling. Sections scrolled fully
        // off either side fail the test below and are skipped.
        const int x = offset + m_header->sectionViewportPosition(logical);
        const int w = m_header->sectionSize(logical);
        if (x + w < 0 || x > width())
            continue;
        const Cell cell = m_cellOf(logical);
        if (!cell.hasSummary)
            continue;
        // The half-pixel edges let the 1-pixel antialiased border land on whole pixels. A 100-wide
        // section at x 0 gives a box from 2.5 to 97.5.
        const QRectF box(x + 2.5, 3.5, w - 5, height() - 7);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(GridColors::footerBorder);
        p.setBrush(GridColors::footerCell);
        p.drawRoundedRect(box, 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(GridColors::text);
        const QRect textRect = box.toRect().adjusted(5, 0, -5, 0);
        // A cell with no horizontal flag falls back to left. Any vertical flag is replaced by
        // vertical centring.
        const Qt::Alignment h = cell.alignment & Qt::AlignHorizontal_Mask;
        p.drawText(textRect, int((h ? h : Qt::AlignLeft) | Qt::AlignVCenter),
                   fm.elidedText(cell.text, Qt::ElideRight, textRect.width()));
    }
}

} // namespace kervo
