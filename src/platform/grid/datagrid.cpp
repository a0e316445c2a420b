/*
 * Shows a LocalTable as a sortable, filterable grid with a summary footer. Rows flow from
 * LocalTableModel through GridColumnModel, which holds each column's definition and stored width,
 * and GridProxyModel, which sorts and filters, into a GridView with a custom header and delegate.
 * The header is only the display: after each model reset the stored widths and visibility are
 * written back to it. m_applying marks resizes made by the code so that sectionResized does not
 * take them for a user's drag. The chosen width rule is kept in m_widthRule and applied again
 * after loads and row changes. Column floors in m_floors and footer cells in FooterCache are
 * computed lazily and cleared whenever the rows change.
 */
#include "platform/grid/datagrid.h"

#include "platform/grid/columnwidths.h"
#include "platform/grid/gridcolumnchooser.h"
#include "platform/grid/gridcolumnmodel.h"
#include "platform/grid/griddelegate.h"
#include "platform/grid/gridfilterpopup.h"
#include "platform/grid/gridfooter.h"
#include "platform/grid/gridglyphs.h"
#include "platform/grid/gridheaderview.h"
#include "platform/grid/gridproxymodel.h"
#include "platform/grid/gridview.h"
#include "platform/grid/xlsxexport.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/table/localtablemodel.h"

#include <QCollator>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace kervo {

namespace {
// Start values: the row and header heights can be changed later through setters, and the column
// width is also used for columns without a declared width.
constexpr int kDefaultRowHeight = 28;
constexpr int kDefaultHeaderHeight = 30;
constexpr int kDefaultColumnWidth = 100;

// A code, a barcode or an OEM number rather than a description: not longer than the longest
// code, and without blanks or at least half of its other characters digits ("1K0 698 151 A").
bool looksLikeCode(const QString &text, int longest)
{
    if (text.size() > longest)
        return false;
    int blanks = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            ++blanks;
        else if (c.isDigit())
            ++digits;
    }
    // Example: "1K0 698 151 A" has 3 blanks, 10 other characters and 8 digits; 16 >= 10, so it
    // counts as a code. "Fren balatası" has a blank and no digits, so it does not.
    return blanks == 0 || 2 * digits >= text.size() - blanks;
}

// Counts and sums over the rows a grid shows, for the custom footer handlers; a sum is made
// once per recompute however many handlers ask for it.
class FooterValues final : public GridFooterValues
{
public:
    FooterValues(const LocalTable *table, const std::vector<int> *rows, int count,
                 const QLocale &locale)
        : m_table(table)
        , m_rows(rows)
        , m_count(count)
        , m_locale(locale)
    {
    }
    int count() const override { return m_count; }
    // An unknown field or a missing table sums to 0. A known field is summed once, and the result
    // is kept under its field index for the other handlers.
    double sum(const QString &field) const override
    {
        if (!m_table)
            return 0.0;
        const int f = m_table->fieldIndex(field);
        if (f < 0)
            return 0.0;
        auto it = m_sums.constFind(f);
        if (it != m_sums.cend())
            return *it;
        double s = 0.0;
        if (m_rows) {
            for (int r : *m_rows)
                s += m_table->asDouble(r, f);
        } else {
            // Without a row list the grid is unfiltered, so the first m_count table rows are
            // exactly the rows shown.
            for (int r = 0; r < m_count; ++r)
                s += m_table->asDouble(r, f);
        }
        m_sums.insert(f, s);
        return s;
    }
    const QLocale &locale() const override { return m_locale; }

private:
    const LocalTable *m_table;
    const std::vector<int> *m_rows; // null: every table row
    int m_count;
    QLocale m_locale;
    // Mutable so that the const sum can fill the cache it reads from.
    mutable QHash<int, double> m_sums;
};
} // namespace

struct DataGrid::FooterCache
{
    // Starts dirty, so the first paint computes the footer cells.
    bool dirty = true;
    QList<GridFooter::Cell> cells;
};

