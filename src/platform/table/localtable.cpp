/*
 * Keeps a table in memory, column by column, with a record cursor, an edit buffer and Qt signals
 * for the views that show it. Each field's Column holds one null flag per row plus one storage
 * vector chosen by type: integers for Int32, Int64, Boolean and DateTime, doubles for Double, and
 * offset and length pairs into an append-only byte buffer for String and Blob. Structural changes
 * send aboutToReset and reset, row changes send append, remove and changed signals, and all of
 * them are held while disableControls() is in force. Date and time values are stored as naive
 * milliseconds counted by Julian day from 1970-01-01, with no time zone applied.
 */
#include "platform/table/localtable.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kervo {

namespace {
constexpr qint64 kMsecsPerDay = 86400000;
// Julian day of 1970-01-01: naive milliseconds count from there.
constexpr qint64 kEpochJulianDay = 2440588;

// Boolean and DateTime share the integer vector with Int32 and Int64, so every integer-path
// accessor reads them alike.
bool isIntStorage(FieldType t)
{
    return t == FieldType::Int32 || t == FieldType::Int64 || t == FieldType::Boolean ||
           t == FieldType::DateTime;
}
bool isTextStorage(FieldType t)
{
    return t == FieldType::String || t == FieldType::Blob;
}
} // namespace

QString fieldTypeName(FieldType type)
{
    // The names round-trip with fieldTypeFromName(); an out-of-range value yields an empty string.
    switch (type) {
    case FieldType::Int32:
        return QStringLiteral("int32");
    case FieldType::Int64:
        return QStringLiteral("int64");
    case FieldType::Double:
        return QStringLiteral("double");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Blob:
        return QStringLiteral("blob");
    }
    return QString();
}

