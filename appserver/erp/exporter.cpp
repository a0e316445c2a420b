/*
 * Writes the outbox's waiting records of one kind into CSV, JSON or XLSX files in a folder for the
 * ERP, and marks them exported. exportOutbox first finishes batches left unfinished in erp_parti
 * and removes leftover temporary files. For each batch it then reads the records with readItem,
 * writes and syncs a temporary file, records the batch and claims its outbox rows in one
 * transaction, renames the file into place and syncs the folder, and finally marks the batch done.
 * erp_giden.PARTI and AKTARILDI, together with erp_parti.BITTI, carry the state between these
 * steps, so a run stopped between any two of them leaves something the next run can complete.
 */
#include "erp/exporter.h"

#include "calls/outbox.h"
#include "calls/servertime.h"
#include "erp/stoppoint.h"
#include "storage/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <nlohmann/json.hpp>
#include <xlsxwriter.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kervo::appserver::erp {

namespace {

using Fields = std::vector<std::pair<std::string, QVariant>>;

// One record of a file: its own fields and, for an order, its lines.
struct Item
{
    // The fields keep the query's column order, with ANAHTAR inserted second. The CSV header and
    // the XLSX columns follow that order.
    Fields head;
    std::vector<Fields> lines;
};

// Reads the current row into name/value pairs. Names are upper-cased, so headers come out the same
// whatever case the database reports aliases in. Integers become qint64, reals become double, NULL
// becomes an empty QString, and anything else becomes text.
Fields readRow(const Statement &st)
{
    Fields f;
    for (int i = 0; i < st.columnCount(); ++i) {
        std::string name = st.columnName(i);
        for (char &c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        QVariant v;
        switch (st.columnType(i)) {
        case ValueType::Integer:
            v = qint64(st.int64(i));
            break;
        case ValueType::Real:
            v = st.real(i);
            break;
        case ValueType::Null:
            v = QString();
            break;
        default:
            v = st.qstring(i);
        }
        f.emplace_back(std::move(name), std::move(v));
    }
    return f;
}

Item readItem(Database &db, std::string_view kind, qint64 number)
{
    Item item;
    // An order is its joined head row plus its lines. Any other kind is read as a row of
    // giden_mail by SIRANO.
    if (kind == kOutboxOrder) {
        Statement head = db.prepare(
            "SELECT s.IDNO AS IDNO, s.TARIH AS TARIH, c.CARIKOD AS CARIKOD, c.CARIADI AS CARIADI,"
            " COALESCE(k.ADI, '') AS KULLANICI, COALESCE(t.ADI, '') AS TESLIM,"
            " COALESCE(kt.ADI, '') AS KARGOTURU, COALESCE(kg.ADI, '') AS KARGO,"
            " s.VERENINNOTU AS VERENINNOTU, s.DURUM AS DURUM, s.KUR AS KUR, s.TUTAR AS TUTAR,"
            " s.INDIRIMTUTAR AS INDIRIMTUTAR, s.NETTUTAR AS NETTUTAR, s.VERGI AS VERGI,"
            " s.KDVDAHIL AS KDVDAHIL"
            " FROM siparis s JOIN cariler c ON c.CARINO = s.CARINO"
            " LEFT JOIN kullanicilar k ON k.SIRANO = s.VERENIDNO"
            " LEFT JOIN teslim t ON t.TESLIMID = s.TESLIMID"
            " LEFT JOIN kargo_tur kt ON kt.KARGOTURID = s.KARGOTURID"
            " LEFT JOIN kargo kg ON kg.SIRANO = s.KARGOID WHERE s.IDNO = ?");
        head.bind(1, std::int64_t(number));
        // A number with no order row stops the export of the whole batch with ExportError.
        if (!head.step())
            throw ExportError("siparişin kaydı yok: " + std::to_string(number));
        item.head = readRow(head);
        // Lines are inner-joined to stok for the item code, so a line whose STOKNO has no stok row
        // does not appear in the file.
        Statement lines = db.prepare(
            "SELECT l.SIRANO AS SATIRNO, st.KOD AS STOKKOD, l.BARKOD AS BARKOD,"
            " l.STOKADI AS STOKADI, l.MIKTAR AS MIKTAR, l.BIRIMFIYAT AS BIRIMFIYAT,"
            " l.INDIRIMORANI1 AS INDIRIMORANI1, l.INDIRIMORANI2 AS INDIRIMORANI2,"
            " l.INDIRIMORANI3 AS INDIRIMORANI3, l.NETTUTAR AS SATIRNETTUTAR, l.KDV AS KDV,"
            " l.KDVLITUTAR AS KDVLITUTAR, l.KUR AS SATIRKUR, l.KURTL AS KURTL,"
            " l.ACIKLAMA AS ACIKLAMA"
            " FROM siparis_satir l JOIN stok st ON st.STOKNO = l.STOKNO"
            " WHERE l.IDNO = ? ORDER BY l.SIRANO");
        lines.bind(1, std::int64_t(number));
        // Lines come in SIRANO order, which is the order they appear in under SATIRLAR and in the
        // flat rows.
        while (lines.step())
            item.lines.push_back(readRow(lines));
    } else {
        // The password a request asks for never leaves: not even its hash.
        Statement head = db.prepare(
            "SELECT SIRANO, TARIH, TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, ADRES2, ILCE,"
            " SEHIR, TELEFON, FAX, VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, MAIL,"
            " KARGOAMBAR, KONU FROM giden_mail WHERE SIRANO = ?");
        head.bind(1, std::int64_t(number));
        if (!head.step())
            throw ExportError("mailin kaydı yok: " + std::to_string(number));
        item.head = readRow(head);
    }
    // ANAHTAR goes right after the first column (IDNO for an order, SIRANO for a mail), so every
    // record carries its outbox key in second place.
    item.head.insert(item.head.begin() + 1, {"ANAHTAR", outboxKey(kind, number)});
    return item;
}

// Integers and reals keep their JSON number types. Everything else, including NULLs read as empty
// strings, becomes a JSON string, in the fields' own order.
nlohmann::ordered_json toJson(const Fields &fields)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto &[name, v] : fields) {
        if (v.typeId() == QMetaType::LongLong)
            j[name] = v.toLongLong();
        else if (v.typeId() == QMetaType::Double)
            j[name] = v.toDouble();
        else
            j[name] = v.toString().toStdString();
    }
    return j;
}

