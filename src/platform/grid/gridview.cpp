/*
 * Shows a grid through the proxy and adds incremental search: printable keystrokes build a prefix
 * that is matched against the focus column's display text with Turkish case folding, and the
 * current row moves to the first match. The current row can also move through clicks or arrow
 * keys, and currentChanged drops the search when it does, unless the move came from the search
 * itself (m_searching). Button cells are tracked with persistent indexes for hover and press
 * drawing. A click is emitted only when the left button is released over the cell it was pressed
 * on. The view also shows tooltips for cut-off text, emits pop-up requests, and handles Enter on a
 * row.
 */
#include "platform/grid/gridview.h"

#include "platform/grid/gridcolumnmodel.h"
#include "platform/grid/gridproxymodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace kervo {

QChar turkishFold(QChar c)
{
    if (c.unicode() < 0x80) {
        if (c == QLatin1Char('i'))
            return QChar(0x130); // İ
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return QChar(c.unicode() - 0x20);
        return c;
    }
    if (c.unicode() == 0x131) // ı
        return QLatin1Char('I');
    return c.toUpper();
}

bool startsWithTurkishFolded(const QString &text, const QString &prefix)
{
    if (prefix.size() > text.size())
        return false;
    // Folding one character at a time keeps both strings aligned by position; an empty prefix
    // matches every text.
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (turkishFold(text[i]) != turkishFold(prefix[i]))
            return false;
    }
    return true;
}

GridView::GridView(GridColumnModel *columns, GridProxyModel *proxy, QWidget *parent)
    : QTableView(parent)
    , m_columns(columns)
    , m_proxy(proxy)
{
    // Mouse tracking delivers move events without a pressed button, which the button-cell hover
    // needs.
    setMouseTracking(true);
    setTabKeyNavigation(false);
}

int GridView::focusColumn() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    const QHeaderView *h = horizontalHeader();
    // Walks sections in visual order, so this is the leftmost shown column, or -1 when every
    // column is hidden.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

void GridView::clearSearch()
{
    if (m_search.isEmpty())
        return;
    m_search.clear();
    viewport()->update();
}

bool GridView::searchFrom(const QString &text, int startRow)
{
    const int column = focusColumn();
    if (column < 0)
        return false;
    const int rows = m_proxy->rowCount();
    // Walks proxy rows in their shown order but reads text by source row, because displayText
    // takes column-model rows.
    for (int r = qMax(0, startRow); r < rows; ++r) {
        const QModelIndex proxyIndex = m_proxy->index(r, column);
        const int sourceRow = m_proxy->mapToSource(proxyIndex).row();
        if (!startsWithTurkishFolded(m_columns->displayText(sourceRow, column), text))
            continue;
        // The flag keeps currentChanged from clearing the search because of this move.
        m_searching = true;
        setCurrentIndex(proxyIndex);
        scrollTo(proxyIndex);
        m_searching = false;
        // The text is stored only on a match, so a failed keystroke leaves the previous search as
        // it was.
        m_search = text;
        viewport()->update();
        return true;
    }
    return false;
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (m_searchEnabled) {
        const QString typed = event->text();
        const bool plain =
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Shift is allowed, so capitals extend the search. For example, with "ka" found on row 5,
        // typing "r" searches "kar" from row 5.
        if (plain && !typed.isEmpty() && typed.at(0).isPrint()) {
            // A longer text can only match at or after the row the shorter one found.
            const int start =
                m_search.isEmpty() || !currentIndex().isValid() ? 0 : currentIndex().row();
            searchFrom(m_search + typed, start); // a text that matches nothing is not taken
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Backspace && !m_search.isEmpty()) {
            const QString shorter = m_search.chopped(1);
            // A shorter prefix may match an earlier row, so the search starts again from the top;
            // an emptied search is cleared.
            if (shorter.isEmpty() || !searchFrom(shorter, 0))
                clearSearch();
            event->accept();
            return;
        }
        // Escape reaches the base class, and the dialog, only when no search is active.
        if (event->key() == Qt::Key_Escape && !m_search.isEmpty()) {
            clearSearch();
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState && currentIndex().isValid() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Handled here: passed on, it would press a dialog's default button.
        emit rowEntered(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        // Cells that supply their own tooltip go to the default handling.
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const CellKind kind = m_columns->column(index.column()).def.kind;
            const QString text = index.data(Qt::DisplayRole).toString();
            // Usable width is the cell width less 13 pixels; a 120-pixel cell leaves 107 for the
            // text.
            const int room = visualRect(index).width() - 2 * 6 - 1;
            if ((kind == CellKind::Text || kind == CellKind::Money) && !text.isEmpty() &&
                fontMetrics().horizontalAdvance(text) > room) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
            } else {
                QToolTip::hideText();
            }
            // Consumed in both cases, so a cell without its own tooltip never reaches the default
            // tooltip handling.
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void GridView::keyboardSearch(const QString &)
{
    // Typing is handled by the incremental search above; the view's own jump is not wanted.
}

bool GridView::isButtonCell(const QModelIndex &index) const
{
    return index.isValid() && m_columns->column(index.column()).def.kind == CellKind::Button;
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isButtonCell(index)) {
        // Remembered before the base class handles the press, so the delegate draws the pressed
        // state at once.
        m_pressed = index;
        viewport()->update(visualRect(index));
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Copied first, because m_pressed is cleared before the click is judged.
    const QModelIndex pressed = m_pressed;
    if (pressed.isValid()) {
        m_pressed = QPersistentModelIndex();
        viewport()->update(visualRect(pressed));
    }
    QTableView::mouseReleaseEvent(event);
    // Releasing over another cell cancels the click.
    if (pressed.isValid() && event->button() == Qt::LeftButton &&
        indexAt(event->position().toPoint()) == pressed)
        emit buttonClicked(pressed);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only button cells count as hovered.
    const QModelIndex hover = isButtonCell(index) ? index : QModelIndex();
    // Repaints only when the hovered cell changes: the old rectangle and then the new one.
    if (hover != QModelIndex(m_hover)) {
        if (m_hover.isValid())
            viewport()->update(visualRect(m_hover));
        m_hover = hover;
        if (hover.isValid())
            viewport()->update(visualRect(hover));
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::leaveEvent(QEvent *event)
{
    if (m_hover.isValid()) {
        viewport()->update(visualRect(m_hover));
        // Cleared so no button stays drawn as hovered after the mouse leaves.
        m_hover = QPersistentModelIndex();
    }
    QTableView::leaveEvent(event);
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // The menu acts on the row under the mouse, as the user expects.
    if (index.isValid() && index != currentIndex())
        setCurrentIndex(index);
    // Emitted even over empty space, with an invalid index.
    emit popupRequested(index, event->globalPos());
    event->accept();
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Compares row and column, so any real move by mouse or keyboard drops the search.
    if (!m_searching && !m_search.isEmpty() &&
        (current.row() != previous.row() || current.column() != previous.column()))
        clearSearch();
    QTableView::currentChanged(current, previous);
}

} // namespace kervo
