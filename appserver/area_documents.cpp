// Documents a customer may download: the list (DosyaListesi, DosyaListesi2) and a document's
// bytes (BelgeIndir, BelgeIndir2). Published documents are files in the documents folder
// (publishing.h) and go out in pieces; those of an older server are in the database.

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "publishing.h"
#include "serverutil.h"
#include "session.h"

#include <QFileInfo>

namespace kervo::appserver {

namespace {

// The document's bytes for a signed-in caller: the file (its size), or the stored bytes; no
// bytes and an empty name for an unknown or withdrawn document.
void answerDocument(qint32 sirano, CallResult &result, Database &db)
{
    Statement st =
        db.prepare("SELECT ADI, DEPOADI, DOSYA FROM belge WHERE SIRANO = ? AND AKTIF = 1");
    st.bind(1, sirano);
    if (!st.step()) {
        result.outs.push_back(qint64(0));
        result.outs.push_back(std::string());
        result.stream = std::string();
        return;
    }
    const QString name = st.qstring(0);
    const QString stored = st.qstring(1);
    if (stored.isEmpty()) {
        std::string bytes(st.blob(2));
        result.outs.push_back(qint64(bytes.size()));
        result.outs.push_back(name.toStdString());
        result.stream = std::move(bytes);
        return;
    }
    const QFileInfo file(documentsFolder(db) + u'/' + stored);
    if (!file.isFile())
        throw MethodError("EBelgeYok", "Belge dosyası bulunamadı / document file missing");
    result.outs.push_back(qint64(file.size()));
    result.outs.push_back(name.toStdString());
    result.streamFile = file.absoluteFilePath().toStdString();
}

} // namespace

void registerDocumentMethods(MethodRegistry &registry)
{
    registry.add("DosyaListesi", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st =
            db.prepare("SELECT SIRANO, SIRA, ACIKLAMA, DOSYAYOL, ADI, TARIH,"
                       " CASE WHEN DEPOADI <> '' THEN BOYUT ELSE length(DOSYA) END FROM belge"
                       " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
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
        Statement st =
            db.prepare("SELECT SIRANO, ACIKLAMA, DOSYAYOL, 0, 0, ADI, TARIH,"
                       " CASE WHEN DEPOADI <> '' THEN BOYUT ELSE length(DOSYA) END FROM belge"
                       " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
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
