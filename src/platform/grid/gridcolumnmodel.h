#pragma once

#include "platform/grid/gridcolumn.h"

#include <QAbstractTableModel>
#include <QLocale>

namespace kervo {

class LocalTable;
class LocalTableModel;

// The columns a grid declares, over the rows of a LocalTableModel: column i is the i-th declared
// column (and, in all-fields mode, then every field not declared). Rows are the table's rows,
// one to one. DisplayRole is the text a cell stands for (icon cells: the value's name), EditRole
// the typed value, UserRole the raw bytes.
class GridColumnModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        GridColumn def;
        int source = -1;        // field index in the table, -1 when the table lacks the field
        int width = -1;         // current width in pixels, -1 until the grid lays it out
        bool generated = false; // added for a field that was not declared (all-fields mode)
    };

    explicit GridColumnModel(LocalTableModel *source, QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    void setShowAllFields(bool on);
    bool showAllFields() const { return m_allFields; }
    void setLocale(const QLocale &locale);
    const QLocale &locale() const { return m_locale; }

    const QList<Column> &columns() const { return m_columns; }
    Column &column(int i) { return m_columns[i]; }
    const Column &column(int i) const { return m_columns[i]; }
    // View column of a field (case-insensitive), -1 if none.
    int columnOf(const QString &field) const;
    LocalTable *table() const;
    // Increases with every change of the column set; lets dependents drop resolved columns.
    int generation() const { return m_generation; }

    // Alignment of a column's cells: the declared one, else by kind and value type.
    Qt::Alignment columnAlignment(int column) const;
    // Tells views that a column's caption changed.
    void notifyHeaderChanged(int column);

    // The text of a cell without a QVariant round trip (filters, search, footers use it).
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void resolve();
    QModelIndex sourceIndex(int row, int column) const;

    LocalTableModel *m_source;
    QList<GridColumn> m_declared;
    QList<Column> m_columns;
    QLocale m_locale;
    bool m_allFields = false;
    int m_generation = 0;
};

} // namespace kervo
