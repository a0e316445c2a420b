#include "platform/grid/gridproxymodel.h"

#include "platform/grid/gridcolumnmodel.h"
#include "platform/table/localtable.h"

namespace kervo {

GridProxyModel::GridProxyModel(GridColumnModel *columns, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_columns(columns)
    , m_collator(QLocale(QLocale::Turkish, QLocale::Turkey))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    // Connected before the source is set, so the keys are fresh when this proxy re-sorts in its
    // own handlers of the same signals.
    connect(columns, &QAbstractItemModel::modelAboutToBeReset, this, [this] { dropSortKeys(); });
    connect(columns, &QAbstractItemModel::rowsInserted, this, [this] { dropSortKeys(); });
    connect(columns, &QAbstractItemModel::rowsRemoved, this, [this] { dropSortKeys(); });
    connect(columns, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (m_keyColumn < 0 || !topLeft.isValid())
                    return;
                const int source = m_columns->column(m_keyColumn).source;
                LocalTable *t = m_columns->table();
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    if (size_t(r) < m_keys.size())
                        m_keys[size_t(r)] = m_collator.sortKey(t ? t->asString(r, source)
                                                                 : QString());
                }
            });
    setSourceModel(columns);
    setSortRole(Qt::EditRole);
    setDynamicSortFilter(true);
}

void GridProxyModel::setFieldFilter(const QString &field, const QString &value)
{
    m_filters.insert(field.toUpper(), value);
    m_resolvedGeneration = -1;
    invalidateRowsFilter();
}

void GridProxyModel::clearFieldFilter(const QString &field)
{
    if (m_filters.remove(field.toUpper()) == 0)
        return;
    m_resolvedGeneration = -1;
    invalidateRowsFilter();
}

void GridProxyModel::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    m_resolvedGeneration = -1;
    invalidateRowsFilter();
}

bool GridProxyModel::hasFieldFilter(const QString &field) const
{
    return m_filters.contains(field.toUpper());
}

QString GridProxyModel::fieldFilter(const QString &field) const
{
    return m_filters.value(field.toUpper());
}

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
        if (f.column == exceptColumn)
            continue;
        if (f.column < 0)
            return false;   // a filter on a field the table lacks keeps nothing
        const QString text = m_columns->displayText(sourceRow, f.column);
        if (f.value.isNull() ? !text.isEmpty() : text != f.value)
            return false;
    }
    return true;
}

bool GridProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    return m_filters.isEmpty() || rowPasses(sourceRow);
}

void GridProxyModel::makeSortKeys(int column) const
{
    m_keys.clear();
    LocalTable *t = m_columns->table();
    const int source = m_columns->column(column).source;
    const int rows = m_columns->rowCount();
    m_keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_keys.push_back(m_collator.sortKey(t ? t->asString(r, source) : QString()));
    m_keyColumn = column;
}

bool GridProxyModel::rowLessThan(int column, int left, int right) const
{
    return lessThan(m_columns->index(left, column), m_columns->index(right, column));
}

bool GridProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    const int source = m_columns->column(column).source;
    LocalTable *t = m_columns->table();
    if (source < 0 || !t)
        return false;
    const int a = left.row();
    const int b = right.row();
    const bool nullA = t->isNull(a, source);
    const bool nullB = t->isNull(b, source);
    if (nullA || nullB)
        return nullA && !nullB;   // empty cells first
    switch (t->field(source).type) {
    case FieldType::Double:
        return t->asDouble(a, source) < t->asDouble(b, source);
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Boolean:
    case FieldType::DateTime:
        return t->asInt(a, source) < t->asInt(b, source);
    case FieldType::String:
        if (m_keyColumn != column || m_keys.size() != size_t(m_columns->rowCount()))
            makeSortKeys(column);
        return m_keys[size_t(a)].compare(m_keys[size_t(b)]) < 0;
    case FieldType::Blob:
        return false;
    }
    return false;
}

} // namespace kervo
