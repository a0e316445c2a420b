// What a client shows besides business data: announcements and opening screens (DuyuruVer,
// DuyuruVer2, AcilisEkranlariVerData, AcilisEkranlarVer, AcilisEkranlarVer2, AcilisReklamAdet,
// AcilisREklamVer), the news line (KayanYaziGetir), the banner (BannerResimVer), the currency
// rates (KurlariAl) and the counts of its badges (BalonGetir, BalonGetir2). What they answer is
// published with the commands of kervo-appserver (publishing.h).

#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/area_catalogue.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "wire/acilisekranlar.h"
#include "wire/acilisekranlariki.h"
#include "wire/resimhex.h"

#include <cmath>

namespace kervo::appserver {

namespace {

const std::initializer_list<ColumnSpec> kAnnouncementColumns = {
    {"SIRANO", ColumnType::Int32},
    {"SIRA", ColumnType::Int32},
    {"BASLIK", ColumnType::String},
    {"ARAMA", ColumnType::String},
};
const std::initializer_list<ColumnSpec> kAnnouncementWithPictureColumns = {
    {"SIRANO", ColumnType::Int32}, {"SIRA", ColumnType::Int32}, {"BASLIK", ColumnType::String},
    {"ARAMA", ColumnType::String}, {"RESIM", ColumnType::Blob},
};

// The active announcements in their order, with or without their pictures.
void writeAnnouncements(CallResult &result, Database &db, bool withPictures)
{
    Statement st = db.prepare(std::string("SELECT SIRANO, SIRA, BASLIK, ARAMA") +
                              (withPictures ? ", RESIM" : "") +
                              " FROM acilis_ekran WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
    result.table.emplace();
    writeTable(*result.table, st,
               withPictures ? kAnnouncementWithPictureColumns : kAnnouncementColumns);
}

constexpr const char *kScreenSelect = "SELECT SIRA, BASLIK, ARAMA, RESIM FROM acilis_ekran"
                                      " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO";

// The opening screen of the statement's current row, its picture as hexadecimal text.
std::unique_ptr<TAcilisEkran> screenOf(const Statement &st)
{
    auto e = std::make_unique<TAcilisEkran>();
    e->SetSiraNo(st.int32(0));
    e->SetBaslik(st.qstring(1));
    e->SetArama(st.qstring(2));
    const std::string_view bytes = st.blob(3);
    e->SetResim(resimHexYaz(QByteArray(bytes.data(), qsizetype(bytes.size()))));
    return e;
}

qint32 screenCount(Database &db)
{
    return qint32(db.scalarInt("SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1").value_or(0));
}

} // namespace

void registerContentMethods(MethodRegistry &registry)
{
    registry.add("KayanYaziGetir", [](const CallArgs &, CallResult &result, Database &db) {
        result.value = readSetting(db, kSettingNewsLine).value_or(QString()).toStdString();
    });
    // The banner shown: the active one with the highest number; no bytes when there is none.
    registry.add("BannerResimVer", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st =
            db.prepare("SELECT RESIM FROM banner WHERE AKTIF = 1 ORDER BY SIRANO DESC LIMIT 1");
        std::string bytes = st.step() ? std::string(st.blob(0)) : std::string();
        result.outs.push_back(qint64(bytes.size()));
        result.stream = std::move(bytes);
    });
    // Rates to TL; 1 when both are known, 0 (and 1.0 for a missing one) otherwise.
    registry.add("KurlariAl", [](const CallArgs &, CallResult &result, Database &db) {
        const auto known =
            db.scalarInt("SELECT COUNT(*) FROM doviz_kuru WHERE KUR IN ('USD', 'EUR')"
                         " AND DEGER > 0")
                .value_or(0);
        const Rates r = currentRates(db);
        result.outs.push_back(r.usd);
        result.outs.push_back(r.eur);
        result.value = known == 2 ? 1 : 0;
    });
    registry.add("AcilisReklamAdet", [](const CallArgs &, CallResult &result, Database &db) {
        result.value = screenCount(db);
    });
    // The advert at a position counted from 0 in the adverts' order; null outside.
    registry.add("AcilisREklamVer", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 sira = args.int32("sira");
        result.value = nullptr;
        if (sira < 0)
            return;
        Statement st = db.prepare(std::string(kScreenSelect) + " LIMIT 1 OFFSET ?");
        st.bind(1, sira);
        if (st.step()) {
            const std::unique_ptr<TAcilisEkran> e = screenOf(st);
            result.value = wire::marshal(e.get());
        }
    });
    registry.add("AcilisEkranlarVer", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare(kScreenSelect);
        TAcilisEkranlar all;
        while (st.step())
            all.Add(screenOf(st));
        result.value = wire::marshal(&all);
    });
    // The badges of the start-up, one row read by position: basket lines, new items, campaign
    // items, announcements, and the number of open balance lines of the customer in use (the
    // lines the "Bakiyeler" tab lists), as a double.
    registry.add("BalonGetir", [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = requireSession(args, "bil", db);
        auto count = [&](const char *sql, bool bindCustomer) {
            Statement st = db.prepare(sql);
            if (bindCustomer)
                st.bind(1, s.carino);
            return st.step() ? st.real(0) : 0.0;
        };
        result.table.emplace();
        TableWriter &t = *result.table;
        t.addColumn("SEPET", ColumnType::Int32);
        t.addColumn("YENISTOK", ColumnType::Int32);
        t.addColumn("KAMPANYALI", ColumnType::Int32);
        t.addColumn("DUYURU", ColumnType::Int32);
        t.addColumn("BAKIYE", ColumnType::Double);
        t.beginRow();
        t.addInt(qint64(count("SELECT COUNT(*) FROM sepet WHERE CARINO = ?", true)));
        t.addInt(qint64(count("SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1", false)));
        // No campaign items for an account without the campaign list.
        t.addInt(kampanyaListesiGorur(args.caller().kind)
                     ? qint64(count("SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1 AND AKTIF = 1",
                                    false))
                     : 0);
        t.addInt(screenCount(db));
        const std::string openLines =
            std::string("SELECT COUNT(*) FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                        " WHERE o.CARINO = ? AND") +
            kOpenBalanceLine;
        t.addDouble(count(openLines.c_str(), true));
        t.endRow();
    });

    registry.add("DuyuruVer", [](const CallArgs &, CallResult &result, Database &db) {
        writeAnnouncements(result, db, false);
    });
    for (const char *name : {"DuyuruVer2", "AcilisEkranlariVerData"})
        registry.add(name, [](const CallArgs &, CallResult &result, Database &db) {
            writeAnnouncements(result, db, true);
        });
    registry.add("AcilisEkranlarVer2", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare(kScreenSelect);
        std::vector<std::unique_ptr<TAcilisEkran>> screens;
        while (st.step())
            screens.push_back(screenOf(st));
        TAcilisEkranlariki all;
        all.SetEkranlar(std::move(screens));
        result.value = wire::marshal(&all);
    });

    // Counts for the badges of a client: basket lines, new items, campaign items, announcements,
    // the balance (TL, whole) and documents.
    registry.add("BalonGetir2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32("carino");
        auto count = [&](const char *sql, bool bindCustomer) {
            Statement st = db.prepare(sql);
            if (bindCustomer)
                st.bind(1, carino);
            return st.step() ? st.real(0) : 0.0;
        };
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM sepet WHERE CARINO = ?", true)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM stok WHERE YENI = 1 AND AKTIF = 1", false)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM stok WHERE KAMPANYALI = 1 AND AKTIF = 1", false)));
        result.outs.push_back(
            qint32(count("SELECT COUNT(*) FROM acilis_ekran WHERE AKTIF = 1", false)));
        result.outs.push_back(
            qint32(std::llround(count("SELECT TLBAKIYE FROM cari_bakiye WHERE CARINO = ?", true))));
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM belge WHERE AKTIF = 1", false)));
        result.value = 1;
    });
}

} // namespace kervo::appserver
