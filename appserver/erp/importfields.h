// What the importers of the ERP's files share: the fields of a kind and how a cell becomes a
// field's value, a row's values, the mapping file, and the file of rejected rows.

#pragma once

#include "erp/tablereader.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kervo::appserver {
class Statement;
}

namespace kervo::appserver::erp {

enum class Type { Text, Number, Integer, Date, Flag, Currency };

struct Field
{
    const char *name; // in our header, and (mostly) the table's column
    Type type;
    double min = 0, max = 0; // numbers: the range (min == max: any); texts: max the length
    const char *example = "";
};

inline Field textField(const char *name, int length, const char *example = "")
{
    return {name, Type::Text, 0, double(length), example};
}
inline Field numberField(const char *name, double min, double max, const char *example = "")
{
    return {name, Type::Number, min, max, example};
}
inline Field integerField(const char *name, double min, double max, const char *example = "")
{
    return {name, Type::Integer, min, max, example};
}

// The values of a row by column name; a missing name is not given.
struct Record
{
    std::map<std::string, QVariant> values;
    bool has(const char *c) const { return values.count(c) > 0; }
    QString text(const char *c) const
    {
        const auto it = values.find(c);
        return it == values.end() ? QString() : it->second.toString();
    }
    double number(const char *c) const
    {
        const auto it = values.find(c);
        return it == values.end() ? 0 : it->second.toDouble();
    }
};

// A column of the file and the reason it is rejected for.
using Rejection = std::pair<QString, QString>;

// Header names compare without case, marks and surrounding blanks.
QString headerKey(const QString &name);
// "OURFIELD = their column" lines ('#' begins a comment); a field the kind lacks refuses the file
// (ImportError).
std::map<std::string, QString> readMapping(const QString &path, const std::vector<Field> &fields);
// A cell of the rejects file (';'-separated, quoted when it must be).
QString csvCell(const QString &text);
// Stored and given values compare as texts when either is one, else as numbers.
bool sameValue(const QVariant &a, const QVariant &b);
void bindValue(Statement &st, int index, const QVariant &v);
QVariant columnValue(const Statement &st, int column);

// Reads the raw cell as the field's value into the record: an empty cell of a text is the empty
// text, an empty number, date or flag is not given. The reason when the cell is no such value.
std::optional<QString> parseCell(const Field &field, const QString &raw, DecimalMark decimal,
                                 Record &into);

// The file's columns of a kind's fields, by our names or the mapping file's.
class FieldColumns
{
public:
    // Throws ImportError for a mapping that names a field we lack or a column the file lacks,
    // and when one of the required fields has no column.
    FieldColumns(const std::vector<QString> &header, const std::vector<Field> &fields,
                 const QString &mappingFile, const std::vector<const char *> &required);
    bool has(const char *field) const;
    // The trimmed cell of the field's column (empty when the file has no such column).
    QString raw(const std::vector<QString> &cells, const char *field) const;
    // The file's name of the field's column (our name when the file has none).
    QString header(const char *field) const;
    // The row's values of the file's columns, or why it is rejected; a key field must not be
    // empty.
    std::optional<Rejection> parse(const std::vector<QString> &cells, DecimalMark decimal,
                                   const std::vector<const char *> &keys, Record &into) const;

private:
    std::vector<QString> m_header;
    std::vector<std::pair<const Field *, int>> m_columns; // field, its column in the file
};

// The rejected rows of a file: SATIR;SUTUN;NEDEN and the row's cells, UTF-8 with BOM; made at
// the first rejected row.
class RejectsFile
{
public:
    explicit RejectsFile(const QString &path);
    void setHeader(const std::vector<QString> &header) { m_header = header; }
    void write(qint64 line, const QString &column, const QString &reason,
               const std::vector<QString> &cells);
    // Closes the file; its path when rows were written to it, else empty.
    QString finish();
    qint64 count() const { return m_count; }

private:
    QFile m_file;
    std::vector<QString> m_header;
    qint64 m_count = 0;
};

// Thrown inside the import's transaction to roll it back without an error.
struct RollBack
{
};

} // namespace kervo::appserver::erp
