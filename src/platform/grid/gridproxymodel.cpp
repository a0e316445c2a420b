/*
 * Sorts and filters the rows of a GridColumnModel for a grid, comparing typed table values rather
 * than formatted text. Header filters are kept by upper-cased field name and mapped to view
 * columns lazily, with the mapping cached until the column model's generation changes. Sorting
 * builds per-column key arrays once: collation ranks for text columns, flat number arrays for
 * numeric ones. Every comparison after that reads those arrays. Any reset, insert, removal or data
 * change in the column model drops the keys, so the next lessThan rebuilds them.
 */
#include "platform/grid/gridproxymodel.h"

#include "platform/grid/gridcolumnmodel.h"
#include "platform/table/localtable.h"

#include <algorithm>
#include <numeric>

namespace kervo {

GridProxyModel::GridProxyModel(GridColumnModel *columns, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_columns(columns)
    , m_collator(QLocale(QLocale::Turkish, QLocale::Turkey))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode compares digit runs as numbers, so "a2" sorts before "a10".
    m_collator.setNumericMode(true);
    // Connected before the source is set, so the keys are fresh when this proxy re-sorts in its
    // own handlers of the same signals.
    connect(columns, &QAbstractItemModel::modelAboutToBeReset, this, [this] { dropSortKeys(); });
    // Any row or data change can leave the cached keys out of step with the table, so they are
    // dropped before the proxy re-sorts.
    connect(columns, &QAbstractItemModel::rowsInserted, this, [this] { dropSortKeys(); });
    connect(columns, &QAbstractItemModel::rowsRemoved, this, [this] { dropSortKeys(); });
    connect(columns, &QAbstractItemModel::dataChanged, this, [this] { dropSortKeys(); });
    setSourceModel(columns);
    setSortRole(Qt::EditRole);
    // With dynamic sorting, the proxy re-sorts and refilters by itself when the source changes,
    // which is when the keys above get rebuilt.
    setDynamicSortFilter(true);
}

void GridProxyModel::refilter()
{
    // A filter over a large table drops thousands of scattered rows; one layout change costs
    // the views one pass, where row-by-row removals cost them a pass per removed range.
    invalidate();
}

void GridProxyModel::setFieldFilter(const QString &field, const QString &value)
{
    // Keys are upper-cased, so field names match regardless of case; setting a field again
    // replaces its earlier value.
    m_filters.insert(field.toUpper(), value);
    // Resetting the stamp makes the next resolveFilters map every field to its column again, since
    // m_filters changed while the model's generation did not.
    m_resolvedGeneration = -1;
    refilter();
}

void GridProxyModel::clearFieldFilter(const QString &field)
{
    // Nothing was removed, so there is no need to refilter the views.
    if (m_filters.remove(field.toUpper()) == 0)
        return;
    m_resolvedGeneration = -1;
    refilter();
}

void GridProxyModel::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    m_resolvedGeneration = -1;
    refilter();
}

bool GridProxyModel::hasFieldFilter(const QString &field) const
{
    return m_filters.contains(field.toUpper());
}

QString GridProxyModel::fieldFilter(const QString &field) const
{
    return m_filters.value(field.toUpper());
}

// Maps each filtered field name to its current view column. The work is redone only when the
// column model reports a new generation or a setter has reset the stamp.
void GridProxyModel::resolveFilters() const
{
    if (m_resolvedGeneration == m_columns->generation())
        return;
    m_resolved.clear();
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        m_resolved << Filter{m_columns->columnOf(it.key()), it.value()};
    m_resolvedGeneration = m_columns->generation();
}

bool GridProxyModel::rowPasses(int sourceRow, int exceptColumn) const
{
    resolveFilters();
    for (const Filter &f : std::as_const(m_resolved)) {
        // Skipping the excepted column's own filter yields the rows the other filters leave.
        if (f.column == exceptColumn)
            continue;
        if (f.column < 0)
            return false; // a filter on a field the table lacks keeps nothing
        const QString text = m_columns->displayText(sourceRow, f.column);
        // A null value keeps only empty cells; any other value needs an exact text match.
        if (f.value.isNull() ? !text.isEmpty() : text != f.value)
            return false;
    }
    return true;
}

