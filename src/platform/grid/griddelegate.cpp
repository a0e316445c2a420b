/*
 * Paints every grid cell according to its column's kind. The background comes from the row colour
 * handler, then alternating colours, then the base colour, and selection and the focused cell
 * override it. Grid lines are drawn next, then text, an icon, a check box, a progress bar, a
 * button or a cached picture. The delegate reads the proxy mapping, the current, pressed and hover
 * indexes and the search text from GridView, and column definitions and cell text from
 * GridColumnModel. sizeHint gives each kind a preferred width for the width rules.
 */
#include "platform/grid/griddelegate.h"

#include "platform/grid/gridcolumnmodel.h"
#include "platform/grid/gridglyphs.h"
#include "platform/grid/gridproxymodel.h"
#include "platform/grid/gridview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kervo {

namespace {
constexpr int kPadding = 6;

// Shrinks the size to leave at least 2 px on each side, then centres it; for example, a 24x24 icon
// in a 20x20 cell is drawn at 16x16, offset by 2.
QRect centred(const QRect &cell, QSize size)
{
    size = size.boundedTo(cell.size() - QSize(4, 4));
    return QRect(cell.left() + (cell.width() - size.width()) / 2,
                 cell.top() + (cell.height() - size.height()) / 2, size.width(), size.height());
}
} // namespace

GridDelegate::GridDelegate(GridView *view, GridColumnModel *columns, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
    , m_columns(columns)
    , m_pictures(64 * 1024 * 1024)
{
}

void GridDelegate::setAlternatingColors(const QColor &even, const QColor &odd)
{
    m_even = even;
    m_odd = odd;
}

void GridDelegate::clearAlternatingColors()
{
    m_even = QColor();
    m_odd = QColor();
}

void GridDelegate::setRowColorHandler(std::function<QColor(int)> handler)
{
    m_rowColor = std::move(handler);
}

QColor GridDelegate::rowBackground(int visualRow, int tableRow) const
{
    // The handler gets the table row, so its colour follows the data through sorting and
    // filtering; an invalid colour falls back to the stripes.
    if (m_rowColor) {
        const QColor c = m_rowColor(tableRow);
        if (c.isValid())
            return c;
    }
    // Stripes go by visual row, so they stay regular after filtering.
    const QColor alternate = visualRow % 2 == 0 ? m_even : m_odd;
    return alternate.isValid() ? alternate : GridColors::base;
}

void GridDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const int column = index.column();
    const GridColumnModel::Column &c = m_columns->column(column);
    // Cell text and pictures are read by table row, so the proxy index is mapped back first.
    const int tableRow = m_view->proxyModel()->mapToSource(index).row();
    const QRect cell = option.rect;
    const bool current = index == m_view->currentIndex();

    QColor background = rowBackground(index.row(), tableRow);
    if (option.state & QStyle::State_Selected) {
        background = m_view->hasFocus() ? GridColors::selection : GridColors::selectionInactive;
        if (current && m_view->focusCellVisible() && m_view->hasFocus())
            background = GridColors::focusedCell;
    }
    // Saved and restored around the draw helpers because they change pen, brush, font, clip and
    // render hints.
    p->save();
    p->fillRect(cell, background);
    p->setPen(GridColors::gridLine);
    p->drawLine(cell.bottomLeft(), cell.bottomRight());
    // Only the bottom and right lines are drawn; neighbouring cells supply the others, and content
    // is shrunk by one pixel so it does not cover them.
    p->drawLine(cell.topRight(), cell.bottomRight());
    const QRect content = cell.adjusted(0, 0, -1, -1);

    switch (c.def.kind) {
    case CellKind::Icon:
        drawIcon(p, content, index, column);
        break;
    case CellKind::CheckBox:
        drawCheckBox(p, content, index);
        break;
    case CellKind::Progress:
        drawProgress(p, content, index);
        break;
    case CellKind::Button:
        drawButton(p, content, index, column);
        break;
    case CellKind::Picture:
        drawPicture(p, content, index, tableRow, column);
        break;
    case CellKind::MultiLine:
        drawText(p, content, index, m_columns->displayText(tableRow, column), true, current);
        break;
    default:
        drawText(p, content, index, m_columns->displayText(tableRow, column), c.def.wordWrap,
                 current);
        break;
    }
    p->restore();
}