// The models are built as a chain in member order: the table model, then the column model over it,
// then the proxy over the column model.
DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_tableModel(new LocalTableModel(this))
    , m_columns(new GridColumnModel(m_tableModel, this))
    , m_proxy(new GridProxyModel(m_columns, this))
    , m_footerCache(std::make_unique<FooterCache>())
{
    m_view = new GridView(m_columns, m_proxy, this);
    m_view->setObjectName(QStringLiteral("gridView"));
    m_header = new GridHeaderView(m_view);
    m_header->setObjectName(QStringLiteral("gridHeader"));
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_proxy);
    m_delegate = new GridDelegate(m_view, m_columns, this);
    m_view->setItemDelegate(m_delegate);

    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view's own horizontal bar stays off; m_hbar under the footer stands in for it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed row heights: a large table is laid out without measuring a single row.
    QHeaderView *rows = m_view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(4);
    rows->setDefaultSectionSize(kDefaultRowHeight);
    m_header->setFixedSectionHeight(kDefaultHeaderHeight);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setDefaultSectionSize(kDefaultColumnWidth);
    // Clearable, so a third click on a header removes the sort again. The grid starts unsorted.
    m_header->setSortIndicatorClearable(true);
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    // Both lambdas check the column against the column model's count before reading a column, and
    // answer false for any section past it.
    m_header->setFilterState(
        [this](int column) {
            return column < m_columns->columnCount() && m_columns->column(column).def.filterable;
        },
        [this](int column) {
            return column < m_columns->columnCount() &&
                   m_proxy->hasFieldFilter(m_columns->column(column).def.field);
        });
    m_header->setCaptionAlignment([this](int column) {
        return column < m_columns->columnCount() ? m_columns->columnAlignment(column)
                                                 : Qt::Alignment(Qt::AlignLeft);
    });

    // The footer asks for one cell at a time; computeFooter does nothing while the cache is clean,
    // so only the first cell asked for pays for the computation.
    m_footer = new GridFooter(
        m_header,
        [this](int column) {
            computeFooter();
            return column < m_footerCache->cells.size() ? m_footerCache->cells[column]
                                                        : GridFooter::Cell();
        },
        this);
    m_footer->setFixedRowHeight(kDefaultHeaderHeight);

    // The footer sits between the rows and the horizontal scroll bar, so the view's own bar is
    // replaced by one under the footer that mirrors it.
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setObjectName(QStringLiteral("gridHorizontalScrollBar"));
    m_hbar->hide();
    QScrollBar *inner = m_view->horizontalScrollBar();
    // The two bars follow each other both ways. The loop stops because QScrollBar::setValue emits
    // valueChanged only when the value actually changes.
    connect(inner, &QScrollBar::rangeChanged, this, [this] { syncScrollBar(); });
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    // The footer paints its cells under the header's sections, so it is repainted whenever the
    // rows scroll sideways.
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);
    setFocusProxy(m_view);

    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { columnsReset(); });
    // Rows that were inserted, removed or reordered can shift the focused table row, so it is
    // reported again; rowsChanged drops the floors and schedules a refit.
    const auto dataMoved = [this] {
        invalidateFooter();
        emitFocusedRow();
        rowsChanged();
    };
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, dataMoved);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, dataMoved);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, dataMoved);
    // Changed values leave the focused row where it was, so only the footer and the widths need
    // renewing.
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, [this] {
        invalidateFooter();
        rowsChanged();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emitFocusedRow(); });
    // The signals carry table rows and not view rows, so a sort or a filter does not change which
    // record is meant.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(m_proxy->mapToSource(index).row());
    });
    // Enter on a row does what a double click does.
    connect(m_view, &GridView::rowEntered, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(m_proxy->mapToSource(index).row());
    });
    connect(m_view, &GridView::buttonClicked, this, [this](const QModelIndex &index) {
        emit buttonClicked(m_proxy->mapToSource(index).row(),
                           m_columns->column(index.column()).def.field);
    });
    connect(m_view, &GridView::popupRequested, this,
            [this](const QModelIndex &, const QPoint &globalPos) {
                if (!m_popup)
                    return;
                emit popupAboutToShow(focusedRow());
                m_popup->popup(globalPos);
            });
    connect(m_header, &GridHeaderView::filterButtonClicked, this,
            [this](int column, const QPoint &) {
                showFilterPopup(m_columns->column(column).def.field);
            });
    // Sizes set by the code itself are ignored. With auto width on, a drag records every visible
    // column's current size as the proportions the next stretch keeps; without it, only the
    // dragged column's width is stored.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_applying || logical >= m_columns->columnCount())
            return;
        if (m_autoWidth) {
            // A user's drag sets the proportions the next stretch keeps.
            for (int i = 0; i < m_columns->columnCount(); ++i) {
                if (!m_header->isSectionHidden(i))
                    m_columns->column(i).width = m_header->sectionSize(i);
            }
        } else {
            m_columns->column(logical).width = size;
        }
    });
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rebuilt on each request and deleted when closed. The sort entries appear only when sorting
    // is allowed and the click is over a column.
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int column = m_header->logicalIndexAt(pos);
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("gridHeaderMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (m_sorting && column >= 0) {
            const QString field = m_columns->column(column).def.field;
            menu->addAction(QStringLiteral("Artan Sırala"), this,
                            [this, field] { sortBy(field, Qt::AscendingOrder); });
            menu->addAction(QStringLiteral("Azalan Sırala"), this,
                            [this, field] { sortBy(field, Qt::DescendingOrder); });
            menu->addAction(QStringLiteral("Sıralamayı Kaldır"), this, [this] { clearSort(); })
                ->setEnabled(m_header->sortIndicatorSection() >= 0);
            menu->addSeparator();
        }
        menu->addAction(GridGlyphs::funnelIcon(), QStringLiteral("Süzgeci Temizle"), this,
                        [this] { clearFilter(); })
            ->setEnabled(isFiltered());
        menu->addSeparator();
        menu->addAction(GridGlyphs::columnsIcon(), QStringLiteral("Sütun Seçimi..."), this,
                        [this] { showColumnChooser(); })
            ->setEnabled(!chooserCaptions().isEmpty());
        menu->addAction(GridGlyphs::bestFitIcon(), QStringLiteral("En Uygun Genişlik"), this,
                        [this] { bestFit(); });
        menu->popup(m_header->mapToGlobal(pos));
    });
}

DataGrid::~DataGrid() = default;

