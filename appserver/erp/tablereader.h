// Reading the files a distributor's ERP writes: CSV with a header row, streamed (a file is never
// held in memory whole), and the values in them (numbers with a decimal comma or point, dates as
// dd.MM.yyyy or ISO).

#pragma once

#include <QString>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kervo::appserver::erp {

// A file that cannot be read as a table at all (missing, not text, no header row).
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class Encoding { Detect, Utf8, Windows1254 };
enum class DecimalMark { Detect, Comma, Point };

struct TextFormat
{
    char separator = 0; // 0: the one of ; , TAB | that the header row holds most of
    Encoding encoding = Encoding::Detect;
    DecimalMark decimal = DecimalMark::Detect;
};

// The rows of a table file one at a time, the header first.
class TableSource
{
public:
    virtual ~TableSource() = default;
    // The next row's cells; false at the end of the file.
    virtual bool next(std::vector<QString> &cells) = 0;
    // The line of the file the last row began on (1 for the header).
    virtual qint64 line() const = 0;
    // How much of the file is read, 0 to 1.
    virtual double progress() const = 0;
    // What the reader found out of the file: its encoding ("UTF-8", "UTF-8 BOM", "Windows-1254").
    virtual QString description() const = 0;
};

// A CSV file: cells separated by the separator, a cell in double quotes may hold the separator,
// line breaks and doubled quotes; UTF-8 with or without its byte order mark, or Windows-1254
// (taken when the start of the file is not UTF-8). Throws FileError when it cannot be opened.
std::unique_ptr<TableSource> openCsv(const QString &path, const TextFormat &format);

// An .xlsx workbook: the rows of its first sheet, or of the sheet named (cells as their text;
// numbers with a decimal point, dates as the day numbers of the spreadsheet). Throws FileError
// when it is no workbook or has no such sheet.
std::unique_ptr<TableSource> openXlsx(const QString &path, const QString &sheet);

// Opens a table file by its name: .xlsx as a workbook, anything else as CSV.
std::unique_ptr<TableSource> openTable(const QString &path, const TextFormat &format,
                                       const QString &sheet = QString());

// A number as ERPs write it: "1234.5", "1234,5", "1.234,50", "1,234.50", " -12 " (the last of
// '.' and ',' is the decimal mark when both stand; a lone one is the decimal mark unless told
// otherwise). Nothing when it is no number.
std::optional<double> parseNumber(const QString &text, DecimalMark decimal = DecimalMark::Detect);
// A date as "dd.MM.yyyy", "dd/MM/yyyy" or ISO "yyyy-MM-dd" (a time after it is ignored), or a
// spreadsheet's day number (days since 1899-12-30, as an .xlsx keeps a date cell), as the ISO
// text the database keeps; nothing when it is no valid date.
std::optional<QString> parseDate(const QString &text);
// A yes/no cell: 1, E, EVET, Y, YES, TRUE, X / 0, H, HAYIR, N, NO, FALSE, empty.
std::optional<bool> parseFlag(const QString &text);

} // namespace kervo::appserver::erp
