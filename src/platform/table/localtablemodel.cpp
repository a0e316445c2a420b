/*
 * Adapts a LocalTable to Qt's item-model protocol. connectTable turns each table signal into the
 * matching begin/end call of QAbstractTableModel, and data reads cells on demand by role. While
 * the table's controls are disabled, both counts read zero, so views see an empty model until the
 * table's reset signal ends the model reset. setTable swaps tables inside one model reset and
 * drops the old table's connections.
 */
#include "platform/table/localtablemodel.h"

namespace kervo {

LocalTableModel::LocalTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

LocalTableModel::LocalTableModel(LocalTable *table, QObject *parent)
    : QAbstractTableModel(parent)
{
    setTable(table);
}

void LocalTableModel::setTable(LocalTable *table)
{
    // Attaching the table already shown returns early, so views are not reset for nothing.
    if (table == m_table)
        return;
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    // A new table starts with no reset pending, so its first aboutToReset opens a model reset of
    // its own.
    m_resetting = false;
    if (m_table)
        connectTable();
    endResetModel();
}

void LocalTableModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    // Display text depends on the locale, so every cell is reported changed, for DisplayRole only.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void LocalTableModel::connectTable()
{
    // Every connection is stored so that setTable can cut them all when another table is attached.
    LocalTable *t = m_table;
    m_connections << connect(t, &LocalTable::aboutToReset, this, [this] {
        // m_resetting lets only the first aboutToReset begin a model reset, so a second one before
        // reset does not open a reset inside a reset.
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    m_connections << connect(t, &LocalTable::reset, this, [this] {
        // A reset without a preceding aboutToReset still gets its begin call, so endResetModel is
        // always paired.
        if (!m_resetting)
            beginResetModel();
        m_resetting = false;
        endResetModel();
    });
    m_connections << connect(
        t, &LocalTable::rowsAboutToBeAppended, this,
        [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    m_connections << connect(t, &LocalTable::rowsAppended, this, [this] { endInsertRows(); });
    m_connections << connect(t, &LocalTable::rowAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    m_connections << connect(t, &LocalTable::rowRemoved, this, [this](int) { endRemoveRows(); });
    m_connections << connect(t, &LocalTable::rowChanged, this, [this](int row) {
        if (columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // The table is going away: views are reset to an empty model, and the stored connections,
    // which end with their sender, are only forgotten.
    m_connections << connect(t, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_table = nullptr;
        m_connections.clear();
        endResetModel();
    });
}

int LocalTableModel::rowCount(const QModelIndex &parent) const
{
    // Zero while controls are disabled, so views never read a table that changes without
    // notifications.
    if (parent.isValid() || !m_table || m_table->controlsDisabled())
        return 0;
    return m_table->rowCount();
}

int LocalTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || m_table->controlsDisabled())
        return 0;
    return m_table->fieldCount();
}

QVariant LocalTableModel::data(const QModelIndex &index, int role) const
{
    // Comparing with rowCount() rather than the table's own count also rejects every index while
    // controls are disabled.
    if (!index.isValid() || !m_table || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_table->displayText(index.row(), index.column(), m_locale);
    case Qt::EditRole:
        return m_table->value(index.row(), index.column());
    case Qt::UserRole:
        return m_table->asBytes(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const FieldType t = m_table->field(index.column()).type;
        // Numbers align right; boolean, date-time, text and blob columns align left.
        if (t == FieldType::Double || t == FieldType::Int32 || t == FieldType::Int64)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant LocalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        return m_table->field(section).name;
    }
    // Vertical headers number rows from one: section 0 shows 1.
    return section + 1;
}

Qt::ItemFlags LocalTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool LocalTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || !m_table || role != Qt::EditRole || !index.isValid())
        return false;
    // The table converts the value to the column's type, and an invalid QVariant empties the cell.
    m_table->setValue(index.row(), index.column(), value);
    return true;
}

} // namespace kervo
