#include "platform/grid/xlsxexport.h"

#include "platform/table/localtable.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#if defined(_WIN32)
#include "platform/system/win32services.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kervo {

namespace {
constexpr int kMaxStringLength = 32767; // longest text an .xlsx cell holds
constexpr int kMaxRows = 1048576;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isDateOnly(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0);
}

lxw_datetime toLxw(const QDateTime &dt)
{
    lxw_datetime d{};
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second() + dt.time().msec() / 1000.0;
    return d;
}

// Closes a workbook on every path out of writeXlsx; closing is also what writes the file.
struct Workbook
{
    lxw_workbook *book = nullptr;
    lxw_error close()
    {
        lxw_workbook *b = book;
        book = nullptr;
        return b ? workbook_close(b) : LXW_NO_ERROR;
    }
    ~Workbook() { close(); }
};
} // namespace

QString xlsxFileName(const QString &chosen)
{
    if (chosen.isEmpty())
        return chosen;
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A leading dot names a hidden file, not an extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString dir = chosen.left(chosen.size() - name.size());
    return dir + stem + QStringLiteral(".xlsx");
}

QString excelNumberFormat(const QString &picture)
{
    const int dot = int(picture.indexOf(QLatin1Char('.')));
    const QString intPart = dot >= 0 ? picture.left(dot) : picture;
    int zeros = 0;
    int hashes = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < picture.size(); ++i) {
            if (picture[i] == QLatin1Char('0'))
                ++zeros;
            else if (picture[i] == QLatin1Char('#'))
                ++hashes;
        }
    }
    QString format =
        intPart.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (zeros + hashes > 0)
        format +=
            QLatin1Char('.') + QString(zeros, QLatin1Char('0')) + QString(hashes, QLatin1Char('#'));
    return format;
}

