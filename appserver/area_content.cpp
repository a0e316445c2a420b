// What a client shows besides business data: announcements and opening screens (DuyuruVer,
// DuyuruVer2, AcilisEkranlariVerData, AcilisEkranlarVer2) and the counts of its badges
// (BalonGetir2).

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "serverutil.h"
#include "wire/acilisekranlariki.h"
#include "wire/resimhex.h"

#include <cmath>

namespace kervo::appserver {

namespace {

// Column specs for writeTable; their order must match the SELECT that writeAnnouncements builds
// without pictures.
const std::initializer_list<ColumnSpec> kAnnouncementColumns = {
    {"SIRANO", ColumnType::Int32},
    {"SIRA", ColumnType::Int32},
    {"BASLIK", ColumnType::String},
    {"ARAMA", ColumnType::String},
};
// The same columns plus RESIM as a blob, matching the SELECT with pictures.
const std::initializer_list<ColumnSpec> kAnnouncementWithPictureColumns = {
    {"SIRANO", ColumnType::Int32}, {"SIRA", ColumnType::Int32}, {"BASLIK", ColumnType::String},
    {"ARAMA", ColumnType::String}, {"RESIM", ColumnType::Blob},
};

// The active announcements in their order, with or without their pictures.
void writeAnnouncements(CallResult &result, Database &db, bool withPictures)
{
    // withPictures adds RESIM both to the SELECT and to the chosen column list, which keeps the
    // two aligned. SIRANO breaks ties between equal SIRA values, so the order is stable.
    Statement st = db.prepare(std::string("SELECT SIRANO, SIRA, BASLIK, ARAMA") +
                              (withPictures ? ", RESIM" : "") +
                              " FROM acilis_ekran WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
    result.table.emplace();
    writeTable(*result.table, st,
               withPictures ? kAnnouncementWithPictureColumns : kAnnouncementColumns);
}

} // namespace

void registerContentMethods(MethodRegistry &registry)
{
    registry.add("DuyuruVer", [](const CallArgs &, CallResult &result, Database &db) {
        writeAnnouncements(result, db, false);
    });
    // Each name in the list is registered with the same handler, which sends the pictures.
    for (const char *name : {"DuyuruVer2", "AcilisEkranlariVerData"})
        registry.add(name, [](const CallArgs &, CallResult &result, Database &db) {
            writeAnnouncements(result, db, true);
        });
    registry.add("AcilisEkranlarVer2", [](const CallArgs &, CallResult &result, Database &db) {
        // SIRANO is not selected; SIRA, the display order, goes into the object's SiraNo.
        Statement st = db.prepare("SELECT SIRA, BASLIK, ARAMA, RESIM FROM acilis_ekran"
                                  " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        std::vector<std::unique_ptr<TAcilisEkran>> screens;
        while (st.step()) {
            auto e = std::make_unique<TAcilisEkran>();
            e->SetSiraNo(st.int32(0));
            e->SetBaslik(st.qstring(1));
            e->SetArama(st.qstring(2));
            // The blob is hex-encoded by resimHexYaz into the object; a row without a picture
            // gives an empty byte array.
            const std::string_view bytes = st.blob(3);
            e->SetResim(resimHexYaz(QByteArray(bytes.data(), qsizetype(bytes.size()))));
            screens.push_back(std::move(e));
        }
        TAcilisEkranlariki all;
        all.SetEkranlar(std::move(screens));
        // This method answers with a marshalled object, not a table.
        result.value = wire::marshal(&all);
    });

    // Counts for the badges of a client: basket lines, new items, campaign items, announcements,
    // the balance (TL, whole) and documents.
    registry.add("BalonGetir2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32("carino");
        // Reads the first column of the first row as a double, or 0 when the query yields no row;
        // the counts and the balance both go through it.
        auto count = [&](const char *sql, bool bindCustomer) {
            Statement st = db.prepare(sql);
            if (bindCustomer)
                st.bind(1, carino);
            return st.step() ? st.real(0) : 0.0;
        };
        // The order of outs is the order in which the badges are read: basket, new, campaign,
        // announcements, balance, documents.
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM sepet WHERE CARINO = ?", true)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1", false)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1 AND AKTIF = 1", false)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1", false)));
        // A customer without a cari_bakiye row gets 0. llround rounds halves away from zero, so
        // 1234.5 becomes 1235.
        result.outs.push_back(
            qint32(std::llround(count("SELECT TLBAKIYE FROM cari_bakiye WHERE CARINO = ?", true))));
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM belge WHERE AKTIF = 1", false)));
        result.value = 1;
    });
}

} // namespace kervo::appserver
