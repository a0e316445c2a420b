#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kervo {

// Reads the first sheet of an .xlsx workbook (such as exportXlsx writes) as rows of cell texts:
// shared and inline strings as written, numbers as the file stores them ("3", "12.5"), empty
// cells as empty texts, the columns in their places (a cell of column C is the third text).
// Nothing for a file that is no workbook, with the reason in error.
std::optional<QList<QStringList>> readXlsxRows(const QString &path, QString *error = nullptr);

} // namespace kervo
