#pragma once

#include <QCollator>
#include <QHash>
#include <QSortFilterProxyModel>

#include <vector>

namespace kervo {

class GridColumnModel;

// Sorting and header filters of a grid over its GridColumnModel. Sorting compares the typed
// values of the table (numbers as numbers, dates as dates, texts by Turkish collation), never the
// formatted text. A header filter keeps the rows whose cell text in that column equals the picked
// value; filters of several columns must all hold.
class GridProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit GridProxyModel(GridColumnModel *columns, QObject *parent = nullptr);

    // Filter on a field: the cell text to keep; a null text keeps the empty cells.
    void setFieldFilter(const QString &field, const QString &value);
    void clearFieldFilter(const QString &field);
    void clearFilters();
    bool hasFieldFilter(const QString &field) const;
    QString fieldFilter(const QString &field) const;
    bool isFiltered() const { return !m_filters.isEmpty(); }
    QStringList filteredFields() const { return m_filters.keys(); }

    // The sort order of two table rows by a view column's typed values.
    bool rowLessThan(int column, int left, int right) const;

    // Whether a table row passes every filter except the one of the given view column (-1: all).
    bool rowPasses(int sourceRow, int exceptColumn = -1) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct Filter
    {
        int column = -1;
        QString value; // null: the empty cells
    };
    void resolveFilters() const;
    void refilter();
    void dropSortKeys()
    {
        m_keyColumn = -1;
        m_ranks.clear();
        m_empty.clear();
        m_numbers.clear();
        m_integers.clear();
    }
    void makeSortKeys(int column) const;
    void makeNumberKeys(int column) const;

    GridColumnModel *m_columns;
    QHash<QString, QString> m_filters; // upper-case field -> value
    mutable QList<Filter> m_resolved;
    mutable int m_resolvedGeneration = -1;
    QCollator m_collator;
    // Collation rank of every table row in the text column last sorted: collating once per row
    // and comparing integers afterwards is far faster than collating two texts per comparison,
    // and the ranks serve every later sort of the column until its data changes.
    mutable std::vector<int> m_ranks;
    // The same for a number column: its values in one flat array (money and other doubles, or
    // integers, dates and flags) and which cells are empty, read once per sort instead of twice
    // per comparison through the table.
    mutable std::vector<quint8> m_empty;
    mutable std::vector<double> m_numbers;
    mutable std::vector<qint64> m_integers;
    mutable int m_keyColumn = -1;
};

} // namespace kervo
