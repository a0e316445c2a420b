/*
 * Stores and reads the import log in erp_aktarim. recordImport writes one row per import with its
 * counts, and recentImports reads rows back newest first by SIRANO, rebuilding an ImportEntry from
 * each. importCount gives the total, for paging.
 */
#include "erp/importlog.h"

#include "storage/database.h"

namespace kervo::appserver::erp {

void recordImport(Database &db, const ImportEntry &e)
{
    Statement st = db.prepare(
        "INSERT INTO erp_aktarim (TARIH, KAYNAK, KIM, TUR, DOSYA, SONUC, YENI, DEGISEN,"
        " DEGISMEYEN, REDDEDILEN, PASIF, RAPOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // who is cut to 60 characters and kind to 40. SONUC holds "tamam" or "hata", and this is the
    // only place where whether the import was stored is kept. The removed count has no column.
    st.bind(1, e.date)
        .bind(2, e.source)
        .bind(3, e.who.left(60))
        .bind(4, e.kind.left(40))
        .bind(5, e.fileName)
        .bind(6, e.stored ? QStringLiteral("tamam") : QStringLiteral("hata"))
        .bind(7, std::int64_t(e.counts.added))
        .bind(8, std::int64_t(e.counts.changed))
        .bind(9, std::int64_t(e.counts.unchanged))
        .bind(10, std::int64_t(e.counts.rejected))
        .bind(11, std::int64_t(e.counts.deactivated))
        .bind(12, e.report);
    st.run();
}

std::vector<ImportEntry> recentImports(Database &db, int limit, int offset)
{
    Statement st = db.prepare("SELECT SIRANO, TARIH, KAYNAK, KIM, TUR, DOSYA, SONUC, YENI,"
                              " DEGISEN, DEGISMEYEN, REDDEDILEN, PASIF, RAPOR FROM erp_aktarim"
                              " ORDER BY SIRANO DESC LIMIT ? OFFSET ?");
    // limit and offset page through the log: limit 20 with offset 20 gives the second page of
    // twenty.
    st.bind(1, limit).bind(2, offset);
    std::vector<ImportEntry> out;
    while (st.step()) {
        ImportEntry e;
        e.number = st.int64(0);
        e.date = st.qstring(1);
        e.source = st.qstring(2);
        e.who = st.qstring(3);
        e.kind = st.qstring(4);
        e.fileName = st.qstring(5);
        // Any SONUC other than "tamam" reads back as not stored.
        e.stored = st.qstring(6) == QLatin1String("tamam");
        e.counts.added = st.int64(7);
        e.counts.changed = st.int64(8);
        e.counts.unchanged = st.int64(9);
        e.counts.rejected = st.int64(10);
        e.counts.deactivated = st.int64(11);
        // The table keeps no row total, so rows is rebuilt as the sum of the four stored counts.
        // removed stays 0, because it has no column.
        e.counts.rows = e.counts.added + e.counts.changed + e.counts.unchanged + e.counts.rejected;
        e.counts.written = e.stored;
        e.report = st.qstring(12);
        out.push_back(std::move(e));
    }
    return out;
}

qint64 importCount(Database &db)
{
    // Gives 0 when scalarInt yields no value.
    return db.scalarInt("SELECT COUNT(*) FROM erp_aktarim").value_or(0);
}

} // namespace kervo::appserver::erp
