#pragma once

#include "platform/grid/gridcolumn.h"

#include <QList>
#include <QString>

#include <vector>

namespace kervo {

class LocalTable;

// One column of a spreadsheet export: the caption of its header cell and the table field whose
// typed values fill it (-1: an empty column).
struct XlsxColumn
{
    QString caption;
    int field = -1;
    CellKind kind = CellKind::Text;
    int widthPixels = 0;
};

// Writes rows of a table as an .xlsx workbook with one sheet: a header row of captions, then one
// row per table row given, in that order. Cells keep their types: numbers stay numbers (money
// with "#,##0.00", other number pictures translated), dates stay dates with a date format,
// booleans stay booleans. The file is written beside the target under a temporary name and
// renamed over the target only when complete, so a failed write leaves no file behind; false
// and a Turkish reason in error on failure.
bool writeXlsx(const QString &path, const LocalTable &table, const QList<XlsxColumn> &columns,
               const std::vector<int> &rows, QString *error = nullptr);

// The chosen file name with its extension replaced by ".xlsx" (added when it has none): an
// .xlsx workbook under another extension opens with a format warning.
QString xlsxFileName(const QString &chosen);

// Excel number format for a display picture such as "#,###,##0.00" ("#,##0.00").
QString excelNumberFormat(const QString &picture);

} // namespace kervo
