// Documents a customer may download: the list (DosyaListesi, DosyaListesi2) and a document's
// bytes (BelgeIndir, BelgeIndir2). Published documents are files in the documents folder on
// SQLite and pieces in the database on PostgreSQL (publishing.h), and go out in pieces; those of
// an older server are whole in the database.

#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "publishing/publishing.h"
#include "storage/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace kervo::appserver {

namespace {

// Documents kept in the database go out as the files of this instance's own copies: written
// here a piece at a time, then sent in pieces like those of the documents folder.
class PieceCopies
{
public:
    static PieceCopies &instance()
    {
        static PieceCopies copies;
        return copies;
    }

    // The copy of document sirano's pieces (size bytes in all); empty when they are not all
    // there (the document was removed meanwhile).
    QString file(Database &db, qint32 sirano, qint64 size)
    {
        if (!m_dir.isValid())
            throw MethodError("EBelgeYok",
                              "Belge geçici klasörü oluşturulamadı / no folder for documents");
        const QString path = m_dir.filePath(QStringLiteral("%1-%2").arg(sirano).arg(size));
        if (QFileInfo(path).size() == size && QFileInfo(path).isFile())
            return path;
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        Statement st = db.prepare("SELECT VERI FROM belge_parca WHERE SIRANO = ? AND PARCA = ?");
        qint64 written = 0;
        for (int piece = 0;; ++piece) {
            st.reset();
            st.bind(1, sirano).bind(2, piece);
            if (!st.step())
                break;
            const auto bytes = st.blob(0);
            if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
                return {};
            written += qint64(bytes.size());
        }
        if (written != size || !out.commit())
            return {};
        return path;
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kervo-belge-XXXXXX")};
};

// The document's bytes for a signed-in caller: its file (the documents folder's, or the copy
// of its pieces), or the stored bytes of an older server; no bytes and an empty name for an
// unknown or withdrawn document. The name the client saves under is always a plain file name.
void answerDocument(qint32 sirano, CallResult &result, Database &db)
{
    Statement st = db.prepare(
        "SELECT ADI, DEPOADI, BOYUT, CASE WHEN EXISTS (SELECT 1 FROM belge_parca p WHERE"
        " p.SIRANO = belge.SIRANO) THEN 1 ELSE 0 END FROM belge WHERE SIRANO = ? AND AKTIF = 1");
    st.bind(1, sirano);
    if (!st.step()) {
        result.outs.push_back(qint64(0));
        result.outs.push_back(std::string());
        result.stream = std::string();
        return;
    }
    const std::string name = plainFileName(st.qstring(0)).toStdString();
    const QString stored = st.qstring(1);
    const qint64 size = st.int64(2);
    const bool inPieces = st.int64(3) != 0;
    st.reset();
    QString path;
    if (!stored.isEmpty()) {
        path = documentFile(db, sirano, stored);
    } else if (inPieces) {
        path = PieceCopies::instance().file(db, sirano, size);
    } else {
        Statement old = db.prepare("SELECT DOSYA FROM belge WHERE SIRANO = ?");
        old.bind(1, sirano);
        std::string bytes = old.step() ? std::string(old.blob(0)) : std::string();
        result.outs.push_back(qint64(bytes.size()));
        result.outs.push_back(name);
        result.stream = std::move(bytes);
        return;
    }
    if (path.isEmpty())
        throw MethodError("EBelgeYok", "Belge dosyası bulunamadı / document file missing");
    result.outs.push_back(QFileInfo(path).size());
    result.outs.push_back(name);
    result.streamFile = path.toStdString();
}

} // namespace

void registerDocumentMethods(MethodRegistry &registry)
{
    registry.add("DosyaListesi", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRANO, SIRA, ACIKLAMA, DOSYAYOL, ADI, TARIH, " +
                                  std::string(kDocumentSize) +
                                  " FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"SIRANO", ColumnType::Int32},
                    {"SIRA", ColumnType::Int32},
                    {"ACIKLAMA", ColumnType::String},
                    {"DOSYAYOL", ColumnType::String},
                    {"ADI", ColumnType::String},
                    {"TARIH", ColumnType::DateTime},
                    {"BOYUT", ColumnType::Int64}});
    });
    // The documents tab's list: TUR and ILERI are the client's own columns (type icon, progress).
    registry.add("DosyaListesi2", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRANO, ACIKLAMA, DOSYAYOL, 0, 0, ADI, TARIH, " +
                                  std::string(kDocumentSize) +
                                  " FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"SIRANO", ColumnType::Int32},
                    {"ACIKLAMA", ColumnType::String},
                    {"DOSYAYOL", ColumnType::String},
                    {"TUR", ColumnType::Int32},
                    {"ILERI", ColumnType::Int32},
                    {"ADI", ColumnType::String},
                    {"TARIH", ColumnType::DateTime},
                    {"BOYUT", ColumnType::Int64}});
    });
    // Documents are for signed-in customers only (the endpoint refuses a call without a session).
    registry.add("BelgeIndir", [](const CallArgs &args, CallResult &result, Database &db) {
        answerDocument(args.int32("sirano"), result, db);
    });
    registry.add("BelgeIndir2", [](const CallArgs &args, CallResult &result, Database &db) {
        requireSession(args, "bilgi", db);
        answerDocument(args.int32("sirano"), result, db);
    });
}

} // namespace kervo::appserver