bool writeXlsx(const QString &path, const LocalTable &table, const QList<XlsxColumn> &columns,
               const std::vector<int> &rows, QString *error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("Dosya adı boş."));
        return false;
    }
    if (rows.size() + 1 > size_t(kMaxRows)) {
        setError(error, QStringLiteral("Satır sayısı bir Excel sayfasının sınırını aşıyor."));
        return false;
    }
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        setError(error, QStringLiteral("Klasör bulunamadı: %1")
                            .arg(QDir::toNativeSeparators(folder.absolutePath())));
        return false;
    }
    // The temporary name lives in the target's folder so the final rename stays on one file
    // system and replaces the target in one step.
    std::optional<QTemporaryFile> temp;
    temp.emplace(
        folder.absoluteFilePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.completeBaseName())));
    if (!temp->open()) {
        setError(error, QStringLiteral("Dosya oluşturulamadı: %1 (%2)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                 temp->errorString()));
        return false;
    }
#if defined(_WIN32)
    // libxlsxwriter opens its file with the C runtime's narrow fopen(), which reads the ANSI code
    // page: a folder name outside it (a user name in another script) needs the short name.
    const QByteArray tempName = win32::narrowPath(temp->fileName());
    if (tempName.isEmpty()) {
        setError(error, QStringLiteral("Dosya oluşturulamadı: %1 (klasör adı bu sistemde "
                                       "kullanılamıyor)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath())));
        return false;
    }
#else
    const QByteArray tempName = QFile::encodeName(temp->fileName());
#endif
    temp->close();
#if defined(_WIN32)
    // A closed QTemporaryFile keeps its handle (so that the name stays its own), and that handle
    // lets nobody rename the file: the name is taken over, the handle let go, and the file is
    // removed on every way out but success.
    const QString tempPath = temp->fileName();
    temp->setAutoRemove(false);
    temp.reset();
    auto removeTemp = qScopeGuard([&tempPath] { QFile::remove(tempPath); });
#endif

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as they are written: big grids fit
#if defined(_WIN32)
    // Those rows wait in temporary files, which the C runtime's tmpfile() makes in the root of
    // the drive, where a user without administrator rights may not write: they go beside the
    // target instead.
    QByteArray tempFolder = win32::narrowPath(folder.absolutePath());
    if (!tempFolder.isEmpty())
        options.tmpdir = tempFolder.data();
#endif
    Workbook wb;
    wb.book = workbook_new_opt(tempName.constData(), &options);
    if (!wb.book) {
        setError(error, QStringLiteral("Excel çalışma kitabı oluşturulamadı."));
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(wb.book, "Sayfa1");
    if (!sheet) {
        setError(error, QStringLiteral("Excel sayfası oluşturulamadı."));
        return false;
    }

    lxw_format *header = workbook_add_format(wb.book);
    format_set_bold(header);
    format_set_bg_color(header, 0xE8EDF4);
    format_set_bottom(header, LXW_BORDER_THIN);
    format_set_border_color(header, 0xB4C0D0);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *dateFormat = workbook_add_format(wb.book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(wb.book);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");

    // One number format per column, made once.
    QList<lxw_format *> numberFormats;
    for (const XlsxColumn &c : columns) {
        QString picture;
        if (c.field >= 0 && c.field < table.fieldCount()) {
            const LocalTable::Field &f = table.field(c.field);
            const bool number = f.type == FieldType::Double || f.type == FieldType::Int32 ||
                                f.type == FieldType::Int64;
            if (c.kind == CellKind::Money && number)
                picture = QStringLiteral("#,##0.00");
            else if (number && !f.displayFormat.isEmpty())
                picture = excelNumberFormat(f.displayFormat);
        }
        lxw_format *fmt = nullptr;
        if (!picture.isEmpty()) {
            fmt = workbook_add_format(wb.book);
            format_set_num_format(fmt, picture.toUtf8().constData());
        }
        numberFormats << fmt;
    }

    for (int c = 0; c < columns.size(); ++c) {
        const int px = columns[c].widthPixels > 0 ? columns[c].widthPixels : 80;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(4.0, px / 7.0, 80.0),
                             nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].caption.toUtf8().constData(),
                               header);
    }
    worksheet_set_row(sheet, 0, 20, nullptr);

    lxw_row_t out = 1;
    for (int row : rows) {
        for (int c = 0; c < columns.size(); ++c) {
            const int field = columns[c].field;
            if (field < 0 || field >= table.fieldCount() || table.isNull(row, field))
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (table.field(field).type) {
            case FieldType::Double:
                worksheet_write_number(sheet, out, col, table.asDouble(row, field),
                                       numberFormats[c]);
                break;
            case FieldType::Int32:
            case FieldType::Int64:
                worksheet_write_number(sheet, out, col, double(table.asInt(row, field)),
                                       numberFormats[c]);
                break;
            case FieldType::Boolean:
                worksheet_write_boolean(sheet, out, col, table.asBool(row, field), nullptr);
                break;
            case FieldType::DateTime: {
                const QDateTime dt = table.asDateTime(row, field);
                lxw_datetime d = toLxw(dt);
                worksheet_write_datetime(sheet, out, col, &d,
                                         isDateOnly(dt) ? dateFormat : dateTimeFormat);
                break;
            }
            case FieldType::String: {
                QString text = table.asString(row, field);
                if (text.isEmpty())
                    break;
                if (text.size() > kMaxStringLength)
                    text.truncate(kMaxStringLength);
                worksheet_write_string(sheet, out, col, text.toUtf8().constData(), nullptr);
                break;
            }
            case FieldType::Blob:
                break; // pictures and raw bytes have no cell form
            }
        }
        ++out;
    }
    if (!columns.isEmpty()) {
        worksheet_freeze_panes(sheet, 1, 0);
        worksheet_autofilter(sheet, 0, 0, out - 1, lxw_col_t(columns.size() - 1));
    }

    const lxw_error closed = wb.close();
    if (closed != LXW_NO_ERROR) {
        setError(error, QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                 QString::fromUtf8(lxw_strerror(closed))));
        return false; // the temporary file goes with `temp` (or removeTemp)
    }
#if defined(_WIN32)
    // The data must be on the disk before the name points at it; then the name is replaced in
    // one step, written through.
    const std::wstring tempWide = QDir::toNativeSeparators(tempPath).toStdWString();
    const std::wstring targetWide =
        QDir::toNativeSeparators(target.absoluteFilePath()).toStdWString();
    const HANDLE h = ::CreateFileW(tempWide.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !::FlushFileBuffers(h)) {
        const DWORD err = ::GetLastError();
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        setError(error, QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                 qt_error_string(int(err))));
        return false;
    }
    ::CloseHandle(h);
    if (!::MoveFileExW(tempWide.c_str(), targetWide.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        setError(error, QStringLiteral("Dosya kaydedilemedi: %1 (%2)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                 qt_error_string(int(::GetLastError()))));
        return false;
    }
#else
    // The data must be on the disk before the name points at it.
    const int fd = ::open(tempName.constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        setError(error, QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                 QString::fromLocal8Bit(std::strerror(err))));
        return false;
    }
    ::close(fd);
    // The temporary file was made private; the export gets a new file's usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempName.constData(), 0666 & ~mask);
    if (std::rename(tempName.constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        setError(error, QStringLiteral("Dosya kaydedilemedi: %1 (%2)")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                 QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
#endif
    // It is the target now.
#if defined(_WIN32)
    removeTemp.dismiss();
#else
    temp->setAutoRemove(false);
#endif
    return true;
}

} // namespace kervo
