#include "admin/copydatabase.h"

#include "calls/accounts.h"
#include "publishing/publishing.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <optional>

namespace kervo::appserver {

namespace {

// Tables the schema itself writes rows into; the copy replaces those rows with the source's.
bool filledBySchema(const std::string &table)
{
    return table == "ayarlar" || table == "siparis_durum" || table == "stok_surum";
}

std::int64_t rowCount(Database &db, const std::string &table)
{
    return db.scalarInt("SELECT COUNT(*) FROM " + table).value_or(0);
}

bool sameName(const std::string &a, const std::string &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// One value of a source row, kept until its batch is written.
struct Value
{
    ValueType type = ValueType::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes; // text or blob
};

// Rows per INSERT: many rows a statement spare the round trips of one each, within the
// parameter limits of both products (SQLite 32766, PostgreSQL 65535).
int rowsPerInsert(int columns)
{
    return std::clamp(30000 / std::max(1, columns), 1, 500);
}

std::string insertSql(const std::string &table, const std::string &names, int columns, int rows)
{
    std::string row = "(";
    for (int i = 0; i < columns; ++i)
        row += i ? ", ?" : "?";
    row += ')';
    std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES ";
    for (int r = 0; r < rows; ++r)
        sql += (r ? ", " : "") + row;
    return sql;
}

void bindValue(Statement &st, int index, const Value &v)
{
    switch (v.type) {
    case ValueType::Null:
        st.bindNull(index);
        break;
    case ValueType::Integer:
        st.bind(index, v.integer);
        break;
    case ValueType::Real:
        st.bind(index, v.real);
        break;
    case ValueType::Text:
        st.bind(index, std::string_view(v.bytes));
        break;
    case ValueType::Blob:
        st.bindBlob(index, v.bytes);
        break;
    }
}

// Copies the rows of one table, column by column as the source has them, many rows a statement.
void copyRows(Database &from, Database &to, const SchemaTable &table)
{
    Statement read = from.prepare("SELECT * FROM " + table.name);
    int columns = 0;
    std::string names;
    std::vector<bool> bytes;
    std::vector<Value> pending; // rows waiting for their INSERT, column by column
    std::optional<Statement> full;
    int batch = 0;
    const auto flush = [&](int rows) {
        if (rows == 0)
            return;
        Statement partial = rows == batch ? Statement(std::move(*full))
                                          : to.prepare(insertSql(table.name, names, columns, rows));
        partial.reset();
        for (size_t i = 0; i < size_t(rows) * size_t(columns); ++i)
            bindValue(partial, int(i) + 1, pending[i]);
        partial.run();
        if (rows == batch)
            full.emplace(std::move(partial));
        pending.clear();
    };
    while (read.step()) {
        if (!full) {
            // The columns are known once the source answered a row (PostgreSQL).
            columns = read.columnCount();
            for (int i = 0; i < columns; ++i) {
                const std::string name = read.columnName(i);
                bytes.push_back(
                    std::any_of(table.bytesColumns.begin(), table.bytesColumns.end(),
                                [&](const std::string &b) { return sameName(b, name); }));
                names += (i ? ", " : "") + name;
            }
            batch = rowsPerInsert(columns);
            full.emplace(to.prepare(insertSql(table.name, names, columns, batch)));
        }
        for (int i = 0; i < columns; ++i) {
            Value v;
            v.type = bytes[size_t(i)] && !read.isNull(i) ? ValueType::Blob : read.columnType(i);
            switch (v.type) {
            case ValueType::Null:
                break;
            case ValueType::Integer:
                v.integer = read.int64(i);
                break;
            case ValueType::Real:
                v.real = read.real(i);
                break;
            case ValueType::Text:
                v.bytes = std::string(read.text(i));
                break;
            case ValueType::Blob:
                v.bytes = std::string(read.blob(i));
                break;
            }
            pending.push_back(std::move(v));
        }
        if (pending.size() == size_t(batch) * size_t(columns))
            flush(batch);
    }
    if (columns > 0)
        flush(int(pending.size() / size_t(columns)));
}

// The documents of from's folder into to's database as pieces (to keeps no folder): each file,
// read a piece at a time, becomes its record's pieces. Answers the number of pieces made.
qint64 documentsIntoDatabase(Database &from, Database &to)
{
    const qint64 before = to.scalarInt("SELECT COUNT(*) FROM belge_parca").value_or(0);
    Statement files = from.prepare("SELECT SIRANO, DEPOADI FROM belge WHERE DEPOADI <> ''");
    Statement moved = to.prepare("UPDATE belge SET DEPOADI = '', BOYUT = ? WHERE SIRANO = ?");
    while (files.step()) {
        const int number = files.int32(0);
        const QString path = documentFile(from, number, files.qstring(1));
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            throw AdminError(
                "belge " + std::to_string(number) +
                " dosyası belge klasöründe bulunamadı: " + files.qstring(1).toStdString());
        const qint64 size = storeDocumentPieces(to, number, file);
        moved.reset();
        moved.bind(1, size).bind(2, number);
        moved.run();
    }
    return to.scalarInt("SELECT COUNT(*) FROM belge_parca").value_or(0) - before;
}

} // namespace

std::vector<CopiedTable> copyDatabase(Database &from, Database &to)
{
    if (!hasSchema(from))
        throw AdminError("kaynak veritabanında sunucu şeması yok");
    createSchema(from); // a source of an earlier schema is brought up to this one first
    createSchema(to);
    const std::vector<SchemaTable> tables = schemaTables();
    for (const SchemaTable &t : tables) {
        if (!filledBySchema(t.name) && rowCount(to, t.name) > 0)
            throw AdminError("hedef veritabanı boş değil (" + t.name +
                             " tablosunda satır var); kopya yalnızca boş bir veritabanına yapılır");
    }
    std::vector<CopiedTable> report;
    to.transaction([&] {
        for (auto it = tables.rbegin(); it != tables.rend(); ++it)
            to.exec("DELETE FROM " + it->name);
        beginStockBulkLoad(to);
        for (const SchemaTable &t : tables)
            copyRows(from, to, t);
        endStockBulkLoad(to);
        for (const SchemaTable &t : tables) {
            CopiedTable c{t.name, rowCount(from, t.name), rowCount(to, t.name)};
            if (c.sourceRows != c.targetRows)
                throw AdminError(t.name + " tablosunda satır sayıları tutmuyor: kaynakta " +
                                 std::to_string(c.sourceRows) + ", hedefte " +
                                 std::to_string(c.targetRows));
            report.push_back(c);
        }
        if (documentsInDatabase(to) && !documentsInDatabase(from)) {
            const qint64 pieces = documentsIntoDatabase(from, to);
            for (CopiedTable &c : report)
                if (c.name == "belge_parca")
                    c.targetRows += pieces;
        }
    });
    return report;
}

} // namespace kervo::appserver
