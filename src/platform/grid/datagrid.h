#pragma once

#include "platform/grid/gridcolumn.h"
#include "platform/table/localtable.h"

#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class QTableView;

namespace kervo {

class GridColumnModel;
class GridDelegate;
class GridFooter;
class GridHeaderView;
class GridProxyModel;
class GridView;
class LocalTableModel;
class SystemServices;

// The grid of every list screen: a table view over a LocalTable with the columns a screen
// declares (caption, weight, start width, shown, offered in the chooser, cell kind, footer).
// It sorts by header click on typed values, filters by header value lists, searches
// incrementally in the focused column, shows a cached footer of counts, sums and custom texts,
// offers a column chooser, best fit and weight-based widths, and exports its shown columns to
// .xlsx. Screens read the record under the cursor with focusedRow(), a table row index that
// holds under any sort and filter. UI thread only.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    // Margin of the weight-based widths for most grids.
    static constexpr int kDefaultWidthMargin = 30;
    // Which rows an export writes.
    enum class ExportRows {
        Shown,    // every row the grid shows (its filter applied), in the grid's order
        AllTable, // every row of the table, in the grid's sort order, filter ignored
    };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- columns
    void setColumns(const QList<GridColumn> &columns);
    // Also show every table field that no column declares (caption: the field name).
    void setShowAllFields(bool on);
    QList<GridColumn> columns() const;
    bool hasColumn(const QString &field) const;
    void setColumnVisible(const QString &field, bool visible);
    bool isColumnVisible(const QString &field) const;
    void setColumnOffered(const QString &field, bool offered);
    bool isColumnOffered(const QString &field) const;
    void setColumnWidth(const QString &field, int width);
    int columnWidth(const QString &field) const;
    void setColumnCaption(const QString &field, const QString &caption);
    QString columnCaption(const QString &field) const;
    // Fields of the shown columns, left to right.
    QStringList visibleFields() const;

    // --- table
    // Shows a table; nullptr detaches (while a background task fills it). Columns, widths,
    // visibility, sort and filters stay.
    void setTable(LocalTable *table);
    LocalTable *table() const;
    // Holds repainting (nested); the last endUpdate repaints once.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }
    // A background load: detach and hold repainting; endLoad attaches the table given, or the
    // one detached by beginLoad when nullptr, and repaints.
    void beginLoad();
    void endLoad(LocalTable *table = nullptr);

    // --- behaviour
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setRowHeight(int height);
    int rowHeight() const;
    void setHeaderHeight(int height);
    int headerHeight() const;
    void setHeaderVisible(bool visible);
    void setAlternatingRowColors(const QColor &even, const QColor &odd);
    // A colour per table row; an invalid colour keeps the alternating colours.
    void setRowColorHandler(std::function<QColor(int tableRow)> handler);
    void setSortingAllowed(bool allowed);
    bool isSortingAllowed() const { return m_sorting; }
    void setFilterButtonsVisible(bool visible);
    void setIncrementalSearch(bool on);
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterHeight(int height);
    // Scroll by pixels instead of whole rows (tall picture rows).
    void setPixelScrolling(bool on);
    void setFocusCellVisible(bool visible);
    // Locale of the texts (numbers, dates) the grid shows; the program's default otherwise.
    void setLocale(const QLocale &locale);
    // Shown on a right click over the rows, after the row under the mouse became focused.
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const { return m_popup; }

    // --- sorting
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();
    QString sortField() const;

    // --- header filters
    // The texts the value list of a column offers: its distinct non-empty cell texts among the
    // rows that pass the other columns' filters, in value order.
    QStringList filterValues(const QString &field) const;
    // Keeps the rows whose text in the column equals value; a null value keeps empty cells.
    void setColumnFilter(const QString &field, const QString &value);
    void clearColumnFilter(const QString &field);
    void clearFilter();
    bool isFiltered() const;
    bool isColumnFiltered(const QString &field) const;
    QString columnFilter(const QString &field) const;
    // Opens the value list of a column as its header button does; returns the popup.
    QWidget *showFilterPopup(const QString &field);

    // --- incremental search
    QString searchText() const;
    void clearSearch();

