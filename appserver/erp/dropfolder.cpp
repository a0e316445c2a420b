/*
 * Scans a drop folder on each call, imports the files whose size and modification time match the
 * previous scan, and moves each into done/ or failed/ with a text report beside it.
 * importDropFolder compares a fresh listing with the caller's FolderLook and hands each settled
 * file to importFile, using the kind given by the name's prefix. settle then moves the file and
 * record logs the outcome. The new listing replaces the old one only after every file is handled.
 * DropFolderWatcher owns a periodic database task whose lambda keeps its own FolderLook between
 * runs, so stability is judged between consecutive runs of that task.
 */
#include "erp/dropfolder.h"

#include "calls/servertime.h"
#include "erp/importer.h"
#include "erp/importlog.h"
#include "storage/database.h"
#include "storage/periodictask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kervo::appserver::erp {

namespace {

// Moves the file (and its rejects file) into the sub-folder with its report beside it.
void settle(const QDir &dir, const QString &name, const char *subFolder, const QString &report,
            const QString &rejects)
{
    // The sub-folder is created on demand under the watched folder, so done/ and failed/ need not
    // exist beforehand.
    dir.mkpath(QString::fromLatin1(subFolder));
    const QDir to(dir.filePath(QString::fromLatin1(subFolder)));
    QString target = to.filePath(name);
    // A file of the same name imported before keeps its place: this one gets the time added.
    if (QFileInfo::exists(target))
        target = to.filePath(nowIso().replace(u':', u'-') + u'-' + name);
    QFile::rename(dir.filePath(name), target);
    // The rejects file the import wrote travels with the source and is named after its final
    // target, e.g. failed/stok-1.csv.red.csv.
    if (!rejects.isEmpty() && QFileInfo::exists(rejects))
        QFile::rename(rejects, target + QStringLiteral(".red.csv"));
    // The report follows the final target too, so after a name clash it carries the same time
    // prefix as the moved file.
    QFile out(target + QStringLiteral(".rapor.txt"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(report.toUtf8());
}

// The folder's result in the record of imports the console shows; a database that cannot take
// it costs the line, not the import.
void record(Database &db, const QString &name, const QString &kind, bool stored,
            const ImportReport &counts, const QString &report)
{
    ImportEntry e;
    e.date = nowIso();
    e.source = QString::fromUtf8(kImportFromFolder);
    e.kind = kind;
    e.fileName = name;
    e.stored = stored;
    e.counts = counts;
    e.report = report;
    try {
        recordImport(db, e);
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "import-dir: kayıt yazılamadı: %s\n", ex.what());
    }
}

} // namespace

// Works in two passes over the name-sorted listing. The first stores every file's pair in now. The
// second imports only names whose pair in previous equals the pair in now.
int importDropFolder(Database &db, const QString &folder, FolderLook &previous)
{
    const QDir dir(folder);
    FolderLook now;
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        // The pair is the size in bytes and the modification time in milliseconds since the epoch.
        // A file still being written differs in one of them between looks.
        now[name] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    int handled = 0;
    for (const QString &name : names) {
        const auto before = previous.find(name);
        // Every file present when the watcher starts is absent from its empty look, so it waits
        // one interval. For example, stok-a.csv seen at 1200 bytes twice with the same time is
        // imported at the second look.
        if (before == previous.end() || before->second != now[name])
            continue; // new or still changing: looked at again next time
        // Temporary and hidden names are skipped without being counted or moved, however long they
        // stay unchanged.
        if (name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".part")) ||
            name.startsWith(u'.'))
            continue;
        const QString suffix = QFileInfo(name).suffix().toLower();
        // The kind comes from the text before the first '-', lower-cased, so 'Stok-2026.CSV' gives
        // prefix 'stok'. A name without '-' offers its whole name as the prefix, which then
        // matches no kind.
        const QString kind = kindOfPrefix(name.section(u'-', 0, 0).toLower());
        // handled counts every file that was imported or sent to failed/, including those of
        // unknown kind, but not skipped names.
        ++handled;
        if (kind.isEmpty() || (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))) {
            const QString report =
                QStringLiteral("%1: bilinmeyen dosya (ön ekler: stok-, cari-, satici-, kur-, "
                               "siparis-, teslimat-; uzantı .csv ya da .xlsx)\n")
                    .arg(nowIso());
            settle(dir, name, "failed", report, QString());
            record(db, name, kind, false, ImportReport(), report);
            continue;
        }
        ImportOptions o;
        o.kind = kind;
        o.file = dir.filePath(name);
        QString report = QStringLiteral("%1 %2 (%3)\n").arg(nowIso(), name, kind);
        // ok becomes true only when importFile reports written. A refused import with rejected
        // rows and a thrown error both send the file to failed/.
        bool ok = false;
        QString rejects;
        ImportReport counts;
        try {
            const ImportReport r = importFile(db, o);
            counts = r;
            rejects = r.rejectsFile;
            report += r.summary() + QStringLiteral(" (%1)\n").arg(r.encoding);
            ok = r.written;
            if (r.refused)
                report += QStringLiteral("Reddedilen satırlar var: hiçbir şey yazılmadı.\n");
        } catch (const std::exception &e) {
            report += QStringLiteral("İçe aktarılmadı: %1\n").arg(QString::fromUtf8(e.what()));
        }
        settle(dir, name, ok ? "done" : "failed", report, rejects);
        record(db, name, kind, ok, counts, report);
        std::fprintf(stderr, "import-dir: %s", report.toUtf8().constData());
    }
    // The look is replaced only after all files are handled. A file moved away this time is
    // therefore simply missing next time and is never compared again.
    previous = std::move(now);
    return handled;
}

// The lambda holds the folder and its own FolderLook by value and is mutable, so every run of the
// task reads and updates the same look.
DropFolderWatcher::DropFolderWatcher(std::string location, QString folder,
                                     std::chrono::milliseconds interval)
    : m_task(std::make_unique<PeriodicDatabaseTask>(
          "import-dir", std::move(location), interval,
          [folder = std::move(folder), look = FolderLook()](Database &db) mutable {
              importDropFolder(db, folder, look);
          }))
{
}

// Defined here, where PeriodicDatabaseTask is a complete type, so the unique_ptr can destroy it.
DropFolderWatcher::~DropFolderWatcher() = default;

} // namespace kervo::appserver::erp
