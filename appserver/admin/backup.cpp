/*
 * Backs up an SQLite server database, together with the documents it names, into one ustar
 * archive, and restores such an archive. backupDatabase takes a one-moment copy through SQLite's
 * online backup API into a file beside the archive and checks it with checkCopy. It then writes
 * the manifest, the copy and each document file through QSaveFile, so the archive appears only on
 * commit. restoreDatabase reads the archive entry by entry with TarReader into a file and a folder
 * beside the target, checks the copy, moves the documents and renames the copy over the target
 * last. Local structs with destructors remove these temporary files however a function ends.
 */
#include "admin/backup.h"

#include "publishing/publishing.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"
#include "storage/schema.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace kervo::appserver {

namespace {

// Entry names of the archive: restoreDatabase accepts only these two and names under the documents
// prefix, and throws on any other.
constexpr const char *kManifestName = "yedek.txt";
constexpr const char *kDatabaseName = "kervo.sqlite";
constexpr const char *kDocumentsPrefix = "belgeler/";

const char *const kPostgresHint =
    "PostgreSQL veritabanı bu komutla yedeklenmez: pg_dump -Fc -f kervo.dump "
    "postgresql://KULLANICI@SUNUCU/VT ile yedekleyin, pg_restore -d postgresql://... kervo.dump "
    "ile geri yükleyin (belgeler veritabanının içindedir)";

// Owns one connection; sqlite3_close_v2 on a null handle does nothing, and a handle left by a
// failed open is closed too.
struct Sqlite
{
    sqlite3 *db = nullptr;
    ~Sqlite() { sqlite3_close_v2(db); }
};

void openSqlite(Sqlite &s, const std::string &path, int flags)
{
    // A failed open may still leave a handle that carries the error message; with no handle at
    // all, SQLite had no memory for one.
    if (sqlite3_open_v2(path.c_str(), &s.db, flags, nullptr) != SQLITE_OK)
        throw BackupError("açılamadı: " + path + ": " +
                          (s.db ? sqlite3_errmsg(s.db) : "bellek yetmedi"));
    // Waits up to ten seconds for a lock held by a writer before a statement fails as busy.
    sqlite3_busy_timeout(s.db, 10000);
}

// The first column of each row of sql.
std::vector<std::string> column(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw BackupError(std::string("okunamadı: ") + sqlite3_errmsg(db));
    std::vector<std::string> out;
    // Rows are read until sqlite3_step stops returning a row; a NULL value becomes an empty
    // string.
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out.emplace_back(text ? text : "");
    }
    sqlite3_finalize(st);
    return out;
}

// What a copy holds, checked: integrity_check answers "ok", the schema is this server's and its
// version one this server knows.
int checkCopy(const std::string &path)
{
    Sqlite s;
    openSqlite(s, path, SQLITE_OPEN_READONLY);
    const auto integrity = column(s.db, "PRAGMA integrity_check");
    // A sound database answers with one row "ok"; otherwise the first problem reported goes into
    // the message.
    if (integrity.size() != 1 || integrity[0] != "ok")
        throw BackupError("veritabanı bozuk (integrity_check: " +
                          (integrity.empty() ? std::string("yanıt yok") : integrity[0]) + ")");
    const auto tables = column(s.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                     "name IN ('ayarlar', 'kullanicilar', 'stok')");
    if (tables.size() != 3)
        throw BackupError("yedekteki veritabanında sunucu şeması yok");
    const auto version = column(s.db, "SELECT DEGER FROM ayarlar WHERE ADI = 'schema'");
    // No 'schema' row counts as version 1. Text that atoi cannot read gives 0 and is refused, as
    // is any version above kSchemaVersion.
    const int v = version.empty() ? 1 : std::atoi(version[0].c_str());
    if (v < 1 || v > kSchemaVersion)
        throw BackupError("yedeğin şema sürümü " + std::to_string(v) + ", bu sunucu en çok " +
                          std::to_string(kSchemaVersion) +
                          " sürümünü tanır: daha yeni bir sunucuyla geri yükleyin");
    return v;
}

// --- a plain tar archive (ustar): regular files only

void octal(char *field, size_t width, unsigned long long value)
{
    // Writes width-1 zero-padded octal digits and a terminating NUL; for example, width 8 and 0600
    // give "0000600" followed by NUL.
    std::snprintf(field, width, "%0*llo", int(width - 1), value);
}

