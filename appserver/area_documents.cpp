// Documents a customer may download: the list (DosyaListesi) and a document's bytes
// (BelgeIndir2).

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "serverutil.h"
#include "session.h"

namespace kervo::appserver {

void registerDocumentMethods(MethodRegistry &registry)
{
    registry.add("DosyaListesi", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st =
            db.prepare("SELECT SIRANO, SIRA, ACIKLAMA, DOSYAYOL, ADI, TARIH,"
                       " length(DOSYA) FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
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
    // Documents are for signed-in customers only.
    registry.add("BelgeIndir2", [](const CallArgs &args, CallResult &result, Database &db) {
        requireSession(args, "bilgi", db);
        Statement st = db.prepare("SELECT ADI, DOSYA FROM belge WHERE SIRANO = ? AND AKTIF = 1");
        st.bind(1, args.int32("sirano"));
        std::string bytes;
        QString name;
        if (st.step()) {
            name = st.qstring(0);
            bytes = std::string(st.blob(1));
        }
        result.outs.push_back(qint64(bytes.size()));
        result.outs.push_back(name.toStdString());
        result.stream = std::move(bytes);
    });
}

} // namespace kervo::appserver