// ---------------------------------------------------------------- columns

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // New columns bring their declared widths; a width rule is the screen's to apply again.
    m_widthRule = m_autoWidth ? WidthRule::Stretch : WidthRule::Declared;
    // Replaces the column definitions; the new header sections are set up on the model reset this
    // causes, in columnsReset.
    m_columns->setColumns(columns);
}

void DataGrid::setShowAllFields(bool on)
{
    m_columns->setShowAllFields(on);
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> result;
    for (const auto &c : m_columns->columns())
        result << c.def;
    return result;
}

int DataGrid::columnOf(const QString &field) const
{
    return m_columns->columnOf(field);
}

bool DataGrid::hasColumn(const QString &field) const
{
    return columnOf(field) >= 0;
}

// Fields the grid does not have are ignored. A section shown again at size 0 gets its stored
// width, at least 100.
void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    m_columns->column(c).def.visible = visible;
    m_applying = true;
    m_header->setSectionHidden(c, !visible);
    if (visible && m_header->sectionSize(c) <= 0)
        m_header->resizeSection(c, qMax(m_columns->column(c).width, kDefaultColumnWidth));
    m_applying = false;
    // Re-stretches at once; rowsChanged then drops the floors so the newly shown column gets
    // measured.
    if (m_autoWidth)
        applyAutoWidth();
    if (visible)
        rowsChanged();
    m_footer->update();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int c = columnOf(field);
    return c >= 0 && m_columns->column(c).def.visible;
}

void DataGrid::setColumnOffered(const QString &field, bool offered)
{
    const int c = columnOf(field);
    if (c >= 0)
        m_columns->column(c).def.offered = offered;
}

bool DataGrid::isColumnOffered(const QString &field) const
{
    const int c = columnOf(field);
    return c >= 0 && m_columns->column(c).def.offered;
}

// The width is stored and set on the header while m_applying is set, so the sectionResized handler
// does not store it a second time.
void DataGrid::setColumnWidth(const QString &field, int width)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    m_columns->column(c).width = width;
    m_applying = true;
    m_header->resizeSection(c, width);
    m_applying = false;
}

// A hidden column reports its stored width, because the header holds no size for a hidden section.
int DataGrid::columnWidth(const QString &field) const
{
    const int c = columnOf(field);
    if (c < 0)
        return 0;
    return m_header->isSectionHidden(c) ? m_columns->column(c).width : m_header->sectionSize(c);
}

void DataGrid::setColumnCaption(const QString &field, const QString &caption)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    m_columns->column(c).def.caption = caption;
    m_columns->notifyHeaderChanged(c);
}

QString DataGrid::columnCaption(const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 ? QString() : m_columns->column(c).def.headerText();
}

// Runs in visual order, so fields come out in the order the user has arranged the columns.
QStringList DataGrid::visibleFields() const
{
    QStringList fields;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical))
            fields << m_columns->column(logical).def.field;
    }
    return fields;
}

// New rows can need new widths, so the floor cache is dropped before the column state is written
// back and the width rule is applied again.
void DataGrid::columnsReset()
{
    m_floors.clear();
    applyColumnState();
    m_delegate->clearPictureCache();
    invalidateFooter();
    emitFocusedRow();
    // A load: the widths follow the new rows at once.
    refitWidths();
}

// A stored width below 0 means none has been set yet: the declared width is used when positive,
// otherwise 100.
void DataGrid::applyColumnState()
{
    // A model reset gives the header fresh sections; the grid's own state is put back.
    m_applying = true;
    for (int i = 0; i < m_columns->columnCount(); ++i) {
        GridColumnModel::Column &c = m_columns->column(i);
        if (c.width < 0)
            c.width = c.def.width > 0 ? c.def.width : kDefaultColumnWidth;
        m_header->resizeSection(i, c.width);
        m_header->setSectionHidden(i, !c.def.visible);
    }
    m_applying = false;
    if (m_autoWidth)
        applyAutoWidth();
}

// ---------------------------------------------------------------- table

void DataGrid::setTable(LocalTable *table)
{
    m_tableModel->setTable(table);
    emitFocusedRow();
}

LocalTable *DataGrid::table() const
{
    return m_tableModel->table();
}

// Calls nest: only the outermost begin turns repainting off. When bestFit runs during a load, the
// depth reaches 2, and only the load's own endUpdate repaints.
void DataGrid::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void DataGrid::endUpdate()
{
    // An endUpdate without a matching begin is ignored, so the depth never drops below 0.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        update();
    }
}

// The table is detached during a fill, so the view does not follow every row as it is written. The
// table is remembered so that endLoad(nullptr) can attach it again.
void DataGrid::beginLoad()
{
    if (table())
        m_detached = table();
    setTable(nullptr);
    beginUpdate();
}

void DataGrid::endLoad(LocalTable *table)
{
    // A table passed in replaces the remembered one; nullptr brings back the table that was
    // detached.
    setTable(table ? table : m_detached.data());
    m_detached = nullptr;
    endUpdate();
}

// ---------------------------------------------------------------- behaviour

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_tableModel->setEditable(!readOnly);
    // In an editable grid, a double click starts editing the cell, and rowDoubleClicked is still
    // emitted.
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked |
                                           QAbstractItemView::EditKeyPressed);
}