std::string tarHeader(const std::string &name, unsigned long long size)
{
    std::string h(512, '\0');
    std::string prefix, base = name;
    // A name over 100 bytes is split at its last slash into a prefix of at most 155 bytes and a
    // base of at most 100, as ustar allows; a name that cannot be split this way is refused.
    if (name.size() > 100) {
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos || slash > 155 || name.size() - slash - 1 > 100)
            throw BackupError("arşivde çok uzun dosya adı: " + name);
        prefix = name.substr(0, slash);
        base = name.substr(slash + 1);
    }
    std::memcpy(&h[0], base.data(), base.size());
    // Fields sit at the ustar offsets: mode 100, uid 108, gid 116, size 124, mtime 136, checksum
    // 148, type 156, magic 257, version 263, prefix 345.
    octal(&h[100], 8, 0600);
    octal(&h[108], 8, 0);
    octal(&h[116], 8, 0);
    octal(&h[124], 12, size);
    octal(&h[136], 12, (unsigned long long)QDateTime::currentSecsSinceEpoch());
    // The checksum is the byte sum of the header with its own field taken as eight spaces, then
    // stored as six octal digits, a NUL and a space.
    std::memset(&h[148], ' ', 8);
    // Type '0' marks a regular file, the only kind these archives hold.
    h[156] = '0';
    std::memcpy(&h[257], "ustar", 6);
    std::memcpy(&h[263], "00", 2);
    std::memcpy(&h[345], prefix.data(), prefix.size());
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    std::snprintf(&h[148], 8, "%06o", sum);
    h[155] = ' ';
    return h;
}

void writeEntry(QIODevice &out, const std::string &name, QIODevice &source, qint64 size)
{
    const std::string header = tarHeader(name, (unsigned long long)size);
    out.write(header.data(), qint64(header.size()));
    qint64 left = size;
    char buffer[64 * 1024];
    while (left > 0) {
        // A source that ends before size bytes have been read throws, so the header never promises
        // more bytes than follow it.
        const qint64 n = source.read(buffer, std::min<qint64>(left, sizeof buffer));
        if (n <= 0)
            throw BackupError("okunamadı: " + name);
        if (out.write(buffer, n) != n)
            throw BackupError("yazılamadı: " + out.errorString().toStdString());
        left -= n;
    }
    // Pads to the next 512-byte block: a size of 1000 gets 24 zero bytes, and a size of 1024 gets
    // none.
    const qint64 pad = (512 - size % 512) % 512;
    out.write(std::string(size_t(pad), '\0').data(), pad);
}

void writeFileEntry(QIODevice &out, const std::string &name, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BackupError("okunamadı: " + path.toStdString());
    writeEntry(out, name, f, f.size());
}

// Reads an archive's entries one by one: name and size, then the bytes.
class TarReader
{
public:
    explicit TarReader(QIODevice &in)
        : m_in(in)
    {
    }
    bool next(std::string &name, qint64 &size)
    {
        // The part of the previous entry the caller did not copy, and its padding, is read past
        // first, so a caller may skip an entry without calling copyTo.
        skipRest();
        char h[512];
        if (m_in.read(h, 512) != 512)
            throw BackupError("arşiv yarım kalmış");
        // The first all-zero block ends the archive; the second end block is not read.
        if (std::all_of(h, h + 512, [](char c) { return c == 0; }))
            return false;
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? unsigned(' ') : static_cast<unsigned char>(h[i]);
        if (std::strtoul(std::string(h + 148, 8).c_str(), nullptr, 8) != sum ||
            std::memcmp(h + 257, "ustar", 5) != 0)
            throw BackupError("bir kervo-appserver yedeği değil (tar başlığı bozuk)");
        // A NUL type is accepted along with '0'; any other type, such as a link or a folder, is
        // refused.
        if (h[156] != '0' && h[156] != '\0')
            throw BackupError("arşivde düz dosya olmayan bir kayıt var");
        const std::string base(h, strnlen(h, 100));
        const std::string prefix(h + 345, strnlen(h + 345, 155));
        name = prefix.empty() ? base : prefix + "/" + base;
        // The size field is octal text, in the form octal() writes.
        size = qint64(std::strtoull(std::string(h + 124, 12).c_str(), nullptr, 8));
        m_left = size;
        m_pad = (512 - size % 512) % 512;
        return true;
    }
    void copyTo(QIODevice &out)
    {
        char buffer[64 * 1024];
        while (m_left > 0) {
            const qint64 n = m_in.read(buffer, std::min<qint64>(m_left, sizeof buffer));
            if (n <= 0)
                throw BackupError("arşiv yarım kalmış");
            if (out.write(buffer, n) != n)
                throw BackupError("yazılamadı: " + out.errorString().toStdString());
            m_left -= n;
        }
    }

private:
    void skipRest()
    {
        const qint64 skip = m_left + m_pad;
        if (skip > 0 && m_in.read(skip).size() != skip)
            throw BackupError("arşiv yarım kalmış");
        m_left = m_pad = 0;
    }
    QIODevice &m_in;
    qint64 m_left = 0;
    qint64 m_pad = 0;
};

} // namespace

