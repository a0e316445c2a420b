/*
 * Paints a horizontal header whose sections carry a gradient background, a bold caption that may
 * wrap onto two lines, an optional sort arrow and an optional funnel button that opens a filter
 * list. The grid supplies, through callbacks, which columns are filterable, which are filtered and
 * how each caption aligns. With no callback, every column counts as filterable and none as
 * filtered, and captions align left. Mouse moves track the hovered section and button for
 * painting. A left press on a button emits filterButtonClicked with a global point under the
 * button, then swallows the matching release so the press does not sort the column.
 */
#include "platform/grid/gridheaderview.h"

#include "platform/grid/gridglyphs.h"

#include <QMouseEvent>
#include <QPainter>

namespace kervo {

namespace {
// The funnel button is an 18-pixel square, and captions keep 8 pixels from each section edge.
constexpr int kButtonSize = 18;
constexpr int kPadding = 8;
} // namespace

GridHeaderView::GridHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setMouseTracking(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(24);
    // The built-in indicator starts off. paintSection draws its own arrow only once a caller turns
    // the indicator on.
    setSortIndicatorShown(false);
}

void GridHeaderView::setFixedSectionHeight(int height)
{
    m_height = height;
    setFixedHeight(height);
    // updateGeometry lets layouts pick up the new height that sizeHint now reports.
    updateGeometry();
}

void GridHeaderView::setFilterButtonsVisible(bool on)
{
    m_filterButtons = on;
    viewport()->update();
}

void GridHeaderView::setFilterState(std::function<bool(int)> filterable,
                                    std::function<bool(int)> filtered)
{
    // Only the callbacks are stored; nothing is repainted here, so a change shows at the next
    // paint.
    m_filterable = std::move(filterable);
    m_filtered = std::move(filtered);
}

void GridHeaderView::setCaptionAlignment(std::function<Qt::Alignment(int)> alignment)
{
    m_alignment = std::move(alignment);
}

QSize GridHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(m_height);
    return s;
}

bool GridHeaderView::hasFilterButton(int logicalIndex) const
{
    // When there is no filterable callback, every column gets a button as soon as buttons are
    // turned on.
    return m_filterButtons && (!m_filterable || m_filterable(logicalIndex));
}

QRect GridHeaderView::filterButtonRect(int logicalIndex) const
{
    if (!hasFilterButton(logicalIndex) || isSectionHidden(logicalIndex))
        return QRect();
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    // Sections narrower than 26 pixels get no button. Otherwise the button sits 4 pixels in from
    // the right edge and is centred vertically: a section at x 100, 120 wide, in a header 30 high,
    // puts the button at (198, 6).
    if (w < kButtonSize + 8)
        return QRect();
    return QRect(x + w - kButtonSize - 4, (height() - kButtonSize) / 2, kButtonSize, kButtonSize);
}

int GridHeaderView::filterButtonAt(const QPoint &pos) const
{
    // A point counts only if it lies inside the button of the section under it; -1 means no
    // button.
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return -1;
    return filterButtonRect(logical).contains(pos) ? logical : -1;
}

