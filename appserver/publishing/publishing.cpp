/*
 * Carries out the distributor's publishing changes on a Database through prepared statements and
 * the readSetting/writeSetting helpers. The changing functions check their arguments first and
 * throw AdminError, built by refused(), on the first problem. Documents take one of two paths,
 * chosen by documentsInDatabase. On PostgreSQL the bytes become belge_parca pieces, written in one
 * transaction with the record. Otherwise they become a file in documentsFolder, and DEPOADI names
 * that file. Reading a file back goes through documentFile, which keeps stored names inside that
 * folder.
 */
#include "publishing/publishing.h"
#include "wire/dosyaadi.h"

#include "calls/accounts.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"
#include "storage/schema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace kervo::appserver {

namespace {

// Setting key for the documents folder. The title and news-line limits count QString characters
// (UTF-16 units).
constexpr std::string_view kSettingDocumentsFolder = "belge_klasoru";
constexpr int kMaxTitle = 200;
constexpr int kMaxNewsLine = 4000;

// The view points into b's buffer, so it is only valid while b lives and is unchanged.
std::string_view bytesOf(const QByteArray &b)
{
    return std::string_view(b.constData(), size_t(b.size()));
}

AdminError refused(const QString &message)
{
    return AdminError(message.toStdString());
}

// Used before deletes so that a missing row gives a message such as "banner 7 yok" instead of
// deleting nothing without a word.
void requireRow(Database &db, const char *sql, int number, const QString &what)
{
    Statement st = db.prepare(sql);
    st.bind(1, number);
    if (!st.step())
        throw refused(QStringLiteral("%1 %2 yok").arg(what).arg(number));
}

QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 bayt").arg(bytes);
}

// The stock number of a code: KOD first, else BARKOD.
int stockOf(Database &db, const QString &code)
{
    // Surrounding blanks are dropped before lookup. An empty code is refused rather than matching
    // rows with an empty KOD.
    const QString c = code.trimmed();
    if (c.isEmpty())
        throw refused(QStringLiteral("stok kodu boş"));
    // KOD is tried before BARKOD, and only active items match. A code that is both one item's KOD
    // and another's BARKOD gives the KOD match.
    for (const char *sql : {"SELECT STOKNO FROM stok WHERE KOD = ? AND AKTIF = 1",
                            "SELECT STOKNO FROM stok WHERE BARKOD = ? AND AKTIF = 1"}) {
        Statement st = db.prepare(sql);
        st.bind(1, c);
        if (st.step())
            return st.int32(0);
    }
    throw refused(QStringLiteral("stok bulunamadı: %1").arg(c));
}

} // namespace

// ------------------------------------------------------------------ news line

void setNewsLine(Database &db, const QString &html)
{
    // Checked before writing, so a refused text leaves the previous news line in place.
    if (html.size() > kMaxNewsLine)
        throw refused(QStringLiteral("kayan yazı en çok %1 karakter olabilir").arg(kMaxNewsLine));
    writeSetting(db, kSettingNewsLine, html);
}

QString newsLine(Database &db)
{
    // A missing setting reads as an empty string.
    return readSetting(db, kSettingNewsLine).value_or(QString());
}

// ------------------------------------------------------------------ banner

int addBanner(Database &db, const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    // The empty check comes first because an empty buffer cannot be a picture. The reader is told
    // to expect "gif", and the picture must also decode, so a damaged GIF is refused too.
    if (gif.isEmpty() || !reader.canRead() || reader.read().isNull())
        throw refused(QStringLiteral("banner bir GIF resmi değil"));
    Statement st = db.prepare("INSERT INTO banner (RESIM, AKTIF) VALUES (?, 1)");
    st.bindBlob(1, bytesOf(gif));
    // The banner's new SIRANO, as returned by runInsert.
    return int(st.runInsert());
}

QString listBanners(Database &db)
{
    QString out;
    Statement st = db.prepare("SELECT SIRANO, RESIM, AKTIF FROM banner ORDER BY SIRANO");
    while (st.step()) {
        const auto b = st.blob(1);
        // Each picture is decoded only to report its width and height.
        const QImage image = QImage::fromData(QByteArray(b.data(), qsizetype(b.size())));
        out += QStringLiteral("%1  %2  %3x%4  %5\n")
                   .arg(st.int32(0))
                   .arg(sizeText(qint64(b.size())))
                   .arg(image.width())
                   .arg(image.height())
                   .arg(st.int32(2) ? QStringLiteral("etkin") : QStringLiteral("etkin değil"));
    }
    return out;
}