BackupSummary backupDatabase(const std::string &databasePath, const std::string &archivePath)
{
    if (isPostgresLocation(databasePath))
        throw BackupError(kPostgresHint);
    if (!QFileInfo::exists(QString::fromStdString(databasePath)))
        throw BackupError("veritabanı bulunamadı: " + databasePath);
    QString folder;
    {
        // Opened in its own scope so that this connection is closed before the copy starts.
        Database db(databasePath);
        if (!hasSchema(db))
            throw BackupError("veritabanında sunucu şeması yok: " + databasePath);
        folder = documentsFolder(db);
    }

    // The copy: one read transaction of the source, so one moment of it, while writers go on
    // (write-ahead log). It is made beside the archive and removed when done.
    const QString copyPath = QString::fromStdString(archivePath) + QStringLiteral(".kopya");
    // A copy left from an earlier run is removed first; RemoveCopy deletes this one on return or
    // throw.
    QFile::remove(copyPath);
    struct RemoveCopy
    {
        QString path;
        ~RemoveCopy() { QFile::remove(path); }
    } removeCopy{copyPath};
    {
        Sqlite source, target;
        openSqlite(source, databasePath, SQLITE_OPEN_READONLY);
        openSqlite(target, copyPath.toStdString(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *b = sqlite3_backup_init(target.db, "main", source.db, "main");
        if (!b)
            throw BackupError(std::string("yedek başlatılamadı: ") + sqlite3_errmsg(target.db));
        int rc;
        // Step -1 copies every page at once; while the source is busy or locked, the step is
        // retried every 50 ms.
        while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sqlite3_backup_finish(b);
        // Only SQLITE_DONE means the whole database reached the copy; finish is called first, so
        // the backup object is freed either way.
        if (rc != SQLITE_DONE)
            throw BackupError(std::string("yedeklenemedi: ") + sqlite3_errmsg(target.db));
        // The copy stands alone: no write-ahead log beside it.
        sqlite3_exec(target.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    BackupSummary summary;
    // The copy is checked before anything is written to the archive.
    summary.schemaVersion = checkCopy(copyPath.toStdString());
    std::vector<std::string> documents;
    {
        Sqlite copy;
        openSqlite(copy, copyPath.toStdString(), SQLITE_OPEN_READONLY);
        // Document names come from the copy, so they match the moment that was copied.
        documents = column(copy.db, "SELECT DISTINCT DEPOADI FROM belge WHERE DEPOADI <> ''");
    }

    // QSaveFile writes to a temporary file, and archivePath is replaced only by commit; a throw
    // before commit leaves the old file as it was.
    QSaveFile out(QString::fromStdString(archivePath));
    if (!out.open(QIODevice::WriteOnly))
        throw BackupError("yazılamadı: " + archivePath + ": " + out.errorString().toStdString());
    // The manifest is for a reader of the archive; restoreDatabase checks only that it is there.
    const QByteArray manifest =
        QStringLiteral("kervo-appserver yedeği\nşema: %1\ntarih: %2\nveritabanı: %3\nbelge: %4\n")
            .arg(summary.schemaVersion)
            .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                 QString::fromStdString(databasePath))
            .arg(documents.size())
            .toUtf8();
    {
        QByteArray bytes = manifest;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        writeEntry(out, kManifestName, buffer, bytes.size());
    }
    summary.databaseBytes = QFileInfo(copyPath).size();
    writeFileEntry(out, kDatabaseName, copyPath);
    for (const std::string &name : documents) {
        const QString path = folder + u'/' + QString::fromStdString(name);
        // A name with a slash, "..", or no file behind it is skipped with a warning rather than
        // stopping the backup; summary.documents counts only the files written.
        if (name.find('/') != std::string::npos || name == ".." || !QFileInfo(path).isFile()) {
            std::fprintf(stderr, "kervo-appserver: yedek: belge dosyası yok, atlandı: %s\n",
                         path.toUtf8().constData());
            continue;
        }
        writeFileEntry(out, kDocumentsPrefix + name, path);
        ++summary.documents;
    }
    // Two zero blocks of 512 bytes end a tar archive.
    const std::string end(1024, '\0');
    out.write(end.data(), qint64(end.size()));
    if (!out.commit())
        throw BackupError("yazılamadı: " + archivePath + ": " + out.errorString().toStdString());
    // Owner-only read and write, as the archive holds the whole database.
    QFile::setPermissions(QString::fromStdString(archivePath),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return summary;
}

BackupSummary restoreDatabase(const std::string &archivePath, const std::string &databasePath,
                              bool replace)
{
    if (isPostgresLocation(databasePath))
        throw BackupError(kPostgresHint);
    const QString target = QString::fromStdString(databasePath);
    if (QFileInfo::exists(target) && !replace)
        throw BackupError("veritabanı var: " + databasePath +
                          " (sunucuyu durdurup --force ile üzerine yazın)");
    QFile in(QString::fromStdString(archivePath));
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError("okunamadı: " + archivePath);

    // The database goes to a file beside the target first, the documents to a folder beside
    // it; both move into place only when everything was read and checked.
    const QString copyPath = target + QStringLiteral(".geri-yukleme");
    const QString documentsTemp = target + QStringLiteral(".geri-yukleme-belgeler");
    // Leftovers of an earlier restore are removed so they cannot mix with this archive's entries;
    // Cleanup removes the new ones however the function ends.
    QFile::remove(copyPath);
    QDir(documentsTemp).removeRecursively();
    struct Cleanup
    {
        QString file, folder;
        ~Cleanup()
        {
            QFile::remove(file);
            QDir(folder).removeRecursively();
        }
    } cleanup{copyPath, documentsTemp};

    TarReader reader(in);
    std::string name;
    qint64 size = 0;
    bool sawManifest = false, sawDatabase = false;
    std::vector<QString> documents;
    while (reader.next(name, size)) {
        if (name == kManifestName) {
            // The manifest's bytes are not copied; the next call to next() reads past them.
            sawManifest = true;
        } else if (name == kDatabaseName) {
            QFile out(copyPath);
            // WriteOnly truncates, so a second database entry replaces the first.
            if (!out.open(QIODevice::WriteOnly))
                throw BackupError("yazılamadı: " + copyPath.toStdString());
            reader.copyTo(out);
            sawDatabase = true;
        } else if (name.rfind(kDocumentsPrefix, 0) == 0) {
            const QString file = QString::fromStdString(name.substr(std::strlen(kDocumentsPrefix)));
            // A plain file name only: nothing of the archive is written outside the folder.
            if (file.isEmpty() || file.contains(u'/') || file == QStringLiteral("..") ||
                file == QStringLiteral("."))
                throw BackupError("arşivde geçersiz belge adı: " + name);
            QDir().mkpath(documentsTemp);
            QFile out(documentsTemp + u'/' + file);
            if (!out.open(QIODevice::WriteOnly))
                throw BackupError("yazılamadı: " + out.fileName().toStdString());
            reader.copyTo(out);
            documents.push_back(file);
        } else {
            throw BackupError("bir kervo-appserver yedeği değil (bilinmeyen kayıt: " + name + ")");
        }
    }
    // An archive with only documents, or with no manifest, is refused.
    if (!sawManifest || !sawDatabase)
        throw BackupError("bir kervo-appserver yedeği değil (veritabanı yok)");
    BackupSummary summary;
    // The copy is checked before any document or the database is moved.
    summary.schemaVersion = checkCopy(copyPath.toStdString());
    summary.databaseBytes = QFileInfo(copyPath).size();
    summary.documents = int(documents.size());

    // The documents folder of the restored database: the one its setting names, else the
    // one beside the target.
    QString folder;
    {
        Sqlite copy;
        openSqlite(copy, copyPath.toStdString(), SQLITE_OPEN_READONLY);
        const auto set = column(copy.db, "SELECT DEGER FROM ayarlar WHERE ADI = 'belge_klasoru'");
        // With no belge_klasoru setting, a target of /srv/kervo.sqlite gets the folder
        // /srv/kervo.sqlite-belgeler.
        folder = set.empty() || QString::fromStdString(set[0]).trimmed().isEmpty()
                     ? QFileInfo(target).absoluteFilePath() + QStringLiteral("-belgeler")
                     : QString::fromStdString(set[0]).trimmed();
    }
    if (!documents.empty() && !QDir().mkpath(folder))
        throw BackupError("belge klasörü açılamadı: " + folder.toStdString());
    for (const QString &file : documents) {
        // QFile::rename does not overwrite, so a document of the same name already in the folder
        // is removed first.
        QFile::remove(folder + u'/' + file);
        if (!QFile::rename(documentsTemp + u'/' + file, folder + u'/' + file))
            throw BackupError("belge yerine konamadı: " + file.toStdString());
    }
    // No log of the database replaced may be applied to the restored one.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    QFile::remove(target + QStringLiteral("-journal"));
    // One step: the old file or the new one, never neither.
    if (std::rename(copyPath.toStdString().c_str(), databasePath.c_str()) != 0)
        throw BackupError("veritabanı yerine konamadı: " + databasePath);
    // Owner-only read and write, as for the archive.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return summary;
}

} // namespace kervo::appserver