    // --- the record under the cursor
    // Table row of the focused row as the user sees it, -1 when none.
    int focusedRow() const;
    // Focuses the row that shows a table row; false when the row is filtered out.
    bool setFocusedRow(int tableRow);
    void focusFirstRow();
    QString focusedField() const;
    QString focusedCaption() const;
    void setFocusedField(const QString &field);
    // A typed value of the focused row; invalid when no row is focused.
    QVariant focusedValue(const QString &field) const;
    // Rows the grid shows, and the table row at a shown position.
    int shownRowCount() const;
    int tableRowAt(int shownRow) const;
    std::vector<int> shownTableRows() const;

    // --- footer
    // The footer text under a column, from the cache (recomputed after data or filter changes).
    QString footerText(const QString &field) const;

    // --- widths
    // Every width rule keeps a column at least as wide as its floor (wholeWidth), and the grid
    // scrolls sideways when the floors need more than its width. The rule used last is applied
    // again after every load and change of the rows.
    void bestFit();
    // Widths by weight (the GenislikDagit rule) over what the floors leave: unit = (grid width -
    // margin - floors of the columns kept whole) / sum of the other shown columns' weights,
    // truncated; each of them gets weight x unit, weight 0 the minimum.
    void distributeWidths(int margin = kDefaultWidthMargin);
    // The width a column needs to show its values, its footer and the longest word of its
    // caption whole (see ColumnFit); for a description, whose texts may end in "…", the few
    // words' width it keeps (90 pixels; 0 while the grid has no table).
    int wholeWidth(const QString &field) const;
    // Margin of the stock list: a horizontal scroll bar's height + 10.
    int stockListWidthMargin() const;
    // Stretch the shown columns to the grid's width in proportion to their widths.
    void setAutoWidth(bool on);

    // --- column chooser
    // Captions of the columns the chooser lists, in column order.
    QStringList chooserCaptions() const;
    QWidget *showColumnChooser(const QPoint &globalPos = QPoint());

    // --- export
    // Writes the shown columns with their captions and typed values to an .xlsx file; false and
    // a Turkish reason in error on failure (no file is left behind then).
    bool exportToXlsx(const QString &path, QString *error = nullptr,
                      ExportRows rows = ExportRows::Shown) const;
    // "Excel Kaydet": asks for a file name, writes <name>.xlsx, reports a failure with
    // an error message. Returns the written path, empty when cancelled or failed.
    QString exportWithDialog(QWidget *parent, SystemServices &services,
                             ExportRows rows = ExportRows::Shown);

    // --- parts, for screens and tests that need the view itself
    QTableView *view() const;
    GridHeaderView *header() const { return m_header; }
    LocalTableModel *tableModel() const { return m_tableModel; }
    GridColumnModel *columnModel() const { return m_columns; }
    GridProxyModel *proxyModel() const { return m_proxy; }
    QWidget *footer() const;

signals:
    void rowDoubleClicked(int tableRow);
    void buttonClicked(int tableRow, const QString &field);
    void focusedRowChanged(int tableRow);
    void popupAboutToShow(int tableRow);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct FooterCache;
    void applyColumnState();
    void columnsReset();
    void invalidateFooter();
    void computeFooter() const;
    void emitFocusedRow();
    void applyAutoWidth();
    int columnOf(const QString &field) const;
    int sourceRowOf(int proxyRow) const;
    void syncScrollBar();
    int floorOf(int column) const;
    int measureFloor(int column) const;
    void rowsChanged();
    void refitWidths();
    void enforceFloors();

    enum class WidthRule { Declared, Weights, BestFit, Stretch };

    LocalTableModel *m_tableModel;
    GridColumnModel *m_columns;
    GridProxyModel *m_proxy;
    GridView *m_view;
    GridHeaderView *m_header;
    GridDelegate *m_delegate;
    GridFooter *m_footer;
    QScrollBar *m_hbar;
    QPointer<QMenu> m_popup;
    QPointer<LocalTable> m_detached;
    std::unique_ptr<FooterCache> m_footerCache;
    int m_updateDepth = 0;
    bool m_readOnly = true;
    bool m_sorting = true;
    bool m_applying = false;
    bool m_autoWidth = false;
    int m_lastFocusedRow = -1;
    WidthRule m_widthRule = WidthRule::Declared;
    int m_widthMargin = kDefaultWidthMargin;
    mutable QList<int> m_floors; // per column, -1: not measured since the rows changed
    bool m_refitPending = false;
};

} // namespace kervo
