/*
 * Turns the cells of an ERP file into typed field values. The FieldColumns constructor reads the
 * optional mapping file and matches each of a kind's fields to a header column through headerKey.
 * parse then walks only those matched columns for each row, calling parseCell to fill a Record,
 * and stops at the first bad cell. sameValue, bindValue and columnValue carry those values to and
 * from database statements. RejectsFile collects the rows parse refuses as a CSV file that is
 * opened only when the first one arrives.
 */
#include "erp/importfields.h"

#include "erp/importer.h"

#include "calls/serverutil.h"
#include "storage/database.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace kervo::appserver::erp {

// Trimming comes first, so blanks around a header don't change its key. Both the file's header
// cells and the names we look for go through here, so the two sides fold alike.
QString headerKey(const QString &name)
{
    return searchFold(name.trimmed());
}

std::map<std::string, QString> readMapping(const QString &path, const std::vector<Field> &fields)
{
    std::map<std::string, QString> mapping;
    // With no mapping file the map is empty, and FieldColumns then looks every field up by our own
    // name.
    if (path.isEmpty())
        return mapping;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ImportError("eşleme dosyası açılamadı: " + path.toStdString());
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        QString line = QString::fromUtf8(f.readLine());
        // A UTF-8 byte order mark written by an editor would otherwise stick to the first field
        // name and make it unknown.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Everything from the first '#' is dropped before the quotes are looked at, so a column
        // name can't hold a '#' even when it is quoted.
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 catches both a line with no '=' and a line that starts with one, where our field
        // name would be empty. lineNo also counts blank and comment lines, so it matches the file
        // as an editor shows it.
        if (eq <= 0)
            throw ImportError(QStringLiteral("eşleme dosyası satır %1: \"ALAN = sütun\" bekleniyor")
                                  .arg(lineNo)
                                  .toStdString());
        // Our side is upper-cased before it is compared with the field names. Their side keeps its
        // case, since headerKey folds it later anyway.
        const QString ours = line.left(eq).trimmed().toUpper();
        QString theirs = line.mid(eq + 1).trimmed();
        // Only one outer pair of quotes is removed, so a quoted Stok Kodu becomes Stok Kodu.
        if (theirs.size() >= 2 && theirs.startsWith(u'"') && theirs.endsWith(u'"'))
            theirs = theirs.mid(1, theirs.size() - 2);
        bool known = false;
        for (const Field &field : fields)
            known = known || ours == QLatin1String(field.name);
        if (!known)
            throw ImportError(QStringLiteral("eşleme dosyası satır %1: %2 alanı bu türde yok")
                                  .arg(lineNo)
                                  .arg(ours)
                                  .toStdString());
        // A field mapped on two lines keeps the column of the later line.
        mapping[ours.toStdString()] = theirs;
    }
    return mapping;
}

QString csvCell(const QString &text)
{
    // A cell is quoted only when it holds the separator, a quote or a line break. Inner quotes are
    // doubled, so a"b is written as "a""b".
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null equals only null, so a value given where the stored one is null counts as a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // When either side is text, both compare as text, so "007" does not match a stored 7.
    // Otherwise the 1e-9 tolerance absorbs the rounding of doubles, so 0.1+0.2 matches 0.3.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
}

void bindValue(Statement &st, int index, const QVariant &v)
{
    // Integers and flags bind as 64-bit integers. Anything else that isn't null binds as text,
    // including the ISO date strings that parseDate returns.
    switch (v.typeId()) {
    case QMetaType::Double:
        st.bind(index, v.toDouble());
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        st.bind(index, std::int64_t(v.toLongLong()));
        break;
    default:
        if (v.isNull())
            st.bindNull(index);
        else
            st.bind(index, v.toString());
    }
}