bool GridProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The grid is flat, so child rows are never shown.
    if (sourceParent.isValid())
        return false;
    // With no filters, the filter list is not resolved at all.
    return m_filters.isEmpty() || rowPasses(sourceRow);
}

// Collates each row once, then turns the keys into integer ranks that lessThan compares.
void GridProxyModel::makeSortKeys(int column) const
{
    LocalTable *t = m_columns->table();
    const int source = m_columns->column(column).source;
    const int rows = m_columns->rowCount();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(m_collator.sortKey(t ? t->asString(r, source) : QString()));
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // Equal keys share the rank of the first row in their run. For example, texts b, a, b, c in
    // rows 0 to 3 give the order 1, 0, 2, 3 and the ranks 1, 0, 1, 3.
    m_ranks.assign(size_t(rows), 0);
    for (size_t i = 1; i < order.size(); ++i) {
        const bool same = keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) == 0;
        m_ranks[size_t(order[i])] = same ? m_ranks[size_t(order[i - 1])] : int(i);
    }
    m_keyColumn = column;
}

void GridProxyModel::makeNumberKeys(int column) const
{
    LocalTable *t = m_columns->table();
    const int source = m_columns->column(column).source;
    const size_t rows = size_t(m_columns->rowCount());
    const bool real = t->field(source).type == FieldType::Double;
    // Clearing the ranks leaves them tied to no column, so a later text sort rebuilds them.
    m_ranks.clear();
    m_empty.assign(rows, 0);
    // Only one value array is filled; lessThan uses whether m_numbers is empty to tell which kind
    // the cache holds.
    m_numbers.assign(real ? rows : 0, 0.0);
    m_integers.assign(real ? 0 : rows, 0);
    for (size_t r = 0; r < rows; ++r) {
        if (t->isNull(int(r), source))
            m_empty[r] = 1;
        else if (real)
            m_numbers[r] = t->asDouble(int(r), source);
        else
            m_integers[r] = t->asInt(int(r), source);
    }
    m_keyColumn = column;
}

// Takes rows of the column model itself, so the result matches the proxy's order for the same
// source rows.
bool GridProxyModel::rowLessThan(int column, int left, int right) const
{
    return lessThan(m_columns->index(left, column), m_columns->index(right, column));
}

bool GridProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    const int source = m_columns->column(column).source;
    LocalTable *t = m_columns->table();
    // With no table or no backing field, every pair compares equal.
    if (source < 0 || !t)
        return false;
    const size_t a = size_t(left.row());
    const size_t b = size_t(right.row());
    const FieldType type = t->field(source).type;
    switch (type) {
    case FieldType::Double:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Boolean:
    case FieldType::DateTime:
        // Rebuilds when the cache belongs to another column, the row count changed, or the cached
        // array kind does not match this field's type.
        if (m_keyColumn != column || m_empty.size() != size_t(m_columns->rowCount()) ||
            m_numbers.empty() == (type == FieldType::Double))
            makeNumberKeys(column);
        // Empty cells sort before any value in ascending order; two empty cells compare equal.
        if (m_empty[a] || m_empty[b])
            return m_empty[a] && !m_empty[b]; // empty cells first
        return type == FieldType::Double ? m_numbers[a] < m_numbers[b]
                                         : m_integers[a] < m_integers[b];
    default:
        break;
    }
    // Non-numeric types read nullness straight from the table on each comparison.
    const bool nullA = t->isNull(int(a), source);
    const bool nullB = t->isNull(int(b), source);
    if (nullA || nullB)
        return nullA && !nullB; // empty cells first
    switch (type) {
    case FieldType::String:
        if (m_keyColumn != column || m_ranks.size() != size_t(m_columns->rowCount()))
            makeSortKeys(column);
        return m_ranks[a] < m_ranks[b];
    // Blobs and other unsortable types compare equal.
    default:
        return false;
    }
}

} // namespace kervo
