#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class QIODevice;

namespace kervo::appserver {

class Database;

// What the distributor publishes for its dealers: the news line, the banner, the currency rates,
// the opening screens (announcements and opening adverts), the documents and the new and
// campaign marks of stock items. The administrative commands and the demo data both go through
// these functions. Each checks everything it is given before it changes anything and throws
// AdminError (admin.h) with a message for the administrator; run inside a transaction (the
// commands wrap each in one), a refusal leaves the database as it was.

// --- news line (ayarlar.kayanyazi): simple HTML; blank text shows an empty, running line.
void setNewsLine(Database &db, const QString &html);
QString newsLine(Database &db);

// --- banner: an animated (or still) GIF; the active banner with the highest number is shown.
// Throws for bytes that are no readable GIF picture. Returns the banner's number.
int addBanner(Database &db, const QByteArray &gif);
// One line per banner: number, size in bytes, picture size, active or not.
QString listBanners(Database &db);
void removeBanner(Database &db, int number);

// --- currency rates to TL. Both must be finite and greater than zero.
void setRates(Database &db, double usd, double eur, const QString &date);
// "USD 18.65 (2026-03-15)" lines.
QString listRates(Database &db);
// A rate as the administrator writes it: "18.65" or "18,65"; nothing for anything else.
std::optional<double> parseRate(const QString &text);

// --- opening screens: the "Duyurular" tab and the opening adverts. The picture is optional; a
// picture in any readable format is stored as JPEG (the advert window shows JPEG). The search
// text is "#KAMPANYA#", "#YENİ#", a stock search text, or empty.
struct OpeningScreen
{
    QString title;
    QString search;
    int order = 0;
    QByteArray picture; // empty: none
};
int addOpeningScreen(Database &db, const OpeningScreen &screen);
QString listOpeningScreens(Database &db);
void removeOpeningScreen(Database &db, int number);

// --- documents. On SQLite the bytes are kept as a file in the documents folder; on PostgreSQL,
// where several instances share the database but no folder, in the database as pieces
// (belge_parca). The record keeps the description, the name clients save it under (no folders;
// characters file systems refuse are replaced), the stored file's name and the size.
struct NewDocument
{
    QString description;
    QString fileName;   // the name clients save under; the source file's name when empty
    QString sourcePath; // where the distributor's side keeps it (DOSYAYOL; the type icon)
    QByteArray bytes;
    int order = 0;
    QString date; // ISO moment
};
int addDocument(Database &db, const NewDocument &document);
QString listDocuments(Database &db);
// Removes the record; its stored file or pieces are removed too.
void removeDocument(Database &db, int number);
// The folder the documents' files are kept in on SQLite: the setting belge_klasoru, else the
// database file's path followed by "-belgeler" ("kervo.sqlite-belgeler").
QString documentsFolder(Database &db);
// Names the documents folder (the configuration's "documents"); files already kept in another
// folder are not moved.
void setDocumentsFolder(Database &db, const QString &folder);
// Whether documents added to this database keep their bytes in it (PostgreSQL) rather than in
// the documents folder (SQLite).
bool documentsInDatabase(Database &db);
// A document's size in bytes, as an SQL expression over a row of belge: BOYUT for a file or
// pieces, the length of DOSYA for a document of an older server.
constexpr const char *kDocumentSize =
    "CASE WHEN DEPOADI <> '' OR EXISTS (SELECT 1 FROM belge_parca p WHERE p.SIRANO ="
    " belge.SIRANO) THEN BOYUT ELSE length(DOSYA) END";
// The pieces documents' bytes are kept in when in the database.
constexpr qint64 kDocumentPiece = 256 * 1024;
// Stores what source holds, read a piece at a time, as the pieces of document number; answers
// the number of bytes.
qint64 storeDocumentPieces(Database &db, int number, QIODevice &source);
// The file of document number's stored name in the documents folder, symbolic links resolved.
// Empty when there is none, and when the name leads anywhere outside the folder ("../", an
// absolute path, a link out): that refusal is logged, the file is never named.
QString documentFile(Database &db, int number, const QString &stored);
// A document's bytes, wherever they are kept (the administrator's tools and tests; the server
// sends them in pieces). Throws AdminError when they are missing.
QByteArray documentBytes(Database &db, int number);
// A file name reduced to a plain name: no folders, none of the characters Windows or Unix refuse
// in names (replaced by "_"), no leading or trailing blanks or dots; "belge" when nothing is left.
QString plainFileName(const QString &name);

// --- new and campaign items, by stock code (KOD, else BARKOD). A campaign price is in the item's
// currency, without VAT, greater than zero.
enum class ItemMark { New, Campaign };
void markItem(Database &db, const QString &code, ItemMark mark,
              std::optional<double> campaignPrice = std::nullopt);
void unmarkItem(Database &db, const QString &code, ItemMark mark);
QString listMarkedItems(Database &db, ItemMark mark);

} // namespace kervo::appserver
