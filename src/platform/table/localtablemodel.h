#pragma once

#include "platform/table/localtable.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QPointer>

namespace kervo {

// Item model over a LocalTable. DisplayRole gives the formatted text, EditRole the typed value
// (what sorting and filtering compare), UserRole the raw bytes of blob cells. Cells are read on
// demand; nothing is copied. The table can be detached (while a background task fills it) and
// attached again.
class LocalTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LocalTableModel(QObject *parent = nullptr);
    explicit LocalTableModel(LocalTable *table, QObject *parent = nullptr);

    void setTable(LocalTable *table); // nullptr detaches
    LocalTable *table() const { return m_table; }
    void setLocale(const QLocale &locale);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setEditable(bool editable) { m_editable = editable; }

private:
    void connectTable();
    QPointer<LocalTable> m_table;
    QLocale m_locale;
    bool m_editable = false;
    bool m_resetting = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kervo