QVariant columnValue(const Statement &st, int column)
{
    // Maps a stored column back to the QVariant kinds that bindValue writes, so sameValue compares
    // like with like. Any other stored type is read as text.
    switch (st.columnType(column)) {
    case ValueType::Integer:
        return QVariant(qint64(st.int64(column)));
    case ValueType::Real:
        return QVariant(st.real(column));
    case ValueType::Null:
        return QVariant();
    default:
        return QVariant(st.qstring(column));
    }
}

std::optional<QString> parseCell(const Field &field, const QString &raw, DecimalMark decimal,
                                 Record &into)
{
    // Key fields never arrive here empty, because FieldColumns::parse refuses an empty key cell
    // before it calls this.
    if (raw.isEmpty()) {
        if (field.type == Type::Text)
            into.values[field.name] = QString();
        // an empty number, date or flag is not given: the stored value stays
        return std::nullopt;
    }
    switch (field.type) {
    case Type::Text:
        // For a text, max holds the length limit (textField puts it there), counted in the
        // QString's UTF-16 units.
        if (raw.size() > int(field.max))
            return QStringLiteral("çok uzun (en çok %1 karakter)").arg(field.max);
        into.values[field.name] = raw;
        break;
    case Type::Number:
    case Type::Integer: {
        const auto v = parseNumber(raw, decimal);
        if (!v)
            return QStringLiteral("sayı değil: %1").arg(raw);
        // An Integer field refuses a fraction: "12,5" gives the "tam sayı değil" reason, while
        // "12,0" is stored as 12.
        if (field.type == Type::Integer && std::floor(*v) != *v)
            return QStringLiteral("tam sayı değil: %1").arg(raw);
        // min == max means there is no range. A field with min 0 and max 100 refuses 150 with both
        // limits in the message.
        if (field.min != field.max && (*v < field.min || *v > field.max))
            return QStringLiteral("aralık dışında (%1 - %2): %3")
                .arg(field.min)
                .arg(field.max)
                .arg(raw);
        if (field.type == Type::Integer)
            into.values[field.name] = qint64(*v);
        else
            into.values[field.name] = *v;
        break;
    }
    case Type::Date: {
        const auto d = parseDate(raw);
        if (!d)
            return QStringLiteral("tarih değil: %1").arg(raw);
        into.values[field.name] = *d;
        break;
    }
    case Type::Flag: {
        const auto f = parseFlag(raw);
        if (!f)
            return QStringLiteral("evet/hayır değil: %1").arg(raw);
        // Flags are stored as the integers 1 and 0.
        into.values[field.name] = qint64(*f ? 1 : 0);
        break;
    }
    case Type::Currency: {
        // The code is compared upper-cased, and TRY or TRL is stored as TL, so "try" becomes TL.
        // Only TL, USD and EUR are accepted.
        QString c = raw.toUpper();
        if (c == QLatin1String("TRY") || c == QLatin1String("TRL"))
            c = QStringLiteral("TL");
        if (c != QLatin1String("TL") && c != QLatin1String("USD") && c != QLatin1String("EUR"))
            return QStringLiteral("bilinmeyen döviz: %1").arg(raw);
        into.values[field.name] = c;
        break;
    }
    }
    return std::nullopt;
}

FieldColumns::FieldColumns(const std::vector<QString> &header, const std::vector<Field> &fields,
                           const QString &mappingFile, const std::vector<const char *> &required)
    : m_header(header)
{
    const auto mapping = readMapping(mappingFile, fields);
    QHash<QString, int> index;
    // QHash::insert replaces an existing key, so if two header cells fold alike, the later column
    // wins.
    for (int i = 0; i < int(header.size()); ++i)
        index.insert(headerKey(header[size_t(i)]), i);
    // A field with no column is left out, so optional columns may be missing. The file is refused
    // only when a column named in the mapping is missing, or when a required field has none.
    for (const Field &field : fields) {
        const auto mapped = mapping.find(field.name);
        const QString wanted =
            mapped != mapping.end() ? mapped->second : QString::fromLatin1(field.name);
        const auto it = index.constFind(headerKey(wanted));
        if (it != index.constEnd())
            m_columns.push_back({&field, *it});
        else if (mapped != mapping.end())
            throw ImportError(
                QStringLiteral("eşlemedeki sütun dosyada yok: %1").arg(wanted).toStdString());
    }
    QStringList missing;
    for (const char *r : required)
        if (!has(r))
            missing << QString::fromLatin1(r);
    if (!missing.isEmpty())
        throw ImportError(
            QStringLiteral("%1 sütunu yok: %2 (başlık satırında ya da eşleme "
                           "dosyasında)")
                .arg(required.size() == 1 ? QStringLiteral("anahtar") : QStringLiteral("gerekli"),
                     missing.join(QStringLiteral(", ")))
                .toStdString());
}

