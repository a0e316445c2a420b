#pragma once

#include "wire/columntype.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kervo::wire {

// A result table written straight to its JSON text as rows come, without a cell object per
// value: {"columns": [{"name": .., "type": ..}, ...], "rows": [[cell, ...], ...]}.
class TableWriter
{
public:
    TableWriter();
    void addColumn(std::string_view name, ColumnType type);
    int columnCount() const { return int(m_types.size()); }
    ColumnType columnType(int column) const { return m_types[size_t(column)]; }
    void beginRow();
    void addNull();
    void addInt(qint64 value);
    void addDouble(double value); // not finite: written as null
    void addBool(bool value);
    void addString(std::string_view utf8);
    void addString(const QString &text);
    void addString(const char *utf8) { addString(std::string_view(utf8)); }
    // Takes "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" and SQL's "YYYY-MM-DD HH:MM:SS[.fff]" (see
    // parseDateTime); any other text is no date and goes out empty.
    void addDateTime(std::string_view isoText);
    void addBlob(std::string_view bytes); // written as base64
    void endRow();
    int rowCount() const { return m_rows; }
    // The text of the rows written so far, shared: what a cache of encoded answers keeps. No row
    // may be added afterwards.
    std::shared_ptr<const std::string> sharedRows();
    // The rows of another writer of the same columns (its sharedRows(), rows of them) in place of
    // rows written here; only on a writer without rows. Not copied until finish().
    void setSharedRows(std::shared_ptr<const std::string> rowsText, int rows);
    // The complete JSON text; the writer is spent afterwards.
    std::string finish();

private:
    void separator();
    std::vector<ColumnType> m_types;
    std::string m_columns;
    std::string m_rowsText;
    std::shared_ptr<const std::string> m_sharedRows;
    int m_rows = 0;
    int m_cell = 0;
};

} // namespace kervo::wire