void removeBanner(Database &db, int number)
{
    // Refuses an unknown number before the delete.
    requireRow(db, "SELECT 1 FROM banner WHERE SIRANO = ?", number, QStringLiteral("banner"));
    Statement st = db.prepare("DELETE FROM banner WHERE SIRANO = ?");
    st.bind(1, number);
    st.run();
}

// ------------------------------------------------------------------ rates

std::optional<double> parseRate(const QString &text)
{
    QString t = text.trimmed();
    // At most one separator is allowed, so "1.234,50" gives nothing rather than a guess at which
    // separator is the decimal one. Then "18,65" becomes "18.65", which parses to 18.65.
    if (t.count(u',') + t.count(u'.') > 1)
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Zero, negative, NaN and infinity are all rejected.
    if (!ok || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

void setRates(Database &db, double usd, double eur, const QString &date)
{
    // Both rates are checked before either is written. The upper bound of 1e6 is inclusive.
    for (double v : {usd, eur})
        if (!std::isfinite(v) || v <= 0 || v > 1e6)
            throw refused(QStringLiteral("kur sıfırdan büyük bir sayı olmalı"));
    // KUR is unique, so the upsert keeps one row per currency, replacing its value and date.
    Statement st = db.prepare("INSERT INTO doviz_kuru (KUR, DEGER, TARIH) VALUES (?, ?, ?)"
                              " ON CONFLICT (KUR) DO UPDATE SET DEGER = excluded.DEGER,"
                              " TARIH = excluded.TARIH");
    for (const auto &[currency, value] : {std::pair{"USD", usd}, std::pair{"EUR", eur}}) {
        // One statement serves both currencies, so it is reset before the second bind.
        st.reset();
        st.bind(1, currency).bind(2, value).bind(3, date);
        st.run();
    }
}

QString listRates(Database &db)
{
    QString out;
    // Descending order puts USD before EUR.
    Statement st = db.prepare("SELECT KUR, DEGER, TARIH FROM doviz_kuru ORDER BY KUR DESC");
    while (st.step())
        out += QStringLiteral("%1 %2 (%3)\n")
                   .arg(st.qstring(0))
                   .arg(QString::number(st.real(1), 'g', 15))
                   .arg(st.qstring(2));
    return out;
}

// ------------------------------------------------------------------ opening screens

int addOpeningScreen(Database &db, const OpeningScreen &screen)
{
    const QString title = screen.title.trimmed();
    if (title.isEmpty())
        throw refused(QStringLiteral("başlık boş olamaz"));
    // The title is measured after trimming, the search text as given.
    if (title.size() > kMaxTitle || screen.search.size() > kMaxTitle)
        throw refused(QStringLiteral("başlık ve arama en çok %1 karakter olabilir").arg(kMaxTitle));
    QByteArray jpeg;
    if (!screen.picture.isEmpty()) {
        QBuffer buffer;
        buffer.setData(screen.picture);
        QImageReader reader(&buffer);
        // The format is read before read(), as detected from the bytes.
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull())
            throw refused(QStringLiteral("resim okunamadı (JPEG, PNG, GIF ya da BMP olmalı)"));
        // A JPEG is kept byte for byte. Any other readable format is re-encoded at quality 90
        // after conversion to RGB32, since JPEG holds no alpha channel.
        if (format == "jpeg" || format == "jpg") {
            jpeg = screen.picture;
        } else {
            QBuffer out(&jpeg);
            out.open(QIODevice::WriteOnly);
            image.convertToFormat(QImage::Format_RGB32).save(&out, "JPG", 90);
        }
    }
    Statement st = db.prepare("INSERT INTO acilis_ekran (SIRA, BASLIK, ARAMA, RESIM, AKTIF)"
                              " VALUES (?, ?, ?, ?, 1)");
    st.bind(1, screen.order).bind(2, title).bind(3, screen.search);
    // With no picture, RESIM is NULL, which the listing shows as "yok".
    if (jpeg.isEmpty())
        st.bindNull(4);
    else
        st.bindBlob(4, bytesOf(jpeg));
    return int(st.runInsert());
}

QString listOpeningScreens(Database &db)
{
    QString out;
    Statement st = db.prepare("SELECT SIRANO, SIRA, BASLIK, ARAMA, length(RESIM) FROM acilis_ekran"
                              " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
    while (st.step())
        out += QStringLiteral("%1  sıra %2  \"%3\"  arama: \"%4\"  resim: %5\n")
                   .arg(st.int32(0))
                   .arg(st.int32(1))
                   .arg(st.qstring(2), st.qstring(3))
                   .arg(st.isNull(4) ? QStringLiteral("yok") : sizeText(st.int64(4)));
    return out;
}

void removeOpeningScreen(Database &db, int number)
{
    requireRow(db, "SELECT 1 FROM acilis_ekran WHERE SIRANO = ?", number, QStringLiteral("duyuru"));
    Statement st = db.prepare("DELETE FROM acilis_ekran WHERE SIRANO = ?");
    st.bind(1, number);
    st.run();
}

// ------------------------------------------------------------------ documents

QString plainFileName(const QString &name)
{
    return duzDosyaAdi(name);
}

// An empty or blank setting falls back to the default path.
QString documentsFolder(Database &db)
{
    const QString set = readSetting(db, kSettingDocumentsFolder).value_or(QString()).trimmed();
    if (!set.isEmpty())
        return set;
    // One folder per database, so that two databases side by side never share documents.
    return QFileInfo(QString::fromStdString(db.path())).absoluteFilePath() +
           QStringLiteral("-belgeler");
}

void setDocumentsFolder(Database &db, const QString &folder)
{
    writeSetting(db, kSettingDocumentsFolder, folder);
}

bool documentsInDatabase(Database &db)
{
    return isPostgresLocation(db.path());
}

qint64 storeDocumentPieces(Database &db, int number, QIODevice &source)
{
    // Pieces are numbered from 0 in read order, and readers join them by PARCA. For example, 600
    // KiB gives pieces 0 and 1 of 256 KiB and piece 2 of 88 KiB.
    Statement st = db.prepare("INSERT INTO belge_parca (SIRANO, PARCA, VERI) VALUES (?, ?, ?)");
    qint64 total = 0;
    for (int piece = 0;; ++piece) {
        const QByteArray bytes = source.read(kDocumentPiece);
        // An empty read ends the loop, so an empty source stores no piece and returns 0.
        if (bytes.isEmpty())
            break;
        st.reset();
        st.bind(1, number).bind(2, piece).bindBlob(3, bytesOf(bytes));
        st.run();
        total += bytes.size();
    }
    return total;
}

QString documentFile(Database &db, int number, const QString &stored)
{
    // Logs the refusal to stderr with the stored name and returns an empty path, so callers only
    // see "no file".
    const auto refuse = [&](const char *why) {
        std::fprintf(stderr, "kervo-appserver: belge %d: %s, verilmedi: %s\n", number, why,
                     stored.toUtf8().constData());
        return QString();
    };
    // On PostgreSQL no file path is ever built from a stored name.
    if (documentsInDatabase(db))
        return refuse("belgeler veritabanında tutuluyor, saklanan dosya adı kullanılmaz");
    // A leading slash or backslash, an absolute path, or a drive letter such as "C:x" is refused
    // before joining.
    if (stored.startsWith(u'/') || stored.startsWith(u'\\') || QDir::isAbsolutePath(stored) ||
        (stored.size() > 1 && stored.at(1) == u':'))
        return refuse("saklanan adı belge klasörünün dışını gösteriyor");
    const QString folder = QFileInfo(documentsFolder(db)).absoluteFilePath();
    // cleanPath folds "..", so "a/../../x" ends up outside the folder and fails the prefix test.
    // The "/" after folder also rejects sibling folders such as "…-belgeler2".
    const QString path = QDir::cleanPath(folder + u'/' + stored);
    if (!path.startsWith(folder + u'/'))
        return refuse("saklanan adı belge klasörünün dışını gösteriyor");
    // The name stays inside the folder as written; what it is after symbolic links must too.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // A missing folder or file returns empty without a log line, unlike the refusals.
    if (root.isEmpty() || resolved.isEmpty())
        return {}; // no folder or no such file
    // Canonical paths follow symbolic links, so a link inside the folder that points outside is
    // caught here.
    if (!resolved.startsWith(root + u'/'))
        return refuse("saklanan adı bir bağlantıyla belge klasörünün dışını gösteriyor");
    // A directory under the folder also gives empty.
    return QFileInfo(resolved).isFile() ? resolved : QString();
}

QByteArray documentBytes(Database &db, int number)
{
    Statement st = db.prepare("SELECT DEPOADI, DOSYA, BOYUT FROM belge WHERE SIRANO = ?");
    st.bind(1, number);
    if (!st.step())
        throw refused(QStringLiteral("belge %1 yok").arg(number));
    const QString stored = st.qstring(0);
    // A stored name means the bytes are in a file; DOSYA and belge_parca are then not read.
    if (!stored.isEmpty()) {
        QFile file(documentFile(db, number, stored));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
            throw refused(QStringLiteral("belge %1 dosyası bulunamadı").arg(number));
        return file.readAll();
    }
    // Without a stored name, the bytes are DOSYA, unless pieces exist. The first piece clears
    // DOSYA, and the pieces are joined in PARCA order.
    const auto blob = st.blob(1);
    QByteArray bytes(blob.data(), qsizetype(blob.size()));
    Statement pieces = db.prepare("SELECT VERI FROM belge_parca WHERE SIRANO = ? ORDER BY PARCA");
    pieces.bind(1, number);
    bool inPieces = false;
    while (pieces.step()) {
        if (!inPieces)
            bytes.clear();
        inPieces = true;
        const auto piece = pieces.blob(0);
        bytes.append(piece.data(), qsizetype(piece.size()));
    }
    return bytes;
}

int addDocument(Database &db, const NewDocument &d)
{
    const QString description = d.description.trimmed();
    if (description.isEmpty())
        throw refused(QStringLiteral("belge açıklaması boş olamaz"));
    if (description.size() > kMaxTitle)
        throw refused(
            QStringLiteral("belge açıklaması en çok %1 karakter olabilir").arg(kMaxTitle));
    // fileName wins over the source file's name. Either way it is reduced to a plain name.
    const QString name =
        plainFileName(d.fileName.isEmpty() ? QFileInfo(d.sourcePath).fileName() : d.fileName);
    const auto insert = [&] {
        // SIRANO is named as the generated key column that runInsert returns.
        Statement st = db.prepareInsert("INSERT INTO belge (SIRA, ACIKLAMA, DOSYAYOL, ADI, DOSYA,"
                                        " TARIH, BOYUT, AKTIF) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                                        "SIRANO");
        // DOSYAYOL falls back to the plain name. BOYUT is the byte count, and DOSYA stays empty
        // because the bytes go elsewhere.
        st.bind(1, d.order)
            .bind(2, description)
            .bind(3, d.sourcePath.isEmpty() ? name : d.sourcePath)
            .bind(4, name)
            .bindBlob(5, std::string_view("", 0)) // the bytes are in the file or the pieces
            .bind(6, d.date)
            .bind(7, std::int64_t(d.bytes.size()));
        return int(st.runInsert());
    };
    // Inside the transaction, a failure while storing pieces also rolls back the record.
    if (documentsInDatabase(db)) {
        // The record and its pieces are stored together: every instance sees all or nothing.
        return db.transaction([&] {
            const int number = insert();
            QBuffer source;
            source.setData(d.bytes);
            source.open(QIODevice::ReadOnly);
            storeDocumentPieces(db, number, source);
            return number;
        });
    }
    const QString folder = documentsFolder(db);
    // The folder is created before the insert, so a folder that cannot be made leaves no record.
    if (!QDir().mkpath(folder))
        throw refused(QStringLiteral("belge klasörü oluşturulamadı: %1").arg(folder));
    const int number = insert();
    // The stored name starts with the record's number: two documents may have one name.
    const QString stored = QStringLiteral("%1-%2").arg(number).arg(name);
    // QSaveFile writes to a temporary file and renames it only on commit, so no partly written
    // file ever has this name.
    QSaveFile file(folder + u'/' + stored);
    if (!file.open(QIODevice::WriteOnly) || file.write(d.bytes) != d.bytes.size() ||
        !file.commit()) {
        // If the file cannot be written, the just-inserted record is deleted before the refusal is
        // thrown.
        Statement undo = db.prepare("DELETE FROM belge WHERE SIRANO = ?");
        undo.bind(1, number);
        undo.run();
        throw refused(QStringLiteral("belge dosyası yazılamadı: %1").arg(file.errorString()));
    }
    // DEPOADI is set only once the file has been committed.
    Statement up = db.prepare("UPDATE belge SET DEPOADI = ? WHERE SIRANO = ?");
    up.bind(1, stored).bind(2, number);
    up.run();
    return number;
}

QString listDocuments(Database &db)
{
    QString out;
    // kDocumentSize chooses BOYUT or length(DOSYA) per row.
    Statement st = db.prepare("SELECT SIRANO, SIRA, ACIKLAMA, ADI, " + std::string(kDocumentSize) +
                              ", TARIH FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
    while (st.step()) {
        out += QStringLiteral("%1  sıra %2  \"%3\"  %4  %5  %6\n")
                   .arg(st.int32(0))
                   .arg(st.int32(1))
                   .arg(st.qstring(2), st.qstring(3))
                   .arg(sizeText(st.int64(4)))
                   .arg(st.qstring(5));
    }
    return out;
}

void removeDocument(Database &db, int number)
{
    // The row is locked with the dialect's lockRows clause. Pieces are deleted before the record,
    // and the stored name is returned for removing the file after the transaction.
    const QString stored = db.transaction([&] {
        Statement st = db.prepare("SELECT DEPOADI FROM belge WHERE SIRANO = ?" +
                                  std::string(db.dialect().lockRows()));
        st.bind(1, number);
        if (!st.step())
            throw refused(QStringLiteral("belge %1 yok").arg(number));
        const QString name = st.qstring(0);
        // An unknown number throws inside the transaction, so nothing is deleted.
        for (const char *sql :
             {"DELETE FROM belge_parca WHERE SIRANO = ?", "DELETE FROM belge WHERE SIRANO = ?"}) {
            Statement del = db.prepare(sql);
            del.bind(1, number);
            del.run();
        }
        return name;
    });
    // Only a plain name in the folder is removed (a link itself, never what it leads to): a
    // record that names anything else removes no file.
    if (!stored.isEmpty() && !stored.contains(u'/') && !stored.contains(u'\\') &&
        stored != QLatin1String("..") && stored != QLatin1String("."))
        QFile::remove(documentsFolder(db) + u'/' + stored);
}

// ------------------------------------------------------------------ new and campaign items

void markItem(Database &db, const QString &code, ItemMark mark, std::optional<double> price)
{
    const int stokno = stockOf(db, code);
    if (mark == ItemMark::New) {
        Statement st = db.prepare("UPDATE stok SET YENI = 1 WHERE STOKNO = ?");
        st.bind(1, stokno);
        st.run();
        return;
    }
    // Only a campaign mark needs a price. A New mark ignores it.
    if (!price || !std::isfinite(*price) || *price <= 0 || *price > 1e9)
        throw refused(QStringLiteral("kampanya fiyatı sıfırdan büyük bir sayı olmalı"));
    Statement st =
        db.prepare("UPDATE stok SET KAMPANYALI = 1, KAMPANYAFIYATI = ? WHERE STOKNO = ?");
    // Rounds to cents. For example, 19.999 gives round(1999.9) = 2000, which is stored as 20.
    st.bind(1, std::round(*price * 100) / 100).bind(2, stokno);
    st.run();
}

void unmarkItem(Database &db, const QString &code, ItemMark mark)
{
    const int stokno = stockOf(db, code);
    // Removing a campaign mark also resets the price to 0.
    Statement st =
        db.prepare(mark == ItemMark::New ? "UPDATE stok SET YENI = 0 WHERE STOKNO = ?"
                                         : "UPDATE stok SET KAMPANYALI = 0, KAMPANYAFIYATI = 0"
                                           " WHERE STOKNO = ?");
    st.bind(1, stokno);
    st.run();
}

QString listMarkedItems(Database &db, ItemMark mark)
{
    QString out;
    // Only active items with the chosen mark are listed, ordered by KOD.
    Statement st = db.prepare(
        std::string("SELECT KOD, BARKOD, ADI, KUR, LISTEFIYATI, KAMPANYAFIYATI FROM stok WHERE ") +
        (mark == ItemMark::New ? "YENI = 1" : "KAMPANYALI = 1") + " AND AKTIF = 1 ORDER BY KOD");
    while (st.step()) {
        // Each line shows the list price to 2 decimals followed by the item's currency KUR.
        // Campaign items add their campaign price in the same currency.
        out += QStringLiteral("%1  %2  %3  liste: %4 %5")
                   .arg(st.qstring(0), st.qstring(1), st.qstring(2))
                   .arg(st.real(4), 0, 'f', 2)
                   .arg(st.qstring(3));
        if (mark == ItemMark::Campaign)
            out +=
                QStringLiteral("  kampanya: %1 %2").arg(st.real(5), 0, 'f', 2).arg(st.qstring(3));
        out += u'\n';
    }
    return out;
}

} // namespace kervo::appserver