void DataGrid::setRowHeight(int height)
{
    m_view->verticalHeader()->setDefaultSectionSize(height);
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void DataGrid::setHeaderHeight(int height)
{
    m_header->setFixedSectionHeight(height);
}

int DataGrid::headerHeight() const
{
    return m_header->fixedSectionHeight();
}

void DataGrid::setHeaderVisible(bool visible)
{
    m_header->setVisible(visible);
}

void DataGrid::setAlternatingRowColors(const QColor &even, const QColor &odd)
{
    m_delegate->setAlternatingColors(even, odd);
    m_view->viewport()->update();
}

void DataGrid::setRowColorHandler(std::function<QColor(int)> handler)
{
    m_delegate->setRowColorHandler(std::move(handler));
    m_view->viewport()->update();
}

// Turning sorting off also clears any sort the proxy holds. sortBy can still sort the proxy
// directly, but then no indicator is shown.
void DataGrid::setSortingAllowed(bool allowed)
{
    if (allowed == m_sorting)
        return;
    m_sorting = allowed;
    if (!allowed) {
        m_view->setSortingEnabled(false);
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
        m_header->setSortIndicatorShown(false);
        m_proxy->sort(-1);
    } else {
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
        m_view->setSortingEnabled(true);
    }
}

void DataGrid::setFilterButtonsVisible(bool visible)
{
    m_header->setFilterButtonsVisible(visible);
}

void DataGrid::setIncrementalSearch(bool on)
{
    m_view->setIncrementalSearch(on);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::setFooterHeight(int height)
{
    m_footer->setFixedRowHeight(height);
}

void DataGrid::setPixelScrolling(bool on)
{
    m_view->setVerticalScrollMode(on ? QAbstractItemView::ScrollPerPixel
                                     : QAbstractItemView::ScrollPerItem);
}

void DataGrid::setFocusCellVisible(bool visible)
{
    m_view->setFocusCellVisible(visible);
}

void DataGrid::setLocale(const QLocale &locale)
{
    QWidget::setLocale(locale);
    m_tableModel->setLocale(locale);
    m_columns->setLocale(locale);
    invalidateFooter();
}

void DataGrid::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

// ---------------------------------------------------------------- sorting

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    // With header sorting on, the view sorts and moves the indicator; without it, only the proxy
    // is sorted.
    if (m_sorting)
        m_view->sortByColumn(c, order);
    else
        m_proxy->sort(c, order);
}

void DataGrid::clearSort()
{
    if (m_sorting)
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_proxy->sort(-1);
}

QString DataGrid::sortField() const
{
    const int c = m_proxy->sortColumn();
    return c >= 0 && c < m_columns->columnCount() ? m_columns->column(c).def.field : QString();
}

// ---------------------------------------------------------------- filters

QStringList DataGrid::filterValues(const QString &field) const
{
    const int c = columnOf(field);
    LocalTable *t = table();
    if (c < 0 || !t || m_columns->column(c).source < 0)
        return {};
    QSet<QString> seen;
    std::vector<std::pair<QString, int>> values;
    const int rows = m_columns->rowCount();
    for (int r = 0; r < rows; ++r) {
        if (!m_proxy->rowPasses(r, c))
            continue;
        QString text = m_columns->displayText(r, c);
        // Example: texts "B", "A", "B", "" give "A" and "B"; the empty text is offered through the
        // blanks flag of the popup instead.
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        values.emplace_back(std::move(text), r);
    }
    std::stable_sort(values.begin(), values.end(), [this, c](const auto &a, const auto &b) {
        return m_proxy->rowLessThan(c, a.second, b.second);
    });
    QStringList result;
    result.reserve(qsizetype(values.size()));
    for (auto &v : values)
        result << std::move(v.first);
    return result;
}

void DataGrid::setColumnFilter(const QString &field, const QString &value)
{
    m_proxy->setFieldFilter(field, value);
    m_header->viewport()->update();
    invalidateFooter();
    emitFocusedRow();
}

void DataGrid::clearColumnFilter(const QString &field)
{
    m_proxy->clearFieldFilter(field);
    m_header->viewport()->update();
    invalidateFooter();
    emitFocusedRow();
}

void DataGrid::clearFilter()
{
    m_proxy->clearFilters();
    m_header->viewport()->update();
    invalidateFooter();
    emitFocusedRow();
}

bool DataGrid::isFiltered() const
{
    return m_proxy->isFiltered();
}

bool DataGrid::isColumnFiltered(const QString &field) const
{
    return m_proxy->hasFieldFilter(field);
}

QString DataGrid::columnFilter(const QString &field) const
{
    return m_proxy->fieldFilter(field);
}

QWidget *DataGrid::showFilterPopup(const QString &field)
{
    const int c = columnOf(field);
    if (c < 0)
        return nullptr;
    const QStringList values = filterValues(field);
    bool blanks = false;
    // The scan stops at the first admitted row with an empty display text, which is enough to
    // offer the blanks entry.
    if (table() && m_columns->column(c).source >= 0) {
        const int rows = m_columns->rowCount();
        for (int r = 0; r < rows && !blanks; ++r)
            blanks = m_proxy->rowPasses(r, c) && m_columns->displayText(r, c).isEmpty();
    }
    auto *popup = new GridFilterPopup(values, blanks, m_proxy->hasFieldFilter(field),
                                      m_proxy->fieldFilter(field), this);
    const QString name = m_columns->column(c).def.field;
    connect(popup, &GridFilterPopup::cleared, this, [this, name] { clearColumnFilter(name); });
    connect(popup, &GridFilterPopup::picked, this,
            [this, name](const QString &value) { setColumnFilter(name, value); });
    // A header without a visible filter button anchors the popup to the whole section instead.
    QRect button = m_header->filterButtonRect(c);
    if (!button.isValid())
        button = QRect(m_header->sectionViewportPosition(c), 0, m_header->sectionSize(c),
                       m_header->height());
    QPoint pos = m_header->mapToGlobal(QPoint(button.left(), m_header->height()));
    // Right-aligns the popup to the button, but never further left than the start of the section.
    // Example: a 300-pixel popup under a 100-pixel section starts at the section's left edge.
    pos.rx() = qMax(pos.x() + button.width() - popup->width(),
                    m_header->mapToGlobal(QPoint(m_header->sectionViewportPosition(c), 0)).x());
    popup->move(pos);
    popup->show();
    return popup;
}

// ---------------------------------------------------------------- search

QString DataGrid::searchText() const
{
    return m_view->searchText();
}

void DataGrid::clearSearch()
{
    m_view->clearSearch();
}

// ---------------------------------------------------------------- focus

int DataGrid::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_proxy->mapToSource(current).row() : -1;
}