bool FieldColumns::has(const char *field) const
{
    for (const auto &[f, column] : m_columns)
        if (std::string_view(f->name) == field)
            return true;
    return false;
}

QString FieldColumns::raw(const std::vector<QString> &cells, const char *field) const
{
    for (const auto &[f, column] : m_columns)
        if (std::string_view(f->name) == field)
            return column < int(cells.size()) ? cells[size_t(column)].trimmed() : QString();
    return QString();
}

QString FieldColumns::header(const char *field) const
{
    for (const auto &[f, column] : m_columns)
        if (std::string_view(f->name) == field)
            return m_header[size_t(column)].trimmed();
    return QString::fromLatin1(field);
}

std::optional<Rejection> FieldColumns::parse(const std::vector<QString> &cells, DecimalMark decimal,
                                             const std::vector<const char *> &keys,
                                             Record &into) const
{
    // Columns are checked in the order of the kind's field list, and the first bad cell ends the
    // check, so a row gets one reason. When a rejection comes back, into may already hold the
    // values of earlier fields.
    for (const auto &[field, column] : m_columns) {
        const QString raw =
            column < int(cells.size()) ? cells[size_t(column)].trimmed() : QString();
        const QString header = m_header[size_t(column)].trimmed();
        if (raw.isEmpty()) {
            for (const char *k : keys)
                if (std::string_view(k) == field->name)
                    return Rejection{header, QStringLiteral("anahtar boş")};
        }
        if (auto why = parseCell(*field, raw, decimal, into))
            return Rejection{header, *why};
    }
    return std::nullopt;
}

RejectsFile::RejectsFile(const QString &path)
    : m_file(path)
{
    // A rejects file left by an earlier run is removed at once, so a run that rejects nothing
    // leaves no stale file behind.
    QFile::remove(path);
}

void RejectsFile::write(qint64 line, const QString &column, const QString &reason,
                        const std::vector<QString> &cells)
{
    // The count rises with every call, even if the file then fails to open.
    ++m_count;
    // The file is opened only at the first rejected row. The header given by setHeader is written
    // then, so setHeader must come before that first write.
    if (!m_file.isOpen()) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ImportError("red dosyası yazılamadı: " + m_file.fileName().toStdString());
        QStringList head = {QStringLiteral("SATIR"), QStringLiteral("SUTUN"),
                            QStringLiteral("NEDEN")};
        for (const QString &h : m_header)
            head << csvCell(h);
        // Lines end in CR LF, and the header line begins with the UTF-8 byte order mark.
        m_file.write("\xEF\xBB\xBF" + head.join(u';').toUtf8() + "\r\n");
    }
    // Each rejected row is written as its source line, the file's column name and the reason,
    // followed by the row's cells as they were read.
    QStringList out = {QString::number(line), csvCell(column), csvCell(reason)};
    for (const QString &c : cells)
        out << csvCell(c);
    m_file.write(out.join(u';').toUtf8() + "\r\n");
}

QString RejectsFile::finish()
{
    // The result is empty when no row was rejected, since the file is only opened on the first
    // one.
    if (!m_file.isOpen())
        return QString();
    m_file.close();
    return m_file.fileName();
}

} // namespace kervo::appserver::erp
