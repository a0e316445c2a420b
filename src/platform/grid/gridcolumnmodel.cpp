/*
 * Lays the grid's declared columns over the rows of a LocalTableModel. resolve() maps each
 * declared column to the table's field index, or -1, and in all-fields mode appends a generated
 * column for each undeclared field, keeping earlier widths and visibility across reloads. Source
 * resets and layout changes rebuild that mapping inside a model reset. Row insertions and removals
 * pass through with the same row numbers, and data changes widen to whole rows. displayText
 * formats cells by column kind, while EditRole, UserRole and edits go straight to the source
 * field.
 */
#include "platform/grid/gridcolumnmodel.h"

#include "platform/table/localtable.h"
#include "platform/table/localtablemodel.h"

#include <QHash>

namespace kervo {

QString GridFooterValues::number(double value, const QString &picture) const
{
    // Formats with whatever locale the concrete values object reports.
    return formatNumber(value, picture, locale());
}

GridColumnModel::GridColumnModel(LocalTableModel *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // The mapping is rebuilt before endResetModel so views that query during the reset already
        // see the new field indexes.
        resolve();
        endResetModel();
    });
    // The table model reports no layout changes of its own; should one come, start over.
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        resolve();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // Rows map one to one, so the same numbers are forwarded; the table is flat, so
                // the source parent is ignored.
                beginInsertRows(QModelIndex(), first, last);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                beginRemoveRows(QModelIndex(), first, last);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // With no columns, index(row, -1) would be invalid, so nothing is reported.
                if (m_columns.isEmpty() || !topLeft.isValid())
                    return;
                // Declared order differs from the table's, so a changed range of table columns
                // is reported for the whole rows.
                emit dataChanged(index(topLeft.row(), 0),
                                 index(bottomRight.row(), int(m_columns.size()) - 1));
            });
    // Nothing is declared yet and all-fields mode is off, so this leaves no columns and only
    // advances the generation.
    resolve();
}

void GridColumnModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_declared = columns;
    // Cleared so resolve builds every column from the new declarations instead of reusing the old
    // column at the same position.
    m_columns.clear();
    resolve();
    endResetModel();
}

void GridColumnModel::setShowAllFields(bool on)
{
    // Skips an unneeded model reset when the mode does not change.
    if (on == m_allFields)
        return;
    beginResetModel();
    m_allFields = on;
    resolve();
    endResetModel();
}

void GridColumnModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    // Only the text changes: Money and default cells format with m_locale. The guard avoids
    // building an index from -1.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

LocalTable *GridColumnModel::table() const
{
    return m_source->table();
}

void GridColumnModel::resolve()
{
    ++m_generation;
    // Screens change visibility and widths between loads; a new table keeps them.
    QList<Column> previous = std::move(m_columns);
    QHash<QString, Column> previousGenerated;
    // Generated columns are keyed by upper-cased field name, so a field that returns in a new
    // table, in any case, gets back its earlier width and visibility.
    for (const Column &c : previous) {
        if (c.generated)
            previousGenerated.insert(c.def.field.toUpper(), c);
    }
    m_columns.clear();
    m_columns.reserve(m_declared.size());
    // A source with no columns is treated as having no table: every column gets source -1 and no
    // generated columns are added.
    LocalTable *t = m_source->columnCount() > 0 ? m_source->table() : nullptr;
    for (int i = 0; i < m_declared.size(); ++i) {
        Column c;
        // A declared column keeps its earlier state by position, but only when the column at that
        // position was declared too.
        if (i < previous.size() && !previous[i].generated)
            c = previous[i];
        else
            c.def = m_declared[i];
        // Looked up again on every resolve because a new table may order its fields differently;
        // for example, "PRICE" at field 3 gives source 3, and a missing field gives -1.
        c.source = t ? t->fieldIndex(c.def.field) : -1;
        m_columns << c;
    }
    if (m_allFields && t) {
        for (int f = 0; f < t->fieldCount(); ++f) {
            const QString name = t->field(f).name;
            // The scan also covers the generated columns added so far, so a field already shown,
            // in any case, is not added twice.
            if (columnOf(name) >= 0)
                continue;
            // value() returns a default Column, whose generated flag is false, when the field was
            // not seen before; that case builds a fresh column.
            Column c = previousGenerated.value(name.toUpper());
            if (!c.generated) {
                c.def.field = name;
                c.generated = true;
            }
            // Reset even for a reused column, since the field's position may have changed.
            c.source = f;
            m_columns << c;
        }
    }
}

int GridColumnModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Linear scan; the first match wins.
        if (m_columns[i].def.field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Qt::Alignment GridColumnModel::columnAlignment(int column) const
{
    const Column &c = m_columns[column];
    if (c.def.alignment) {
        Qt::Alignment a = c.def.alignment;
        // A declared horizontal-only alignment gets vertical centring; for example, AlignRight
        // becomes AlignRight | AlignVCenter.
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return a;
    }
    switch (c.def.kind) {
    case CellKind::Money:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellKind::Icon:
    case CellKind::CheckBox:
    case CellKind::Progress:
    case CellKind::Button:
    case CellKind::Picture:
        return Qt::AlignCenter;
    default:
        break;
    }
    // Text and MultiLine cells fall through to the field type: numeric fields are right-aligned,
    // everything else left-aligned.
    LocalTable *t = m_source->table();
    if (t && c.source >= 0 && c.source < t->fieldCount()) {
        const FieldType type = t->field(c.source).type;
        if (type == FieldType::Double || type == FieldType::Int32 || type == FieldType::Int64)
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void GridColumnModel::notifyHeaderChanged(int column)
{
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QModelIndex GridColumnModel::sourceIndex(int row, int column) const
{
    // The caller must pass a column in range; columns without a field yield an invalid index.
    const int s = m_columns[column].source;
    return s < 0 ? QModelIndex() : m_source->index(row, s);
}

QString GridColumnModel::displayText(int row, int column) const
{
    const Column &c = m_columns[column];
    LocalTable *t = m_source->table();
    if (c.source < 0 || !t)
        return QString();
    switch (c.def.kind) {
    case CellKind::Money:
        // A null amount shows as empty rather than as 0,00.
        if (t->isNull(row, c.source))
            return QString();
        return formatNumber(t->asDouble(row, c.source), kMoneyFormat, m_locale);
    case CellKind::Icon: {
        if (t->isNull(row, c.source))
            return QString();
        const qint64 v = t->asInt(row, c.source);
        // A value with a name shows that name; for example, with three texts, value 2 gives
        // iconTexts[2] and value 5 falls back to the table's own text.
        if (v >= 0 && v < c.def.iconTexts.size())
            return c.def.iconTexts[int(v)];
        return t->displayText(row, c.source, m_locale);
    }
    // These kinds carry no text, so filters, search and footers see them as empty.
    case CellKind::Button:
    case CellKind::Picture:
        return QString();
    default:
        return t->displayText(row, c.source, m_locale);
    }
}

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source->rowCount();
}

int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return QVariant();
    const Column &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::ToolTipRole:
        // Only icon cells get a tooltip: the name of the value, since the cell draws no text.
        if (c.def.kind == CellKind::Icon)
            return displayText(index.row(), index.column());
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(columnAlignment(index.column()));
    case Qt::EditRole:
    // Both roles come from the source field; a column without a field yields an invalid QVariant.
    case Qt::UserRole: {
        const QModelIndex s = sourceIndex(index.row(), index.column());
        return s.isValid() ? s.data(role) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_columns[section].def.headerText();
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    const QModelIndex s = sourceIndex(index.row(), index.column());
    // A cell without a field can be selected but not edited.
    return s.isValid() ? s.flags() : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

bool GridColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !checkIndex(index))
        return false;
    const QModelIndex s = sourceIndex(index.row(), index.column());
    // Fails for columns without a field; a successful source edit comes back through dataChanged,
    // widened to the whole row.
    return s.isValid() && m_source->setData(s, value, role);
}

} // namespace kervo