bool DataGrid::setFocusedRow(int tableRow)
{
    // Fails for a row out of range, for a grid without columns, and for a row the filter hides,
    // whose mapped index is invalid.
    if (tableRow < 0 || tableRow >= m_columns->rowCount() || m_columns->columnCount() == 0)
        return false;
    // Keeps the column the focus is in, or the first column when none has focus.
    const int column = qMax(0, m_view->focusColumn());
    const QModelIndex index = m_proxy->mapFromSource(m_columns->index(tableRow, column));
    if (!index.isValid())
        return false;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    return true;
}

void DataGrid::focusFirstRow()
{
    if (m_proxy->rowCount() == 0)
        return;
    const QModelIndex index = m_proxy->index(0, qMax(0, m_view->focusColumn()));
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

QString DataGrid::focusedField() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_columns->column(current.column()).def.field : QString();
}

QString DataGrid::focusedCaption() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_columns->column(current.column()).def.headerText() : QString();
}

void DataGrid::setFocusedField(const QString &field)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->setCurrentIndex(m_proxy->index(current.row(), c));
}

QVariant DataGrid::focusedValue(const QString &field) const
{
    const int row = focusedRow();
    LocalTable *t = table();
    if (row < 0 || !t)
        return QVariant();
    const int f = t->fieldIndex(field);
    return f < 0 ? QVariant() : t->value(row, f);
}

int DataGrid::shownRowCount() const
{
    return m_proxy->rowCount();
}

int DataGrid::sourceRowOf(int proxyRow) const
{
    return m_proxy->mapToSource(m_proxy->index(proxyRow, 0)).row();
}

int DataGrid::tableRowAt(int shownRow) const
{
    // Returns -1 for a view row out of range and for a grid without columns, where no proxy index
    // can be valid.
    if (shownRow < 0 || shownRow >= m_proxy->rowCount() || m_columns->columnCount() == 0)
        return -1;
    return sourceRowOf(shownRow);
}

std::vector<int> DataGrid::shownTableRows() const
{
    std::vector<int> rows;
    const int n = m_proxy->rowCount();
    rows.reserve(size_t(n));
    // Without columns the proxy has no valid index to map, so the list stays empty even when rows
    // exist.
    if (m_columns->columnCount() == 0)
        return rows;
    for (int r = 0; r < n; ++r)
        rows.push_back(sourceRowOf(r));
    return rows;
}

// Emits focusedRowChanged only on a real change; -1 means no row has focus.
void DataGrid::emitFocusedRow()
{
    const int row = focusedRow();
    if (row == m_lastFocusedRow)
        return;
    m_lastFocusedRow = row;
    emit focusedRowChanged(row);
}

// ---------------------------------------------------------------- footer

void DataGrid::invalidateFooter()
{
    m_footerCache->dirty = true;
    m_footer->update();
}