void GridDelegate::drawText(QPainter *p, const QRect &rect, const QModelIndex &index,
                            const QString &text, bool wrap, bool current) const
{
    if (text.isEmpty())
        return;
    // Text keeps 6 px from the sides and 2 px from top and bottom.
    const QRect r = rect.adjusted(kPadding, 2, -kPadding, -2);
    const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    const QFontMetrics fm = m_view->fontMetrics();
    // Clipping keeps wrapped text from spilling into neighbouring cells.
    p->setClipRect(rect);
    p->setPen(GridColors::text);
    if (wrap) {
        p->drawText(r, int(horizontal | Qt::AlignVCenter | Qt::TextWordWrap), text);
        return;
    }
    const QString shown = fm.elidedText(text, Qt::ElideRight, r.width());
    const QString search = current ? m_view->searchText() : QString();
    // Only the current cell is highlighted, over the width of as many leading characters as the
    // search text has; for example, search "ab" over "abc" marks the width of "ab".
    if (!search.isEmpty() && search.size() <= shown.size()) {
        const int full = fm.horizontalAdvance(shown);
        int x = r.left();
        // The highlight starts where the aligned text starts, so right and centred text need their
        // own origin.
        if (horizontal & Qt::AlignRight)
            x = r.right() - full + 1;
        else if (horizontal & Qt::AlignHCenter)
            x = r.left() + (r.width() - full) / 2;
        const int w = fm.horizontalAdvance(shown.left(search.size()));
        const int h = fm.height() + 2;
        p->fillRect(QRect(x - 1, r.top() + (r.height() - h) / 2, w + 2, h), GridColors::searchHit);
    }
    p->drawText(r, int(horizontal | Qt::AlignVCenter), shown);
}

void GridDelegate::drawIcon(QPainter *p, const QRect &rect, const QModelIndex &index,
                            int column) const
{
    const GridColumn &def = m_columns->column(column).def;
    const QVariant v = index.data(Qt::EditRole);
    // An invalid value draws nothing.
    if (!v.isValid())
        return;
    const qint64 value = v.toLongLong();
    // Values without an icon draw nothing.
    if (value < 0 || value >= def.icons.size())
        return;
    const QRect target = centred(rect, def.iconSize);
    def.icons[int(value)].paint(p, target, Qt::AlignCenter);
}

void GridDelegate::drawCheckBox(QPainter *p, const QRect &rect, const QModelIndex &index) const
{
    // Only exactly 1 is checked; 2 or -1 draw an empty box.
    const bool checked = index.data(Qt::EditRole).toLongLong() == 1;
    // Half-pixel insets put the antialiased 1 px border on whole pixels.
    const QRectF box = QRectF(centred(rect, QSize(16, 16))).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setRenderHint(QPainter::Antialiasing);
    if (checked) {
        p->setPen(GridColors::accent);
        p->setBrush(GridColors::accent);
        p->drawRoundedRect(box, 3, 3);
        GridGlyphs::drawCheckMark(p, box, Qt::white);
    } else {
        p->setPen(QColor(0x8a, 0x98, 0xab));
        p->setBrush(Qt::white);
        p->drawRoundedRect(box, 3, 3);
    }
}

void GridDelegate::drawProgress(QPainter *p, const QRect &rect, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    // Clamped to 0..100, invalid counts as 0; for example, 130 draws a full bar in the done
    // colour.
    const int value = v.isValid() ? int(std::clamp<qint64>(v.toLongLong(), 0, 100)) : 0;
    // The bar is at most 18 px high and keeps 4 px above and below.
    const int h = qMin(18, rect.height() - 8);
    const QRectF bar(rect.left() + kPadding, rect.top() + (rect.height() - h) / 2.0,
                     rect.width() - 2 * kPadding, h);
    if (bar.width() < 8 || h < 4)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(GridColors::track);
    p->drawRoundedRect(bar, 4, 4);
    // The filled part is proportional; for example, a 100 px bar at value 40 fills 40 px.
    const QRectF filled(bar.left(), bar.top(), bar.width() * value / 100.0, bar.height());
    const QColor fill = value >= 100 ? GridColors::progressDone : GridColors::accent;
    // Clipping to the rounded track keeps the fill's ends round.
    if (value > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bar, 4, 4);
        p->save();
        p->setClipPath(clip);
        p->fillRect(filled, fill);
        p->restore();
    }
    // The percent sign leads in Turkish (%40); the text is white over the filled part.
    const QString text = QStringLiteral("%") + QString::number(value);
    QFont f = m_view->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    // The label is drawn twice, white clipped to the filled part and dark clipped to the rest, so
    // it stays readable where it crosses the fill edge.
    p->save();
    p->setClipRect(filled);
    p->setPen(Qt::white);
    p->drawText(bar, Qt::AlignCenter, text);
    p->restore();
    p->save();
    p->setClipRect(QRectF(filled.right(), bar.top(), bar.right() - filled.right(), bar.height()));
    p->setPen(GridColors::text);
    p->drawText(bar, Qt::AlignCenter, text);
    p->restore();
}