bool fieldTypeFromName(std::string_view name, FieldType *type)
{
    static const std::pair<std::string_view, FieldType> names[] = {
        {"int32", FieldType::Int32},   {"int64", FieldType::Int64},
        {"double", FieldType::Double}, {"boolean", FieldType::Boolean},
        {"string", FieldType::String}, {"datetime", FieldType::DateTime},
        {"blob", FieldType::Blob},
    };
    // The match is exact and case-sensitive; on false *type is left as it was.
    for (const auto &[n, t] : names) {
        if (n == name) {
            *type = t;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- Column

void LocalTable::Column::clear()
{
    // Clears every vector whatever the type, while the type itself is kept, so the column stays
    // defined with no rows.
    ints.clear();
    doubles.clear();
    offsets.clear();
    lengths.clear();
    bytes.clear();
    nulls.clear();
}

void LocalTable::Column::reserve(size_t n)
{
    // Reserves only the vectors the column's type uses, besides the null flags.
    nulls.reserve(n);
    if (isIntStorage(type))
        ints.reserve(n);
    else if (type == FieldType::Double)
        doubles.reserve(n);
    else {
        offsets.reserve(n);
        lengths.reserve(n);
    }
}

void LocalTable::Column::resize(size_t n)
{
    // New rows start null (flag 1) with a zero placeholder; a text row points at offset 0 with
    // length 0.
    nulls.resize(n, 1);
    if (isIntStorage(type))
        ints.resize(n, 0);
    else if (type == FieldType::Double)
        doubles.resize(n, 0.0);
    else {
        offsets.resize(n, 0);
        lengths.resize(n, 0);
    }
}

void LocalTable::Column::erase(size_t row)
{
    // The row's text bytes stay in the byte buffer; nothing is compacted, so the other rows'
    // offsets remain valid.
    nulls.erase(nulls.begin() + row);
    if (isIntStorage(type))
        ints.erase(ints.begin() + row);
    else if (type == FieldType::Double)
        doubles.erase(doubles.begin() + row);
    else {
        offsets.erase(offsets.begin() + row);
        lengths.erase(lengths.begin() + row);
    }
}

// ---------------------------------------------------------------- structure

LocalTable::LocalTable(QObject *parent)
    : QObject(parent)
{
}

LocalTable::~LocalTable() = default;

void LocalTable::notifyAboutToReset()
{
    // Structural notices go out only while controls are enabled; enableControls() sends one reset
    // for everything held back.
    if (m_disableCount == 0)
        emit aboutToReset();
}

void LocalTable::notifyReset()
{
    if (m_disableCount == 0)
        emit reset();
}

void LocalTable::defineFields(const QList<Field> &fields)
{
    // Drops all rows and builds one empty column per field; afterwards the table is active and
    // empty, the cursor is -1 with eof set, and any pending edit is discarded.
    notifyAboutToReset();
    m_fields = fields;
    m_columns.clear();
    m_columns.resize(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        m_columns[size_t(i)].type = fields[i].type;
    m_rowCount = 0;
    m_active = true;
    m_cursor = -1;
    m_eof = true;
    m_editing = false;
    notifyReset();
}

void LocalTable::close()
{
    // Same reset as defineFields() but leaves no fields and marks the table inactive.
    notifyAboutToReset();
    m_fields.clear();
    m_columns.clear();
    m_rowCount = 0;
    m_active = false;
    m_cursor = -1;
    m_eof = true;
    m_editing = false;
    notifyReset();
}

int LocalTable::fieldIndex(const QString &name) const
{
    // The search is linear and case-insensitive; with duplicate names the first wins, and -1 means
    // no such field.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void LocalTable::setDisplayFormat(int column, const QString &format)
{
    if (column < 0 || column >= m_fields.size())
        return;
    m_fields[column].displayFormat = format;
    // Only the rendering changes, so views are reset to redraw.
    notifyAboutToReset();
    notifyReset();
}

int LocalTable::appendRow()
{
    // With 3 rows the new row is index 3 and both signals carry (3, 3). Every column grows by one
    // null cell, and the cursor moves to the new row.
    const int row = m_rowCount;
    if (m_disableCount == 0)
        emit rowsAboutToBeAppended(row, row);
    for (auto &c : m_columns)
        c.resize(size_t(row) + 1);
    ++m_rowCount;
    m_cursor = row;
    m_eof = false;
    if (m_disableCount == 0)
        emit rowsAppended(row, row);
    return row;
}

void LocalTable::removeRow(int row)
{
    // An out-of-range row is ignored without signals.
    if (row < 0 || row >= m_rowCount)
        return;
    if (m_disableCount == 0)
        emit rowAboutToBeRemoved(row);
    for (auto &c : m_columns)
        c.erase(size_t(row));
    --m_rowCount;
    // The cursor is clamped to the new last row; emptying the table leaves it at -1 with eof set.
    if (m_cursor >= m_rowCount)
        m_cursor = m_rowCount - 1;
    m_eof = m_rowCount == 0;
    if (m_disableCount == 0)
        emit rowRemoved(row);
}

void LocalTable::emptyTable()
{
    // Keeps fields and column types and frees the cell data, byte buffers included.
    notifyAboutToReset();
    for (auto &c : m_columns)
        c.clear();
    m_rowCount = 0;
    m_cursor = -1;
    m_eof = true;
    m_editing = false;
    notifyReset();
}

void LocalTable::copyFrom(const LocalTable &other)
{
    if (&other == this)
        return;
    notifyAboutToReset();
    m_fields = other.m_fields;
    // The column vectors are copied whole, so the two tables share no storage afterwards; the
    // cursor goes to the first row.
    m_columns = other.m_columns;
    m_rowCount = other.m_rowCount;
    m_active = other.m_active;
    m_cursor = m_rowCount > 0 ? 0 : -1;
    m_eof = m_rowCount == 0;
    m_editing = false;
    notifyReset();
}

void LocalTable::swapContents(LocalTable &other)
{
    if (&other == this)
        return;
    notifyAboutToReset();
    // Each table checks its own disable count, so either one may stay silent while the other
    // notifies.
    other.notifyAboutToReset();
    std::swap(m_fields, other.m_fields);
    std::swap(m_columns, other.m_columns);
    std::swap(m_rowCount, other.m_rowCount);
    std::swap(m_active, other.m_active);
    m_cursor = m_rowCount > 0 ? 0 : -1;
    m_eof = m_rowCount == 0;
    m_editing = false;
    other.m_cursor = other.m_rowCount > 0 ? 0 : -1;
    other.m_eof = other.m_rowCount == 0;
    other.m_editing = false;
    notifyReset();
    other.notifyReset();
}

// ---------------------------------------------------------------- cells

std::string_view LocalTable::rawText(int row, int column) const
{
    // There is no bounds check here; callers check row and column first and call this only for
    // text columns. The view points into the byte buffer and is invalidated by the next text write
    // to the column, which may reallocate it.
    const Column &c = m_columns[size_t(column)];
    return std::string_view(c.bytes.data() + c.offsets[size_t(row)], c.lengths[size_t(row)]);
}

bool LocalTable::isNull(int row, int column) const
{
    // Indexes out of range count as null, so every accessor returns its empty value for them, as
    // value(row, -1) does for an unknown name.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= fieldCount())
        return true;
    return m_columns[size_t(column)].nulls[size_t(row)] != 0;
}

QVariant LocalTable::value(int row, int column) const
{
    if (isNull(row, column))
        return QVariant();
    const Column &c = m_columns[size_t(column)];
    switch (c.type) {
    case FieldType::Int32:
        // Integers are stored as qint64 and narrowed back to int for Int32.
        return QVariant(int(c.ints[size_t(row)]));
    case FieldType::Int64:
        return QVariant(qlonglong(c.ints[size_t(row)]));
    case FieldType::Boolean:
        return QVariant(c.ints[size_t(row)] != 0);
    case FieldType::DateTime:
        return QVariant(fromNaiveMsecs(c.ints[size_t(row)]));
    case FieldType::Double:
        return QVariant(c.doubles[size_t(row)]);
    case FieldType::String: {
        const auto t = rawText(row, column);
        return QVariant(QString::fromUtf8(t.data(), qsizetype(t.size())));
    }
    case FieldType::Blob: {
        const auto t = rawText(row, column);
        return QVariant(QByteArray(t.data(), qsizetype(t.size())));
    }
    }
    return QVariant();
}

QVariant LocalTable::value(int row, const QString &name) const
{
    return value(row, fieldIndex(name));
}

qint64 LocalTable::asInt(int row, int column) const
{
    // A Double is truncated toward zero: 2.9 gives 2 and -2.9 gives -2. A text cell goes through
    // QVariant, so "42" gives 42 and text that is not a number gives 0.
    if (isNull(row, column))
        return 0;
    const Column &c = m_columns[size_t(column)];
    if (isIntStorage(c.type))
        return c.ints[size_t(row)];
    if (c.type == FieldType::Double)
        return qint64(c.doubles[size_t(row)]);
    return value(row, column).toLongLong();
}

double LocalTable::asDouble(int row, int column) const
{
    if (isNull(row, column))
        return 0.0;
    const Column &c = m_columns[size_t(column)];
    if (c.type == FieldType::Double)
        return c.doubles[size_t(row)];
    if (isIntStorage(c.type))
        return double(c.ints[size_t(row)]);
    return value(row, column).toDouble();
}

bool LocalTable::asBool(int row, int column) const
{
    if (isNull(row, column))
        return false;
    const Column &c = m_columns[size_t(column)];
    if (isIntStorage(c.type))
        return c.ints[size_t(row)] != 0;
    if (c.type == FieldType::Double)
        return c.doubles[size_t(row)] != 0.0;
    return value(row, column).toBool();
}

QString LocalTable::asString(int row, int column) const
{
    if (isNull(row, column))
        return QString();
    const Column &c = m_columns[size_t(column)];
    if (c.type == FieldType::String) {
        const auto t = rawText(row, column);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    if (c.type == FieldType::Double)
        return QString::number(c.doubles[size_t(row)], 'g', 15);
    if (c.type == FieldType::DateTime)
        return fromNaiveMsecs(c.ints[size_t(row)]).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return value(row, column).toString();
}

QDateTime LocalTable::asDateTime(int row, int column) const
{
    if (isNull(row, column))
        return QDateTime();
    const Column &c = m_columns[size_t(column)];
    if (c.type == FieldType::DateTime)
        return fromNaiveMsecs(c.ints[size_t(row)]);
    return value(row, column).toDateTime();
}

QByteArray LocalTable::asBytes(int row, int column) const
{
    if (isNull(row, column))
        return QByteArray();
    const Column &c = m_columns[size_t(column)];
    if (isTextStorage(c.type)) {
        const auto t = rawText(row, column);
        return QByteArray(t.data(), qsizetype(t.size()));
    }
    // Cells that are not text are turned into their asString() text and encoded as UTF-8.
    return asString(row, column).toUtf8();
}

void LocalTable::writeCell(int row, int column, const QVariant &v)
{
    // There is no bounds check; setValue() and post() check first.
    Column &c = m_columns[size_t(column)];
    const size_t r = size_t(row);
    // Only the flag is set; the old stored value stays underneath.
    if (!v.isValid() || v.isNull()) {
        c.nulls[r] = 1;
        return;
    }
    bool ok = true;
    switch (c.type) {
    case FieldType::Int32:
    case FieldType::Int64:
        c.ints[r] = v.toLongLong(&ok);
        if (!ok)
            c.ints[r] = qint64(std::llround(v.toDouble(&ok)));
        break;
    case FieldType::Boolean:
        c.ints[r] = v.toBool() ? 1 : 0;
        break;
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        ok = dt.isValid();
        // An invalid date and time makes the cell null.
        c.ints[r] = ok ? naiveMsecs(dt) : 0;
        break;
    }
    case FieldType::Double:
        c.doubles[r] = v.toDouble(&ok);
        break;
    case FieldType::String:
    case FieldType::Blob: {
        // A Blob keeps a QByteArray's bytes as they are; everything else is stored as its string
        // in UTF-8.
        const QByteArray b = c.type == FieldType::Blob && v.typeId() == QMetaType::QByteArray
                                 ? v.toByteArray()
                                 : v.toString().toUtf8();
        // Each write appends; bytes of the replaced value stay in the buffer, which grows until
        // the column is cleared.
        c.offsets[r] = c.bytes.size();
        c.lengths[r] = quint32(b.size());
        c.bytes.append(b.constData(), size_t(b.size()));
        break;
    }
    }
    // A failed conversion leaves the cell null instead of a misleading zero.
    c.nulls[r] = ok ? 0 : 1;
}

void LocalTable::setValue(int row, int column, const QVariant &value)
{
    // Out-of-range writes are ignored without a signal; valid ones send rowChanged while controls
    // are enabled.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= fieldCount())
        return;
    writeCell(row, column, value);
    if (m_disableCount == 0)
        emit rowChanged(row);
}

void LocalTable::setNull(int row, int column)
{
    setValue(row, column, QVariant());
}

QString LocalTable::displayText(int row, int column, const QLocale &locale) const
{
    if (isNull(row, column))
        return QString();
    const Field &f = m_fields[column];
    const Column &c = m_columns[size_t(column)];
    switch (c.type) {
    case FieldType::Double:
        if (!f.displayFormat.isEmpty())
            return formatNumber(c.doubles[size_t(row)], f.displayFormat, locale);
        return locale.toString(c.doubles[size_t(row)], 'g', 15);
    case FieldType::Int32:
    case FieldType::Int64:
        if (!f.displayFormat.isEmpty())
            return formatNumber(double(c.ints[size_t(row)]), f.displayFormat, locale);
        return QString::number(c.ints[size_t(row)]);
    case FieldType::DateTime: {
        const QDateTime dt = fromNaiveMsecs(c.ints[size_t(row)]);
        if (!f.displayFormat.isEmpty())
            return locale.toString(dt, f.displayFormat);
        // A value at midnight shows only its date.
        if (dt.time() == QTime(0, 0))
            return locale.toString(dt.date(), QStringLiteral("dd.MM.yyyy"));
        return locale.toString(dt, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case FieldType::Boolean:
        // These texts are fixed, not translated by the locale.
        return c.ints[size_t(row)] ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::String:
        return asString(row, column);
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    }
    return QString();
}

// ---------------------------------------------------------------- cursor

void LocalTable::first()
{
    m_cursor = m_rowCount > 0 ? 0 : -1;
    m_eof = m_rowCount == 0;
}

void LocalTable::last()
{
    // On an empty table this sets the cursor to -1.
    m_cursor = m_rowCount - 1;
    m_eof = m_rowCount == 0;
}

void LocalTable::next()
{
    // At the last row eof is set and the cursor stays, so a loop over first() and then next()
    // until eof visits each row once.
    if (m_cursor + 1 < m_rowCount) {
        ++m_cursor;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void LocalTable::prior()
{
    if (m_cursor > 0)
        --m_cursor;
    // Moving back never sets a begin flag; eof is cleared unless the table is empty.
    m_eof = m_rowCount == 0;
}

void LocalTable::setRecNo(int row)
{
    // An out-of-range row leaves the cursor and eof unchanged.
    if (row >= 0 && row < m_rowCount) {
        m_cursor = row;
        m_eof = false;
    }
}

bool LocalTable::locate(const QString &fieldName, const QVariant &value)
{
    const int col = fieldIndex(fieldName);
    if (col < 0)
        return false;
    const FieldType t = m_fields[col].type;
    for (int r = 0; r < m_rowCount; ++r) {
        if (isNull(r, col))
            continue;
        bool match;
        // Int32, Int64 and Boolean compare as integers and Double by exact equality. DateTime and
        // text compare as strings, so a date must be given in the yyyy-MM-ddTHH:mm:ss form
        // asString() writes. Null cells never match; without a match the cursor stays.
        if (isIntStorage(t) && t != FieldType::DateTime)
            match = asInt(r, col) == value.toLongLong();
        else if (t == FieldType::Double)
            match = asDouble(r, col) == value.toDouble();
        else
            match = asString(r, col) == value.toString();
        if (match) {
            m_cursor = r;
            m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant LocalTable::fieldValue(const QString &name) const
{
    const int col = fieldIndex(name);
    // While editing, fields already set in the buffer read back the pending value; the others read
    // the stored row.
    if (m_editing && col >= 0 && m_editTouched[col])
        return m_editBuffer[col];
    return value(m_cursor, col);
}

void LocalTable::edit()
{
    // Editing needs the cursor on a row; calling edit() again discards values not yet posted.
    if (m_cursor < 0 || m_cursor >= m_rowCount)
        return;
    m_editing = true;
    m_editBuffer = QList<QVariant>(fieldCount());
    m_editTouched = QList<bool>(fieldCount(), false);
}

void LocalTable::setFieldValue(const QString &name, const QVariant &value)
{
    const int col = fieldIndex(name);
    if (col < 0)
        return;
    // Outside an edit the value is written at once and rowChanged follows.
    if (!m_editing) {
        setValue(m_cursor, col, value);
        return;
    }
    m_editBuffer[col] = value;
    m_editTouched[col] = true;
}

void LocalTable::post()
{
    if (!m_editing)
        return;
    m_editing = false;
    for (int c = 0; c < fieldCount(); ++c) {
        // Only the fields set since edit() are written, into the row the cursor is on now,
        // followed by one rowChanged for all of them.
        if (m_editTouched[c])
            writeCell(m_cursor, c, m_editBuffer[c]);
    }
    if (m_disableCount == 0)
        emit rowChanged(m_cursor);
}

void LocalTable::cancel()
{
    // The buffer is left as it is; the next edit() replaces it.
    m_editing = false;
}

// ---------------------------------------------------------------- views

void LocalTable::disableControls()
{
    // Views see an empty table while refreshing is held; they are reset once when it resumes.
    if (m_disableCount++ == 0) {
        emit aboutToReset();
        emit reset();
    }
}

void LocalTable::enableControls()
{
    // Calls with no disable pending are ignored; nested disables need as many enables, and only
    // the last one resets the views.
    if (m_disableCount == 0)
        return;
    if (m_disableCount == 1) {
        emit aboutToReset();
        // The count is zero before reset is sent, so handlers of reset already see controls
        // enabled.
        m_disableCount = 0;
        emit reset();
        return;
    }
    --m_disableCount;
}

// ---------------------------------------------------------------- fast fill

void LocalTable::reserveRows(int rows)
{
    // Only capacity grows; the row count and the cursor are unchanged.
    for (auto &c : m_columns)
        c.reserve(size_t(rows));
}

void LocalTable::appendNull()
{
    // Writes a null into the column at m_fillColumn and moves m_fillColumn on to the next column;
    // the row count and the signals are not touched here.
    Column &c = m_columns[size_t(m_fillColumn++)];
    c.nulls.push_back(1);
    if (isIntStorage(c.type))
        c.ints.push_back(0);
    else if (c.type == FieldType::Double)
        c.doubles.push_back(0.0);
    else {
        c.offsets.push_back(c.bytes.size());
        c.lengths.push_back(0);
    }
}

qint64 LocalTable::naiveMsecs(const QDate &date, const QTime &time)
{
    // An invalid time counts as midnight. For 1970-01-02 at 12:00: (2440589 - 2440588) * 86400000
    // + 43200000 = 129600000.
    return (date.toJulianDay() - kEpochJulianDay) * kMsecsPerDay +
           (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

QDateTime LocalTable::fromNaiveMsecs(qint64 msecs)
{
    // Division truncates toward zero, so a negative remainder is moved into the previous day: -1
    // gives days -1 and rest 86399999, which is 1969-12-31 at 23:59:59.999.
    qint64 days = msecs / kMsecsPerDay;
    qint64 rest = msecs % kMsecsPerDay;
    if (rest < 0) {
        rest += kMsecsPerDay;
        --days;
    }
    return QDateTime(QDate::fromJulianDay(days + kEpochJulianDay),
                     QTime::fromMSecsSinceStartOfDay(int(rest)));
}

// ---------------------------------------------------------------- number pictures

QString formatNumber(double value, const QString &format, const QLocale &locale)
{
    // After the dot each '0' is a required decimal and each '#' an optional one: "#,##0.0#" gives
    // 1 to 2 decimals. A ',' before the dot turns grouping on; a '0' there keeps a leading zero.
    const int dot = format.indexOf(QLatin1Char('.'));
    int minDecimals = 0;
    int maxDecimals = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < format.size(); ++i) {
            if (format[i] == QLatin1Char('0')) {
                ++minDecimals;
                ++maxDecimals;
            } else if (format[i] == QLatin1Char('#')) {
                ++maxDecimals;
            }
        }
    }
    const QStringView intPart = dot >= 0 ? QStringView(format).left(dot) : QStringView(format);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const bool leadingZero = intPart.contains(QLatin1Char('0'));

    // Round half away from zero on the decimal text, as a business program's users expect
    // (0.125 -> 0.13), independent of the binary rounding of the formatting routine.
    const double scale = std::pow(10.0, maxDecimals);
    // The small factor lifts values stored just below a half: 1.005 is held as 1.00499999..., and
    // with "0.00" it still becomes 1.01.
    double rounded =
        std::round(std::abs(value) * scale * (1.0 + 4 * std::numeric_limits<double>::epsilon())) /
        scale;
    // The sign is decided on the rounded value, so -0.001 with "0.00" prints 0.00 instead of
    // -0.00; it is added last, after any zero padding.
    const bool negative = value < 0 && rounded != 0.0;

    QLocale loc = locale;
    loc.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString text = loc.toString(rounded, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        const QChar decimalPoint = loc.decimalPoint().at(0);
        int keep = text.size();
        int dropped = 0;
        // At most the optional decimals are trimmed: 2.5 with "0.0##" goes from "2.500" to "2.5";
        // 3 with "0.##" goes from "3.00" to "3.", and the lone decimal point is chopped below.
        while (dropped < maxDecimals - minDecimals && keep > 0 &&
               text[keep - 1] == QLatin1Char('0')) {
            --keep;
            ++dropped;
        }
        text.truncate(keep);
        if (text.endsWith(decimalPoint))
            text.chop(1);
    }
    // With no '0' in the integer picture a value below one loses its zero: 0.5 with "#.00" gives
    // ".50".
    if (!leadingZero && rounded < 1.0 && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    // The zeros at the end of the integer picture give the least number of integer digits
    // ("#,###,##00.00" writes 5.9 as 05,90).
    int minIntDigits = 0;
    // The scan runs from the right and stops at the first '#', counting only the zeros after it.
    for (qsizetype i = intPart.size() - 1; i >= 0 && intPart[i] != QLatin1Char('#'); --i) {
        if (intPart[i] == QLatin1Char('0'))
            ++minIntDigits;
    }
    if (minIntDigits > 1) {
        const QChar decimalPoint = loc.decimalPoint().at(0);
        qsizetype intDigits = text.indexOf(decimalPoint);
        if (intDigits < 0)
            intDigits = text.size();
        if (intDigits < minIntDigits)
            text.prepend(QString(minIntDigits - intDigits, QLatin1Char('0')));
    }
    if (negative)
        text.prepend(loc.negativeSign());
    return text;
}

} // namespace kervo