// Const because it only fills the cache, which sits behind a pointer. Each column's footer kind
// decides its cell: a count of the rows shown, a formatted sum, or the text of a custom handler.
void DataGrid::computeFooter() const
{
    FooterCache &cache = *m_footerCache;
    if (!cache.dirty)
        return;
    cache.dirty = false;
    const int n = m_columns->columnCount();
    cache.cells = QList<GridFooter::Cell>(n);
    LocalTable *t = table();
    const int count = m_proxy->rowCount();
    // Unfiltered, the rows shown are the table's rows; only a filter needs the mapping.
    std::vector<int> filteredRows;
    // Both conditions are needed because shownTableRows is empty without columns and the sums need
    // a table.
    const bool filtered = m_proxy->isFiltered() && t && n > 0;
    if (filtered)
        filteredRows = shownTableRows();
    const FooterValues values(t, filtered ? &filteredRows : nullptr, count, m_columns->locale());
    for (int i = 0; i < n; ++i) {
        const GridColumnModel::Column &c = m_columns->column(i);
        GridFooter::Cell &cell = cache.cells[i];
        cell.alignment = m_columns->columnAlignment(i);
        switch (c.def.footer) {
        case FooterKind::None:
            break;
        case FooterKind::Count:
            cell.hasSummary = true;
            cell.text = QString::number(count);
            break;
        case FooterKind::Sum: {
            cell.hasSummary = true;
            if (count == 0 || !t || c.source < 0)
                break; // an empty grid has no sum to show
            const double sum = values.sum(c.def.field);
            const LocalTable::Field &f = t->field(c.source);
            // The number format is chosen in this order: the column's footer format, the money
            // format for money cells, then the field's display format.
            QString picture = c.def.footerFormat;
            if (picture.isEmpty() && c.def.kind == CellKind::Money)
                picture = kMoneyFormat;
            if (picture.isEmpty())
                picture = f.displayFormat;
            if (!picture.isEmpty())
                cell.text = formatNumber(sum, picture, m_columns->locale());
            else if (f.type == FieldType::Double)
                cell.text = m_columns->locale().toString(sum, 'g', 15);
            else
                cell.text = QString::number(qint64(sum));
            break;
        }
        case FooterKind::Custom:
            cell.hasSummary = true;
            if (c.def.footerText)
                cell.text = c.def.footerText(values);
            break;
        }
    }
}

QString DataGrid::footerText(const QString &field) const
{
    const int c = columnOf(field);
    if (c < 0)
        return QString();
    // Brings the cache up to date first, so the text is current even when the footer has not been
    // painted.
    computeFooter();
    return c < m_footerCache->cells.size() ? m_footerCache->cells[c].text : QString();
}

// ---------------------------------------------------------------- widths

void DataGrid::bestFit()
{
    // With auto width on, the rule stays a stretch, and the fitted widths become the proportions
    // for the stretch.
    m_widthRule = m_autoWidth ? WidthRule::Stretch : WidthRule::BestFit;
    beginUpdate();
    m_applying = true;
    for (int i = 0; i < m_columns->columnCount(); ++i) {
        if (m_header->isSectionHidden(i))
            continue;
        m_view->resizeColumnToContents(i);
        // Fits each visible column to its contents, but never below its floor; the width is stored
        // too, so a later model reset keeps it.
        const int w = qMax(m_header->sectionSize(i), floorOf(i));
        m_header->resizeSection(i, w);
        m_columns->column(i).width = w;
    }
    m_applying = false;
    if (m_autoWidth)
        applyAutoWidth();
    endUpdate();
}

void DataGrid::distributeWidths(int margin)
{
    // The rule and the margin are kept so that refitWidths can spread the widths again after the
    // rows change.
    m_widthRule = WidthRule::Weights;
    m_widthMargin = margin;
    QList<int> columns;
    QList<int> weights;
    QList<int> floors;
    // Goes through the columns in visual order, so weights, floors and column indexes stay aligned
    // with the list of widths that comes back.
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        columns << logical;
        weights << m_columns->column(logical).def.weight;
        floors << floorOf(logical);
    }
    const QList<int> widths =
        kervo::distributeByWeight(width(), margin, weights, m_header->minimumSectionSize(), floors);
    // All weights were 0, or no column is visible: the widths stay as they are.
    if (widths.isEmpty())
        return;
    beginUpdate();
    m_applying = true;
    for (int i = 0; i < columns.size(); ++i) {
        m_columns->column(columns[i]).width = widths[i];
        m_header->resizeSection(columns[i], widths[i]);
    }
    m_applying = false;
    endUpdate();
}

int DataGrid::stockListWidthMargin() const
{
    // The scroll bar's width plus 10; a style with 16-pixel bars gives 26.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 10;
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    m_widthRule = on ? WidthRule::Stretch : WidthRule::Declared;
    if (on)
        applyAutoWidth();
}

// Stretches the visible columns over the viewport in proportion to their stored widths. Only the
// header sizes change, so the stored proportions are the same at the next stretch. Before the
// viewport has a width nothing happens.
void DataGrid::applyAutoWidth()
{
    QList<int> columns;
    QList<int> naturals;
    QList<int> floors;
    for (int i = 0; i < m_columns->columnCount(); ++i) {
        if (m_header->isSectionHidden(i))
            continue;
        columns << i;
        naturals << qMax(1, m_columns->column(i).width);
        floors << floorOf(i);
    }
    const int available = m_view->viewport()->width();
    if (columns.isEmpty() || available <= 0)
        return;
    const QList<int> widths =
        stretchToWidth(available, naturals, floors, m_header->minimumSectionSize());
    m_applying = true;
    for (int k = 0; k < columns.size(); ++k)
        m_header->resizeSection(columns[k], widths[k]);
    m_applying = false;
}

int DataGrid::wholeWidth(const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 ? 0 : floorOf(c);
}

// Floors are measured only when asked for and then cached. When the column count differs from the
// cache's size, every entry is reset to -1, which means not measured yet.
int DataGrid::floorOf(int column) const
{
    if (m_floors.size() != m_columns->columnCount())
        m_floors = QList<int>(m_columns->columnCount(), -1);
    if (m_floors[column] < 0)
        m_floors[column] = measureFloor(column);
    return m_floors[column];
}