void GridDelegate::drawButton(QPainter *p, const QRect &rect, const QModelIndex &index,
                              int column) const
{
    const GridColumn &def = m_columns->column(column).def;
    const QFontMetrics fm = m_view->fontMetrics();
    const int glyph = def.buttonIcon.isNull() ? 0 : 18;
    const int textWidth = def.buttonText.isEmpty() ? 0 : fm.horizontalAdvance(def.buttonText);
    // Content width plus 24 px of padding, at least 40. The final width is at least the smaller of
    // 110 and the cell width minus 24, and at most the cell width minus padding; for example, a
    // 200 px cell with 50 px of text gives wanted 74 and width 110.
    const int wanted = qMax(40, glyph + textWidth + (glyph && textWidth ? 6 : 0) + 24);
    const int w = qMin(rect.width() - 2 * kPadding, qMax(wanted, qMin(110, rect.width() - 24)));
    const int h = qMin(30, rect.height() - 8);
    if (w < 12 || h < 8)
        return;
    const QRectF button(rect.left() + (rect.width() - w) / 2.0,
                        rect.top() + (rect.height() - h) / 2.0, w, h);
    // Pressed and hover state come from the view's mouse tracking.
    const bool pressed = index == m_view->pressedButton();
    const bool hover = index == m_view->hoverIndex();
    p->setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(button.topLeft(), button.bottomLeft());
    if (pressed) {
        g.setColorAt(0, GridColors::buttonBottom.darker(106));
        g.setColorAt(1, GridColors::buttonTop.darker(103));
    } else {
        g.setColorAt(0, GridColors::buttonTop);
        g.setColorAt(1, hover ? QColor(0xdf, 0xea, 0xf8) : GridColors::buttonBottom);
    }
    p->setPen(hover || pressed ? GridColors::accent : GridColors::buttonBorder);
    p->setBrush(g);
    p->drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const int contentWidth = glyph + textWidth + (glyph && textWidth ? 6 : 0);
    qreal x = button.left() + (button.width() - contentWidth) / 2.0;
    if (glyph) {
        const QRect iconRect(int(x), int(button.top() + (button.height() - glyph) / 2.0), glyph,
                             glyph);
        def.buttonIcon.paint(p, iconRect, Qt::AlignCenter);
        x += glyph + 6;
    }
    if (textWidth) {
        p->setPen(GridColors::text);
        p->drawText(QRectF(x, button.top(), textWidth + 1, button.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, def.buttonText);
    }
}

void GridDelegate::drawPicture(QPainter *p, const QRect &rect, const QModelIndex &index,
                               int tableRow, int column) const
{
    // The table row fills the high bits and the column the low 20 bits, so a picture stays cached
    // under its table row after sorting.
    const quint64 key = (quint64(quint32(tableRow)) << 20) | quint64(column);
    Picture *picture = m_pictures.object(key);
    if (!picture) {
        const QByteArray bytes = index.data(Qt::UserRole).toByteArray();
        auto *made = new Picture;
        // Cells with no bytes are cached too, as a null image of cost 1, so they are not looked up
        // again on every paint.
        if (!bytes.isEmpty())
            made->image = QImage::fromData(bytes);
        const qsizetype cost = qMax<qsizetype>(1, made->image.sizeInBytes());
        // QCache deletes an object whose cost exceeds its limit and returns false; the picture is
        // then not drawn.
        if (!m_pictures.insert(key, made, cost))
            return;
        picture = m_pictures.object(key);
        if (!picture)
            return;
    }
    if (picture->image.isNull())
        return;
    const QSize target =
        picture->image.size().scaled(rect.size() - QSize(4, 4), Qt::KeepAspectRatio);
    // The scaled pixmap is kept and made again only when the target size changes, for example
    // after a column resize.
    if (picture->scaled.size() != target) {
        picture->scaled = QPixmap::fromImage(
            picture->image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    p->drawPixmap(centred(rect, target).topLeft(), picture->scaled);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumnModel::Column &c = m_columns->column(index.column());
    // Uses the row height when the option has one, else 24.
    const int h = option.rect.height() > 0 ? option.rect.height() : 24;
    switch (c.def.kind) {
    case CellKind::Icon:
        return QSize(c.def.iconSize.width() + 2 * kPadding, h);
    case CellKind::CheckBox:
        return QSize(16 + 2 * kPadding, h);
    case CellKind::Progress:
        return QSize(100, h);
    case CellKind::Button: {
        const int text = c.def.buttonText.isEmpty()
                             ? 0
                             : m_view->fontMetrics().horizontalAdvance(c.def.buttonText) + 6;
        // An 18 px glyph, the text with its 6 px gap, 24 px of button padding and the cell
        // padding, at least 52.
        return QSize(qMax(52, 18 + text + 24 + 2 * kPadding), h);
    }
    case CellKind::Picture:
        return QSize(120, h);
    default:
        break;
    }
    // Text columns measure their display text for this table row.
    const int tableRow = m_view->proxyModel()->mapToSource(index).row();
    const QString text = m_columns->displayText(tableRow, index.column());
    int w = m_view->fontMetrics().horizontalAdvance(text) + 2 * kPadding + 2;
    // Wrapped columns ask for at most 300 px, since their text can use more lines instead.
    if (c.def.kind == CellKind::MultiLine || c.def.wordWrap)
        w = qMin(w, 300);
    return QSize(w, h);
}

} // namespace kervo