void GridHeaderView::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    p->save();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, GridColors::headerTop);
    gradient.setColorAt(1, GridColors::headerBottom);
    p->fillRect(rect, gradient);
    p->setPen(GridColors::headerBorder);
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    p->setPen(GridColors::headerSeparator);
    // The separator on the right edge stops one pixel short, so it does not cross the bottom
    // border.
    p->drawLine(rect.topRight(), rect.bottomRight() - QPoint(0, 1));

    const QString caption =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    // sorted holds only when the indicator is shown and set on this section. filtered is false
    // when there is no callback.
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    const bool filtered = m_filtered && m_filtered(logicalIndex);

    QRect textRect = rect.adjusted(kPadding, 0, -kPadding, -1);
    const QRect button = filterButtonRect(logicalIndex);
    // In a narrow column the caption comes first: the button shows while the mouse is over the
    // section or while the column is filtered.
    const bool roomForButton =
        fm.horizontalAdvance(caption) + 2 * kPadding + kButtonSize + 4 + (sorted ? 12 : 0) <=
        rect.width();
    // The room check adds the caption, both paddings, the button with its 4-pixel gap and 12 for
    // an arrow: an unsorted 60-pixel caption needs 98. Without that room, the button shows only
    // while the column is filtered or its section is hovered, and the caption then shrinks and
    // elides.
    if (button.isValid() && (roomForButton || filtered || m_hoverSection == logicalIndex)) {
        // Sections paint in viewport coordinates, the same as the button's.
        const QRect b = button;
        // A rounded backing appears behind the funnel while it is hovered or while the column is
        // filtered, with a different tint for each case.
        if (m_hoverButton == logicalIndex || filtered) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(filtered ? QColor(0xd6, 0xe6, 0xfb) : QColor(0xdd, 0xe4, 0xee));
            p->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        const QColor color = filtered                        ? GridColors::accent
                             : m_hoverButton == logicalIndex ? GridColors::text
                                                             : QColor(0x8a, 0x98, 0xab);
        // A filtered column's funnel is filled in the accent colour; other funnels are outlines,
        // darker while hovered.
        GridGlyphs::drawFunnel(p, QRectF(b).adjusted(4.5, 5, -4.5, -4), color, filtered);
        // The caption area ends 4 pixels before the button.
        textRect.setRight(b.left() - 4);
    }

    if (sorted) {
        // The 8 by 5 arrow sits at the right end of the caption area, whatever the alignment, and
        // the text area then loses 12 pixels so the caption does not run under it.
        const QRectF arrow(textRect.right() - 8, rect.center().y() - 3, 8, 5);
        GridGlyphs::drawSortArrow(p, arrow, GridColors::accent,
                                  sortIndicatorOrder() == Qt::AscendingOrder);
        textRect.setRight(textRect.right() - 12);
    }

    p->setFont(f);
    p->setPen(GridColors::text);
    Qt::Alignment align =
        m_alignment ? m_alignment(logicalIndex) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only the horizontal part of the supplied alignment is kept; a single-line caption is always
    // centred vertically.
    align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    // A caption too long for one line takes two when the header is tall enough, broken between
    // words; only what still does not fit ends in "…".
    if (fm.horizontalAdvance(caption) > textRect.width() && caption.contains(QLatin1Char(' ')) &&
        rect.height() >= 2 * fm.lineSpacing() + 2) {
        // The search starts at the first space and moves the cut to each later space whose left
        // part still fits. If even the first word is too wide, the cut stays at the first space
        // and that word is elided.
        const qsizetype cut = [&] {
            // The longest first line that fits, at least the first word.
            qsizetype at = caption.indexOf(QLatin1Char(' '));
            for (qsizetype next = at; next > 0;
                 next = caption.indexOf(QLatin1Char(' '), next + 1)) {
                if (fm.horizontalAdvance(caption.left(next)) > textRect.width())
                    break;
                at = next;
            }
            return at;
        }();
        const QString first = fm.elidedText(caption.left(cut), Qt::ElideRight, textRect.width());
        // The second line starts after the space at the cut and is elided if it is still too long.
        // For example, "Net Sales Amount" in a width that fits only "Net Sales" splits into "Net
        // Sales" and "Amount".
        const QString second =
            fm.elidedText(caption.mid(cut + 1), Qt::ElideRight, textRect.width());
        const int lineHeight = fm.lineSpacing();
        // The two lines are centred as one block within the section's height.
        const int top = rect.top() + (rect.height() - 2 * lineHeight) / 2;
        const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
        p->drawText(QRect(textRect.left(), top, textRect.width(), lineHeight), int(h), first);
        p->drawText(QRect(textRect.left(), top + lineHeight, textRect.width(), lineHeight), int(h),
                    second);
    } else {
        const QString elided = fm.elidedText(caption, Qt::ElideRight, textRect.width());
        p->drawText(textRect, int(align), elided);
    }
    p->restore();
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    const QString caption =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // The best-fit width is the caption plus both paddings plus 2, then 22 more for a button and
    // 12 for an arrow, following the room paintSection reserves.
    int w = QFontMetrics(f).horizontalAdvance(caption) + 2 * kPadding + 2;
    if (hasFilterButton(logicalIndex))
        w += kButtonSize + 4;
    if (isSortIndicatorShown())
        w += 12;
    return QSize(w, m_height);
}

void GridHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int logical =
        event->button() == Qt::LeftButton ? filterButtonAt(event->position().toPoint()) : -1;
    if (logical >= 0) {
        // The press opens the value list; it must not also sort or start a drag.
        m_swallowRelease = true;
        const QRect b = filterButtonRect(logical);
        // The popup is anchored 2 pixels below the button's bottom-left corner, in global
        // coordinates.
        emit filterButtonClicked(logical, mapToGlobal(b.bottomLeft() + QPoint(0, 2)));
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the release that follows a button press is consumed; every other release goes to
    // QHeaderView for sorting and section moves.
    if (m_swallowRelease) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = filterButtonAt(event->position().toPoint());
    const int section = logicalIndexAt(event->position().toPoint());
    // A repaint happens only when the hovered button or section changes, not on every move.
    if (hover != m_hoverButton || section != m_hoverSection) {
        m_hoverButton = hover;
        m_hoverSection = section;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeaderView::leaveEvent(QEvent *event)
{
    // Leaving the header clears both hover states, so no button stays highlighted or revealed.
    if (m_hoverButton >= 0 || m_hoverSection >= 0) {
        m_hoverButton = -1;
        m_hoverSection = -1;
        viewport()->update();
    }
    QHeaderView::leaveEvent(event);
}

void GridHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    // The strip right of the last section looks like the header, not like an empty box.
    const int end = length() - offset();
    // end is where the last section stops in viewport coordinates. If it reaches the right edge,
    // there is no strip to fill. Scrolling can make it negative, hence the clamp to 0 below.
    if (end >= viewport()->width())
        return;
    QPainter p(viewport());
    const QRect rest(qMax(0, end), 0, viewport()->width() - qMax(0, end), viewport()->height());
    QLinearGradient gradient(rest.topLeft(), rest.bottomLeft());
    gradient.setColorAt(0, GridColors::headerTop);
    gradient.setColorAt(1, GridColors::headerBottom);
    p.fillRect(rest, gradient);
    p.setPen(GridColors::headerBorder);
    p.drawLine(rest.bottomLeft(), rest.bottomRight());
}

} // namespace kervo