// A column's floor is the widest of three needs: its footer summary, its values kept whole
// together with its caption, and the minimum a description keeps. Without a table the floor is 0.
int DataGrid::measureFloor(int column) const
{
    constexpr int kCellPadding = 2 * 6 + 2; // the delegate's padding and the grid line
    constexpr int kStringRows = 5000;       // codes are alike; the first rows tell their width
    constexpr int kLongestCode = 40;
    const LocalTable *t = table();
    if (!t)
        return 0; // nothing to show yet (and no footer worth computing)
    const GridColumnModel::Column &c = m_columns->column(column);
    const GridColumn &def = c.def;
    int need = 0;

    // The footer's summary, in the footer's bold type inside its rounded box.
    computeFooter();
    if (column < m_footerCache->cells.size() && m_footerCache->cells[column].hasSummary &&
        !m_footerCache->cells[column].text.isEmpty()) {
        QFont bold = m_footer->font();
        bold.setWeight(QFont::DemiBold);
        // The footer's demi-bold text plus 18 pixels for the rounded box around it.
        need = QFontMetrics(bold).horizontalAdvance(m_footerCache->cells[column].text) + 18;
    }

    int values = 0;
    // A description keeps a few words' width: when the whole values leave less, the grid
    // scrolls anyway, and a sliver of a column would show nothing.
    constexpr int kDescriptionFloor = 90;
    int description = 0;
    const QFontMetrics fm = m_view->fontMetrics();
    // Icons, check boxes and progress bars have fixed widths. Buttons, pictures and multi-line
    // cells need nothing beyond the footer.
    switch (def.kind) {
    case CellKind::Icon:
        values = def.iconSize.width() + 8;
        break;
    case CellKind::CheckBox:
        values = 24;
        break;
    case CellKind::Progress:
        values = fm.horizontalAdvance(QStringLiteral("%100")) + 4 * 6;
        break;
    case CellKind::Button:
    case CellKind::Picture:
    case CellKind::MultiLine:
        break;
    case CellKind::Money:
    case CellKind::Text: {
        if (c.source < 0 || t->rowCount() == 0)
            break;
        // A column marked to share gets no value width, only the description minimum of 90.
        if (def.fit == ColumnFit::Share) {
            description = kDescriptionFloor;
            break;
        }
        const FieldType type = t->field(c.source).type;
        const int rows = t->rowCount();
        // Null cells are skipped. Only the lowest and the highest values are measured: with
        // -1250.5 and 99, both texts are measured and the wider one wins.
        if (def.kind == CellKind::Money || type == FieldType::Int32 || type == FieldType::Int64 ||
            type == FieldType::Double) {
            // The widest text of a number is that of the largest or of the smallest value.
            int low = -1;
            int high = -1;
            for (int r = 0; r < rows; ++r) {
                if (t->isNull(r, c.source))
                    continue;
                const double v = t->asDouble(r, c.source);
                if (low < 0 || v < t->asDouble(low, c.source))
                    low = r;
                if (high < 0 || v > t->asDouble(high, c.source))
                    high = r;
            }
            for (int r : {low, high}) {
                if (r >= 0)
                    values = qMax(values, fm.horizontalAdvance(m_columns->displayText(r, column)));
            }
        } else if (type == FieldType::DateTime || type == FieldType::Boolean) {
            // Dates and booleans have texts of nearly equal width, so the first 50 rows are
            // enough.
            for (int r = 0; r < qMin(rows, 50); ++r)
                values = qMax(values, fm.horizontalAdvance(m_columns->displayText(r, column)));
        } else if (type == FieldType::String) {
            qsizetype longest = 0;
            for (int r = 0; r < qMin(rows, kStringRows); ++r) {
                const QString text = m_columns->displayText(r, column);
                // Under ByType, the first text that does not look like a code makes the whole
                // column a description, and the scan stops there.
                if (def.fit == ColumnFit::ByType && !looksLikeCode(text, kLongestCode)) {
                    values = -1; // a description: it shares what is left
                    description = kDescriptionFloor;
                    break;
                }
                // Glyphs of a code differ little in width: only a text nearly as long as the
                // longest so far can be wider.
                if (text.size() + 3 < longest)
                    continue;
                longest = qMax(longest, text.size());
                values = qMax(values, fm.horizontalAdvance(text));
            }
            // Turns the -1 a description leaves back into 0, so the padding and caption steps
            // below are skipped.
            values = qMax(values, 0);
        }
        if (values > 0)
            values += kCellPadding;
        break;
    }
    }
    if (values > 0) {
        // A column kept whole shows its caption's longest word whole (the header wraps the
        // rest onto a second line when it is tall enough for two).
        QFont f = m_header->font();
        f.setWeight(QFont::DemiBold);
        const QFontMetrics hm(f);
        const QString caption = def.headerText();
        int captionWidth = 0;
        // When two lines of header text fit, only the longest word of the caption must fit on one
        // line; otherwise the whole caption has to fit.
        if (m_header->fixedSectionHeight() >= 2 * hm.lineSpacing() + 2) {
            for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                captionWidth = qMax(captionWidth, hm.horizontalAdvance(word));
        } else {
            captionWidth = hm.horizontalAdvance(caption);
        }
        values = qMax(values, captionWidth + 2 * 8 + 2);
    }
    return qMax(qMax(need, values), description);
}

