#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

namespace kervo {

class GridColumnModel;
class GridProxyModel;

// The table view inside a DataGrid: incremental search in the focused column, button cells,
// pop-up requests, Enter on a row, and the whole text of a cut cell as its tooltip. Tab and
// Shift+Tab leave the grid for the next and previous control; the arrow keys move in it.
class GridView : public QTableView
{
    Q_OBJECT
public:
    GridView(GridColumnModel *columns, GridProxyModel *proxy, QWidget *parent = nullptr);

    GridColumnModel *columnModel() const { return m_columns; }
    GridProxyModel *proxyModel() const { return m_proxy; }

    void setIncrementalSearch(bool on) { m_searchEnabled = on; }
    bool incrementalSearch() const { return m_searchEnabled; }
    QString searchText() const { return m_search; }
    void clearSearch();

    // Cells the delegate draws differently.
    QModelIndex hoverIndex() const { return m_hover; }
    QModelIndex pressedButton() const { return m_pressed; }
    bool focusCellVisible() const { return m_focusCell; }
    void setFocusCellVisible(bool on) { m_focusCell = on; }

    // Column the search and the "focused column" use: the current one, else the first shown.
    int focusColumn() const;

signals:
    void buttonClicked(const QModelIndex &index);
    // Enter or Return on the current row (not while a cell is edited).
    void rowEntered(const QModelIndex &index);
    void popupRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool isButtonCell(const QModelIndex &index) const;
    bool searchFrom(const QString &text, int startRow);

    GridColumnModel *m_columns;
    GridProxyModel *m_proxy;
    bool m_searchEnabled = true;
    bool m_searching = false;
    bool m_focusCell = true;
    QString m_search;
    QPersistentModelIndex m_hover;
    QPersistentModelIndex m_pressed;
};

// Case folding for search under Turkish rules: i and İ are one letter, ı and I another.
QChar turkishFold(QChar c);
bool startsWithTurkishFolded(const QString &text, const QString &prefix);

} // namespace kervo