nlohmann::ordered_json itemJson(const Item &item)
{
    nlohmann::ordered_json j = toJson(item.head);
    // An order always gets a SATIRLAR array, even an empty one, because its head has IDNO. A
    // mail's head has SIRANO instead, so it gets none.
    if (!item.lines.empty() || j.contains("IDNO")) {
        j["SATIRLAR"] = nlohmann::ordered_json::array();
        for (const Fields &l : item.lines)
            j["SATIRLAR"].push_back(toJson(l));
    }
    return j;
}

// The flat rows of a table file: one per order line (the order's fields repeated), one per mail.
std::vector<Fields> flatRows(const std::vector<Item> &items)
{
    std::vector<Fields> rows;
    for (const Item &item : items) {
        // A record without lines, either a mail or an order whose lines all failed the stok join,
        // is one row of head fields. Otherwise each line gives one row: the head's fields followed
        // by the line's. An order of 3 lines gives 3 rows.
        if (item.lines.empty()) {
            rows.push_back(item.head);
            continue;
        }
        for (const Fields &line : item.lines) {
            Fields row = item.head;
            row.insert(row.end(), line.begin(), line.end());
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Reals get two decimals and a decimal comma, so 1234.5 becomes 1234,50. Integers and text are
// written as they are.
QString csvCell(const QVariant &v)
{
    QString text;
    if (v.typeId() == QMetaType::Double)
        text = QString::number(v.toDouble(), 'f', 2).replace(u'.', u',');
    else
        text = v.toString();
    // A cell holding ';', a quote or a line break is quoted, with its quotes doubled: a"b becomes
    // "a""b".
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r')) {
        text.replace(u'"', QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

QByteArray csvBytes(const std::vector<Item> &items)
{
    const std::vector<Fields> rows = flatRows(items);
    // The UTF-8 byte order mark comes first even when there are no rows, so an empty export is
    // just those three bytes.
    QByteArray out = "\xEF\xBB\xBF";
    if (rows.empty())
        return out;
    QStringList header;
    // The header is the first flat row's field names.
    for (const auto &[name, v] : rows.front())
        header << QString::fromStdString(name);
    // Lines end with CRLF, the header's as well as each row's.
    out += header.join(u';').toUtf8() + "\r\n";
    for (const Fields &row : rows) {
        QStringList cells;
        for (const auto &[name, v] : row)
            cells << csvCell(v);
        out += cells.join(u';').toUtf8() + "\r\n";
    }
    return out;
}

void writeXlsx(const QString &path, const std::vector<Item> &items)
{
    const std::vector<Fields> rows = flatRows(items);
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        throw ExportError("dosya yazılamadı: " + path.toStdString());
    // A single worksheet holds every row. The header goes in row 0 and the data starts at row 1.
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Kayitlar");
    if (!rows.empty()) {
        lxw_col_t c = 0;
        for (const auto &[name, v] : rows.front())
            worksheet_write_string(sheet, 0, c++, name.c_str(), nullptr);
    }
    lxw_row_t r = 1;
    for (const Fields &row : rows) {
        lxw_col_t c = 0;
        for (const auto &[name, v] : row) {
            // Integers and reals are written as numbers (integers through double). Everything else
            // is written as a UTF-8 string.
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
            ++c;
        }
        ++r;
    }
    // The workbook is written out at close, so close's result is what tells whether the file was
    // made.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw ExportError("dosya yazılamadı: " + path.toStdString());
}

// Makes the file's bytes, or the folder's entries (a rename), survive a crash of the machine.
void syncPath(const QString &path, bool directory)
{
    // A directory can only be opened read-only, which is enough to fsync it.
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY : O_RDWR);
    if (fd < 0)
        throw ExportError("eşitlenemedi: " + path.toStdString());
    // The descriptor is closed before the result is checked, so it is released on both paths.
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw ExportError("eşitlenemedi: " + path.toStdString());
}

void writeFile(const QString &path, ExportFormat format, std::string_view kind,
               const std::vector<Item> &items)
{
    if (format == ExportFormat::Xlsx) {
        writeXlsx(path, items);
    } else {
        QByteArray bytes;
        if (format == ExportFormat::Csv) {
            bytes = csvBytes(items);
        } else {
            nlohmann::ordered_json j;
            j["TUR"] = std::string(kind);
            j["KAYITLAR"] = nlohmann::ordered_json::array();
            for (const Item &item : items)
                j["KAYITLAR"].push_back(itemJson(item));
            // JSON files are indented by two spaces and end with a newline. The wrapper names the
            // kind in TUR and holds the records under KAYITLAR.
            bytes = QByteArray::fromStdString(j.dump(2)) + '\n';
        }
        QFile f(path);
        // A short write counts as a failed write.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw ExportError("dosya yazılamadı: " + path.toStdString());
        f.close();
    }
    // Each format, XLSX included, is synced after it is closed, before the caller records the
    // batch as taken.
    syncPath(path, false);
}

const char *extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Json:
        return "json";
    case ExportFormat::Xlsx:
        return "xlsx";
    default:
        return "csv";
    }
}

// The records of a file that was taken are marked written, and the file is done.
void markDone(Database &db, const QString &name)
{
    // Marking the rows and the batch in one transaction means a batch is never BITTI while its
    // rows still lack AKTARILDI.
    db.transaction([&] {
        Statement rows = db.prepare("UPDATE erp_giden SET AKTARILDI = ? WHERE PARTI = ?");
        // AKTARILDI gets the current time, which keeps these rows out of the waiting query of
        // later runs.
        rows.bind(1, nowIso()).bind(2, name);
        rows.run();
        Statement batch = db.prepare("UPDATE erp_parti SET BITTI = 1 WHERE ADI = ?");
        batch.bind(1, name);
        batch.run();
    });
}

void renameIntoPlace(const QString &temporary, const QString &target)
{
    // The rename happens within one folder, so the ERP sees either no file or the whole one.
    // Syncing the folder afterwards makes the new name itself durable.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(target).constData()) != 0)
        throw ExportError("dosya yerine konamadı: " + target.toStdString());
    syncPath(QFileInfo(target).absolutePath(), true);
}

// Files of a run killed after its records were taken: a temporary file still there was not
// renamed yet; one gone was (the ERP may have taken the file away since).
int finishInterrupted(Database &db)
{
    // All open batches are read before any of them is changed, so markDone's updates never run
    // while this statement is still stepping over erp_parti.
    std::vector<std::tuple<QString, QString, QString>> open;
    Statement st = db.prepare("SELECT ADI, GECICI, HEDEF FROM erp_parti WHERE BITTI = 0");
    while (st.step())
        open.emplace_back(st.qstring(0), st.qstring(1), st.qstring(2));
    for (const auto &[name, temporary, target] : open) {
        if (QFileInfo::exists(temporary))
            renameIntoPlace(temporary, target);
        // A batch is marked done whether or not its temporary file was still there, so its rows
        // are never exported a second time.
        markDone(db, name);
    }
    // The count of batches finished here goes into ExportReport.finished.
    return int(open.size());
}

} // namespace

ExportReport exportOutbox(Database &db, const ExportOptions &o)
{
    ExportReport report;
    const QDir folder(o.folder);
    if (!folder.exists())
        throw ExportError("klasör yok: " + o.folder.toStdString());
    // Open batches are finished before the cleanup below, because their temporary files match the
    // same .kervo-*.tmp pattern and would otherwise be deleted.
    report.finished = finishInterrupted(db);

    // Temporary files of a run killed before it took their records: those records are still
    // waiting and go into this run's files.
    for (const QString &stale :
         folder.entryList({QStringLiteral(".kervo-*.tmp")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(stale));

    std::vector<std::pair<qint64, qint64>> waiting; // outbox SIRANO, record
    {
        Statement st =
            db.prepare("SELECT SIRANO, KAYITNO FROM erp_giden"
                       " WHERE TUR = ? AND PARTI = '' AND AKTARILDI = '' ORDER BY SIRANO");
        st.bind(1, o.kind);
        while (st.step())
            waiting.emplace_back(st.int64(0), st.int64(1));
    }
    // With nothing waiting, the report carries only the count of finished batches.
    if (waiting.empty())
        return report;

    std::vector<std::vector<std::pair<qint64, qint64>>> batches;
    // One batch per record when filePerRecord is set. Otherwise every waiting record goes into one
    // batch and one file.
    if (o.filePerRecord) {
        for (const auto &w : waiting)
            batches.push_back({w});
    } else {
        batches.push_back(waiting);
    }
    const QString kind = QString::fromLatin1(o.kind.data(), qsizetype(o.kind.size()));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const auto &batch : batches) {
        // With kind K, a per-record file is named K-<record>.<ext>, e.g. K-1001.csv. A per-run
        // file is K-<stamp>-<first outbox SIRANO>.<ext>, e.g. K-20261213-101500-42.json, so two
        // runs in one second still differ by their first waiting row.
        const QString name = o.filePerRecord ? QStringLiteral("%1-%2.%3")
                                                   .arg(kind)
                                                   .arg(batch.front().second)
                                                   .arg(QLatin1String(extension(o.format)))
                                             : QStringLiteral("%1-%2-%3.%4")
                                                   .arg(kind, stamp)
                                                   .arg(batch.front().first)
                                                   .arg(QLatin1String(extension(o.format)));
        const QString target = folder.absoluteFilePath(name);
        // The temporary file is a hidden name in the same folder, so the rename stays inside one
        // file system and the stale cleanup can find it.
        const QString temporary =
            folder.absoluteFilePath(QStringLiteral(".kervo-") + name + QStringLiteral(".tmp"));
        // An existing target stops the run before this batch is read. Batches this run already
        // finished stay done and counted in the files written.
        if (QFileInfo::exists(target))
            throw ExportError("dosya zaten var: " + target.toStdString());

        std::vector<Item> items;
        for (const auto &[outbox, record] : batch)
            items.push_back(readItem(db, o.kind, record));
        writeFile(temporary, o.format, o.kind, items);
        stopPoint("export-written");

        // Taken: from here on the next run finishes this file rather than writing another.
        db.transaction([&] {
            Statement file =
                db.prepare("INSERT INTO erp_parti (ADI, GECICI, HEDEF, TARIH) VALUES (?, ?, ?, ?)");
            file.bind(1, name).bind(2, temporary).bind(3, target).bind(4, nowIso());
            file.run();
            Statement take =
                db.prepare("UPDATE erp_giden SET PARTI = ? WHERE SIRANO = ? AND PARTI = ''");
            for (const auto &[outbox, record] : batch) {
                // The statement is reset before each rebind, so it is prepared once for the whole
                // batch.
                take.reset();
                take.bind(1, name).bind(2, std::int64_t(outbox));
                take.run();
                if (db.changes() != 1)
                    throw ExportError("kayıt başka bir aktarımda: " + std::to_string(outbox));
            }
        });
        stopPoint("export-taken");
        renameIntoPlace(temporary, target);
        stopPoint("export-renamed");
        // Only after the rename is durable are the records marked exported. A stop between the two
        // is completed by finishInterrupted at the next run.
        markDone(db, name);
        report.records += int(batch.size());
        report.files << target;
    }
    return report;
}

// Gives the same JSON as one element of KAYITLAR, but compact, and throws ExportError when the
// record does not exist.
QByteArray outboxRecordJson(Database &db, std::string_view kind, qint64 number)
{
    return QByteArray::fromStdString(itemJson(readItem(db, kind, number)).dump());
}

} // namespace kervo::appserver::erp