// The floors are dropped at once, but the refit waits for a zero-time timer. A fill of 1000
// single-row inserts therefore ends in one refit.
void DataGrid::rowsChanged()
{
    m_floors.clear();
    if (m_refitPending)
        return;
    // Many small changes in a row (a fill row by row) make one new fit.
    m_refitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refitPending = false;
        refitWidths();
    });
}

// Applies the width rule last chosen, so a load or a row change keeps the layout the screen asked
// for.
void DataGrid::refitWidths()
{
    switch (m_widthRule) {
    case WidthRule::Declared:
        enforceFloors();
        break;
    case WidthRule::Weights:
        distributeWidths(m_widthMargin);
        break;
    case WidthRule::BestFit:
        bestFit();
        break;
    case WidthRule::Stretch:
        applyAutoWidth();
        break;
    }
}

void DataGrid::enforceFloors()
{
    m_applying = true;
    for (int i = 0; i < m_columns->columnCount(); ++i) {
        if (m_header->isSectionHidden(i))
            continue;
        // Raises only the header size; the stored width stays, so the column narrows again once
        // its values need less room.
        const int w = qMax(m_columns->column(i).width, floorOf(i));
        if (w != m_header->sectionSize(i))
            m_header->resizeSection(i, w);
    }
    m_applying = false;
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the stretch follows the grid's own size; the other width rules are applied by their
    // callers.
    if (m_autoWidth)
        applyAutoWidth();
}

// ---------------------------------------------------------------- chooser

QStringList DataGrid::chooserCaptions() const
{
    QStringList captions;
    for (const auto &c : m_columns->columns()) {
        if (c.def.offered)
            captions << c.def.headerText();
    }
    return captions;
}

// Lists only the columns that are offered. A toggle goes through setColumnVisible, so widths and
// floors follow. With a null position, the chooser opens under the left end of the header.
QWidget *DataGrid::showColumnChooser(const QPoint &globalPos)
{
    QList<GridColumnChooser::Entry> entries;
    for (int i = 0; i < m_columns->columnCount(); ++i) {
        const auto &c = m_columns->column(i);
        if (c.def.offered)
            entries << GridColumnChooser::Entry{i, c.def.headerText(), c.def.visible};
    }
    auto *chooser = new GridColumnChooser(entries, this);
    connect(chooser, &GridColumnChooser::visibilityChanged, this, [this](int column, bool on) {
        if (column < m_columns->columnCount())
            setColumnVisible(m_columns->column(column).def.field, on);
    });
    chooser->move(globalPos.isNull() ? m_header->mapToGlobal(QPoint(0, m_header->height()))
                                     : globalPos);
    chooser->show();
    return chooser;
}

// ---------------------------------------------------------------- export

bool DataGrid::exportToXlsx(const QString &path, QString *error, ExportRows which) const
{
    QList<XlsxColumn> columns;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        const auto &c = m_columns->column(logical);
        // Buttons and pictures have nothing a spreadsheet cell could hold.
        if (c.def.kind == CellKind::Button || c.def.kind == CellKind::Picture)
            continue;
        columns << XlsxColumn{c.def.headerText(), c.source, c.def.kind,
                              m_header->sectionSize(logical)};
    }
    // Without a table an empty one is written, so the file still gets its header row.
    LocalTable empty;
    const LocalTable *t = table() ? table() : &empty;
    std::vector<int> rows;
    // Shown rows come in view order. Otherwise, for a filtered grid, all table rows are written,
    // ordered as the proxy's current sort would order them.
    if (which == ExportRows::Shown || !m_proxy->isFiltered()) {
        rows = shownTableRows();
    } else {
        rows.resize(size_t(m_columns->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        const int sortColumn = m_proxy->sortColumn();
        if (sortColumn >= 0 && sortColumn < m_columns->columnCount()) {
            const bool descending = m_proxy->sortOrder() == Qt::DescendingOrder;
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                return descending ? m_proxy->rowLessThan(sortColumn, b, a)
                                  : m_proxy->rowLessThan(sortColumn, a, b);
            });
        }
    }
    return writeXlsx(path, *t, columns, rows, error);
}

// Returns the path that was written, or an empty string when the dialog was cancelled or writing
// failed, in which case the error has already been shown.
QString DataGrid::exportWithDialog(QWidget *parent, SystemServices &services, ExportRows rows)
{
    const QString chosen = services.saveFileName(parent, QStringLiteral("Excel Kaydet"), QString(),
                                                 QStringLiteral("Excel (*.xls*)"));
    if (chosen.isEmpty())
        return QString();
    const QString path = xlsxFileName(chosen);
    QString error;
    if (!exportToXlsx(path, &error, rows)) {
        services.playSound(MessageKind::Error);
        services.showMessage(QStringLiteral("Excel dosyası kaydedilemedi.\n%1").arg(error),
                             MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
        return QString();
    }
    return path;
}

// ---------------------------------------------------------------- parts

QTableView *DataGrid::view() const
{
    return m_view;
}

QWidget *DataGrid::footer() const
{
    return m_footer;
}

// Copies range, steps and value from the view's hidden bar, and shows the outer bar only when
// there is something to scroll.
void DataGrid::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// Draws the one-pixel border inside the one-pixel layout margin that the constructor leaves around
// the grid.
void DataGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(GridColors::headerBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kervo
