#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kervo {

// Type of a table column; the same set travels in result tables on the wire.
enum class FieldType { Int32, Int64, Double, Boolean, String, DateTime, Blob };

QString fieldTypeName(FieldType type); // "int32", "double", ...
bool fieldTypeFromName(std::string_view name, FieldType *type);

// An in-memory table with named, typed columns and a cursor, filled as a whole from a remote
// result table and shown by grids through LocalTableModel. Cells are stored typed and column by
// column (texts as UTF-8 in one buffer per column), so a large fill creates no QString per cell;
// texts are made when a cell is read.
//
// A table is used by one thread at a time: a background task fills a table that no view is
// attached to, and the UI thread attaches it again afterwards.
class LocalTable : public QObject
{
    Q_OBJECT
public:
    struct Field
    {
        QString name;
        FieldType type = FieldType::String;
        QString displayFormat; // for example "#,###,##0.00"; empty: the default text
    };

    explicit LocalTable(QObject *parent = nullptr);
    ~LocalTable() override;

    // --- structure
    // Defines the columns; the table is open and has no rows.
    void defineFields(const QList<Field> &fields);
    // Closes the table: no columns, no rows.
    void close();
    bool isActive() const { return m_active; }
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int column) const { return m_fields[column]; }
    // Column of a field name (case-insensitive, as field names are), -1 if none.
    int fieldIndex(const QString &name) const;
    void setDisplayFormat(int column, const QString &format);

    // --- rows
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    // Appends a row of empty cells and returns its index; the cursor moves to it.
    int appendRow();
    void removeRow(int row);
    // Removes every row; the columns stay.
    void emptyTable();
    // Replaces this table's columns and rows by a copy of another's.
    void copyFrom(const LocalTable &other);
    // Exchanges columns and rows with another table (cheap: no cell is copied).
    void swapContents(LocalTable &other);

    // --- cells
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const; // typed; invalid QVariant when empty
    QVariant value(int row, const QString &name) const;
    qint64 asInt(int row, int column) const; // numbers and booleans; 0 when empty
    double asDouble(int row, int column) const;
    bool asBool(int row, int column) const;
    QString asString(int row, int column) const; // any type as text; empty when empty
    QDateTime asDateTime(int row, int column) const;
    QByteArray asBytes(int row, int column) const;
    // Sets a cell; an invalid QVariant empties it. Values convert to the column's type.
    void setValue(int row, int column, const QVariant &value);
    void setNull(int row, int column);
    // Text for display under a locale, using the column's display format.
    QString displayText(int row, int column, const QLocale &locale = QLocale()) const;

    // --- cursor
    int recNo() const { return m_cursor; } // -1 when there is no current row
    bool eof() const { return m_eof; }     // moved past the last row (or empty)
    void first();
    void last();
    void next();
    void prior();
    void setRecNo(int row);
    // Moves to the first row whose field equals the value; false leaves the cursor as it was.
    bool locate(const QString &fieldName, const QVariant &value);
    QVariant fieldValue(const QString &name) const; // at the cursor
    // Edit buffer on the current row: edit, set fields, post (or cancel).
    void edit();
    void setFieldValue(const QString &name, const QVariant &value);
    void post();
    void cancel();
    bool isEditing() const { return m_editing; }

    // --- views
    // While disabled (nested), changes send no notifications; enabling again resets the views.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- fast fill, used by decoders: define the fields, reserve, then append cell by cell
    // in row order (every row gets exactly one cell per column, in column order).
    void reserveRows(int rows);
    void beginRow();
    void appendNull();
    void appendInt(qint64 v);
    void appendDouble(double v);
    void appendBool(bool v);
    void appendText(std::string_view utf8); // string and blob (raw bytes) columns
    void appendDateTime(qint64 naiveMsecs); // see naiveMsecs()
    void endRow();
    // Date-time as milliseconds on a calendar without time zones (what the table stores).
    static qint64 naiveMsecs(const QDate &date, const QTime &time);
    static qint64 naiveMsecs(const QDateTime &dt) { return naiveMsecs(dt.date(), dt.time()); }
    static QDateTime fromNaiveMsecs(qint64 msecs);

signals:
    void aboutToReset();
    void reset();
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    struct Column
    {
        FieldType type = FieldType::String;
        std::vector<qint64> ints;     // int32, int64, boolean, date-time
        std::vector<double> doubles;  // double
        std::vector<quint64> offsets; // string, blob: start in bytes
        std::vector<quint32> lengths; // string, blob: length in bytes
        std::string bytes;
        std::vector<quint8> nulls;
        void clear();
        void reserve(size_t n);
        void resize(size_t n);
        void erase(size_t row);
    };
    std::string_view rawText(int row, int column) const;
    void notifyReset();
    void notifyAboutToReset();
    void writeCell(int row, int column, const QVariant &v);

    QList<Field> m_fields;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    bool m_active = false;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_editing = false;
    QList<QVariant> m_editBuffer;
    QList<bool> m_editTouched;
    int m_disableCount = 0;
    int m_fillColumn = 0;
};

// The fast fill runs once per cell of a large result: kept inline so decoders pay no call.
inline void LocalTable::beginRow()
{
    m_fillColumn = 0;
}

inline void LocalTable::appendInt(qint64 v)
{
    Column &c = m_columns[size_t(m_fillColumn++)];
    c.nulls.push_back(0);
    if (c.type == FieldType::Double)
        c.doubles.push_back(double(v));
    else
        c.ints.push_back(v);
}

inline void LocalTable::appendDouble(double v)
{
    Column &c = m_columns[size_t(m_fillColumn++)];
    c.nulls.push_back(0);
    if (c.type == FieldType::Double)
        c.doubles.push_back(v);
    else
        c.ints.push_back(qint64(v < 0 ? v - 0.5 : v + 0.5));
}

inline void LocalTable::appendBool(bool v)
{
    Column &c = m_columns[size_t(m_fillColumn++)];
    c.nulls.push_back(0);
    c.ints.push_back(v ? 1 : 0);
}

inline void LocalTable::appendText(std::string_view utf8)
{
    Column &c = m_columns[size_t(m_fillColumn++)];
    c.nulls.push_back(0);
    c.offsets.push_back(c.bytes.size());
    c.lengths.push_back(quint32(utf8.size()));
    c.bytes.append(utf8);
}

inline void LocalTable::appendDateTime(qint64 naive)
{
    Column &c = m_columns[size_t(m_fillColumn++)];
    c.nulls.push_back(0);
    c.ints.push_back(naive);
}

inline void LocalTable::endRow()
{
    ++m_rowCount;
    m_fillColumn = 0;
    if (m_cursor < 0) {
        m_cursor = 0;
        m_eof = false;
    }
}

// Formats a number with a picture such as "#,###,##0.00": ',' groups thousands, the count of
// '0' and '#' after '.' gives the decimals, and a '0' before '.' keeps a leading zero; n zeros at
// the end of the integer picture write at least n integer digits ("#,###,##00.00": 05,90).
QString formatNumber(double value, const QString &format, const QLocale &locale);

// The picture of money amounts: thousands grouped, two decimals, a leading zero below one.
inline const QString kMoneyFormat = QStringLiteral("#,###,##0.00");

} // namespace kervo
