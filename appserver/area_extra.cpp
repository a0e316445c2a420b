// Methods the desktop screens do not call but other clients may: earlier orders, the account
// statement by date range, new and campaign items, announcements, documents, item pictures in
// the other forms, the notification counts and two order reports.

#include "area_catalogue.h"
#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "server/wire/acilisekranlariki.h"
#include "server/wire/resimhex.h"
#include "server/wire/sonucbilgisi.h"
#include "serverutil.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cmath>
#include <optional>

namespace kervo::appserver {

namespace {

struct CustomerPricing
{
    double discount = 0;
    bool atCost = false;
};

std::optional<CustomerPricing> customerPricing(Database &db, qint32 carino)
{
    Statement st = db.prepare("SELECT CARIKOD, INDIRIM FROM cariler WHERE CARINO = ?");
    st.bind(1, carino);
    if (!st.step())
        return std::nullopt;
    return CustomerPricing{st.real(1), st.qstring(0).contains(QStringLiteral("BDM"))};
}

void writeFlagged(const CallArgs &args, CallResult &result, Database &db, StockFlag flag)
{
    result.table.emplace();
    const std::optional<CustomerPricing> p = customerPricing(db, args.int32(0));
    // An unknown customer gets the columns without rows rather than somebody else's prices (a
    // blank search declares the columns and finds nothing).
    if (!p)
        writeStockSearch(*result.table, db, QString(), 0, false);
    else
        writeFlaggedStock(*result.table, db, flag, p->discount, p->atCost);
}

const std::initializer_list<ColumnSpec> kOrderColumns = {
    {"IDNO", ColumnType::Int32},        {"CARINO", ColumnType::Int32},
    {"TARIH", ColumnType::DateTime},    {"DURUM", ColumnType::Int32},
    {"DURUMADI", ColumnType::String},   {"VERENIDNO", ColumnType::Int32},
    {"VERENINNOTU", ColumnType::String}, {"ALANNOTU", ColumnType::String},
    {"KUR", ColumnType::String},        {"TUTAR", ColumnType::Double},
    {"INDIRIMTUTAR", ColumnType::Double}, {"NETTUTAR", ColumnType::Double},
    {"VERGI", ColumnType::Double},      {"KDVDAHIL", ColumnType::Double},
};

void writeOrders(const CallArgs &args, CallResult &result, Database &db)
{
    Statement st = db.prepare(
        "SELECT o.IDNO, o.CARINO, o.TARIH, o.DURUM, COALESCE(d.ADI, ''), o.VERENIDNO,"
        " o.VERENINNOTU, o.ALANNOTU, o.KUR, o.TUTAR, o.INDIRIMTUTAR, o.NETTUTAR, o.VERGI,"
        " o.KDVDAHIL FROM siparis o LEFT JOIN siparis_durum d ON d.DURUMNO = o.DURUM"
        " WHERE o.CARINO = ? ORDER BY o.TARIH DESC, o.IDNO DESC");
    st.bind(1, args.int32(0));
    result.table.emplace();
    writeTable(*result.table, st, kOrderColumns);
}

// The day of an OLE date as "YYYY-MM-DD"; statement rows are compared by their day.
QString dayOf(double oleDate)
{
    if (!std::isfinite(oleDate))
        throw MethodError("EConvertError", "Geçersiz tarih");
    return oleDateToIso(oleDate).left(10);
}

struct Totals
{
    double debit = 0;
    double credit = 0;
};

Totals totalsBefore(Database &db, qint32 carino, const QString &day)
{
    Statement st = db.prepare("SELECT COALESCE(SUM(BORC), 0), COALESCE(SUM(ALACAK), 0)"
                              " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) < ?");
    st.bind(1, carino).bind(2, day);
    st.step();
    return {st.real(0), st.real(1)};
}

std::string imageOf(Database &db, qint32 stokno)
{
    Statement st = db.prepare("SELECT RESIM FROM stok_resim WHERE STOKNO = ?");
    st.bind(1, stokno);
    return st.step() ? std::string(st.blob(0)) : std::string();
}

QByteArray smallImage(const std::string &bytes)
{
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    QImage image;
    if (raw.isEmpty() || !image.loadFromData(raw))
        return raw;
    if (image.width() <= 160 && image.height() <= 160)
        return raw;
    const QImage scaled = image.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "JPG", 85);
    return out;
}

std::optional<SessionContext> sessionOf(const CallArgs &args, int ordinal, Database &db)
{
    const std::unique_ptr<TSonucBilgisi> record = args.object<TSonucBilgisi>(ordinal);
    if (!record)
        return std::nullopt;
    return resolveSession(db, *record);
}

// The customers a report covers: the customer in use, or every customer of the salesperson
// when a salesperson has not chosen one.
std::string reportScope(const SessionContext &s)
{
    if (s.carino != 0)
        return "o.CARINO = " + std::to_string(s.carino);
    if (s.isSalesperson() && s.saticiNo != 0)
        return "o.CARINO IN (SELECT CARINO FROM cariler WHERE SATICINO = " +
               std::to_string(s.saticiNo) + ")";
    return "0";
}

SessionContext requireSession(const CallArgs &args, int ordinal, Database &db)
{
    const std::optional<SessionContext> s = sessionOf(args, ordinal, db);
    if (!s)
        throw MethodError("EOturumGecersiz", "Oturum bilgisi geçersiz");
    return *s;
}

} // namespace

void registerExtraMethods(MethodRegistry &registry)
{
    registry.add("OncekiSiparisler", writeOrders);
    registry.add("Oncekiler", writeOrders);

    // The statement rows of the days TARIH1 to TARIH2 with the running balance, which starts
    // from the balance before TARIH1.
    registry.add("CariEkstreVer2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32(0);
        const QString from = dayOf(args.number(1));
        const QString to = dayOf(args.number(2));
        const Totals before = totalsBefore(db, carino, from);
        double balance = before.debit - before.credit;
        Statement st = db.prepare(
            "SELECT SIRANO, CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO, VADE"
            " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) BETWEEN ? AND ?"
            " ORDER BY TARIH, SIRANO");
        st.bind(1, carino).bind(2, from).bind(3, to);
        result.table.emplace();
        TableWriter &out = *result.table;
        for (const ColumnSpec &c : std::initializer_list<ColumnSpec>{
                 {"SIRANO", ColumnType::Int32}, {"CARINO", ColumnType::Int32},
                 {"TARIH", ColumnType::DateTime}, {"TURADI", ColumnType::String},
                 {"EVRAK", ColumnType::String}, {"BORC", ColumnType::Double},
                 {"ALACAK", ColumnType::Double}, {"BAKIYE", ColumnType::Double},
                 {"KUR", ColumnType::String}, {"ACIKLAMA", ColumnType::String},
                 {"IDNO", ColumnType::Int32}, {"VADE", ColumnType::String}})
            out.addColumn(c.name, c.type);
        while (st.step()) {
            balance = roundMoney(balance + st.real(5) - st.real(6));
            out.beginRow();
            out.addInt(st.int64(0));
            out.addInt(st.int64(1));
            out.addDateTime(st.text(2));
            out.addString(st.text(3));
            out.addString(st.text(4));
            out.addDouble(st.real(5));
            out.addDouble(st.real(6));
            out.addDouble(balance);
            out.addString(st.text(7));
            out.addString(st.text(8));
            out.addInt(st.int64(9));
            out.addString(st.text(10));
            out.endRow();
        }
    });
    registry.add("CariEkstreVer2Baslik",
                 [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32(0);
        const QString from = dayOf(args.number(1));
        const Totals before = totalsBefore(db, carino, from);
        result.table.emplace();
        TableWriter &out = *result.table;
        out.addColumn("CARINO", ColumnType::Int32);
        out.addColumn("TARIH", ColumnType::DateTime);
        out.addColumn("BORC", ColumnType::Double);
        out.addColumn("ALACAK", ColumnType::Double);
        out.addColumn("BAKIYE", ColumnType::Double);
        out.beginRow();
        out.addInt(carino);
        out.addDateTime(from.toStdString());
        out.addDouble(roundMoney(before.debit));
        out.addDouble(roundMoney(before.credit));
        out.addDouble(roundMoney(before.debit - before.credit));
        out.endRow();
    });

    for (const char *name : {"YenilerVer", "YenilerVerMobile"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            writeFlagged(args, result, db, StockFlag::New);
        });
    for (const char *name : {"KampanyaliVer", "KampanyaliVermMobil"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            writeFlagged(args, result, db, StockFlag::Campaign);
        });

    registry.add("DuyuruVer", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRANO, SIRA, BASLIK, ARAMA FROM acilis_ekran"
                                  " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"SIRANO", ColumnType::Int32}, {"SIRA", ColumnType::Int32},
                    {"BASLIK", ColumnType::String}, {"ARAMA", ColumnType::String}});
    });
    for (const char *name : {"DuyuruVer2", "AcilisEkranlariVerData"})
        registry.add(name, [](const CallArgs &, CallResult &result, Database &db) {
            Statement st = db.prepare("SELECT SIRANO, SIRA, BASLIK, ARAMA, RESIM FROM acilis_ekran"
                                      " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
            result.table.emplace();
            writeTable(*result.table, st,
                       {{"SIRANO", ColumnType::Int32}, {"SIRA", ColumnType::Int32},
                        {"BASLIK", ColumnType::String}, {"ARAMA", ColumnType::String},
                        {"RESIM", ColumnType::Blob}});
        });
    registry.add("AcilisEkranlarVer2", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRA, BASLIK, ARAMA, RESIM FROM acilis_ekran"
                                  " WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        std::vector<std::unique_ptr<TAcilisEkran>> screens;
        while (st.step()) {
            auto e = std::make_unique<TAcilisEkran>();
            e->SetSiraNo(st.int32(0));
            e->SetBaslik(st.qstring(1));
            e->SetArama(st.qstring(2));
            const std::string_view bytes = st.blob(3);
            e->SetResim(resimHexYaz(QByteArray(bytes.data(), qsizetype(bytes.size()))));
            screens.push_back(std::move(e));
        }
        TAcilisEkranlariki all;
        all.SetEkranlar(std::move(screens));
        result.value = wire::marshal(&all);
    });

    registry.add("DosyaListesi", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT SIRANO, SIRA, ACIKLAMA, DOSYAYOL, ADI, TARIH,"
                                  " length(DOSYA) FROM belge WHERE AKTIF = 1 ORDER BY SIRA, SIRANO");
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"SIRANO", ColumnType::Int32}, {"SIRA", ColumnType::Int32},
                    {"ACIKLAMA", ColumnType::String}, {"DOSYAYOL", ColumnType::String},
                    {"ADI", ColumnType::String}, {"TARIH", ColumnType::DateTime},
                    {"BOYUT", ColumnType::Int64}});
    });
    // Documents are for signed-in customers only.
    registry.add("BelgeIndir2", [](const CallArgs &args, CallResult &result, Database &db) {
        requireSession(args, 3, db);
        Statement st = db.prepare("SELECT ADI, DOSYA FROM belge WHERE SIRANO = ? AND AKTIF = 1");
        st.bind(1, args.int32(0));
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

    registry.add("DepartmanlariGetir", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT DISTINCT ANAGRUP FROM stok WHERE AKTIF = 1"
                                  " AND ANAGRUP <> '' ORDER BY ANAGRUP");
        result.table.emplace();
        writeTable(*result.table, st, {{"ANAGRUP", ColumnType::String}});
    });

    registry.add("ResimVer6", [](const CallArgs &args, CallResult &result, Database &db) {
        const std::string bytes = imageOf(db, args.int32(0));
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (unsigned char b : bytes)
            array.push_back(int(b));
        result.outs.push_back(qint64(bytes.size()));
        result.value = std::move(array);
    });
    registry.add("BuyukResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        const std::string bytes = imageOf(db, args.int32(0));
        result.outs.push_back(qint32(bytes.size()));
        result.value = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
    });
    registry.add("KucukResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = smallImage(imageOf(db, args.int32(0))).toBase64().toStdString();
    });
    registry.add("HttpResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.stream = imageOf(db, args.int32(0));
    });

    // Counts for the badges of a client: basket lines, new items, campaign items, announcements,
    // the balance (TL, whole) and documents.
    registry.add("BalonGetir2", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 carino = args.int32(0);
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
        result.outs.push_back(qint32(std::llround(
            count("SELECT TLBAKIYE FROM cari_bakiye WHERE CARINO = ?", true))));
        result.outs.push_back(qint32(count("SELECT COUNT(*) FROM belge WHERE AKTIF = 1", false)));
        result.value = 1;
    });

    // Orders per day of the session's customers in the date range.
    registry.add("RaporAlinanSiparisler",
                 [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = requireSession(args, 0, db);
        const QString from = dayOf(args.number(1));
        const QString to = dayOf(args.number(2));
        Statement st = db.prepare(
            "SELECT substr(o.TARIH, 1, 10), COUNT(*), COALESCE(SUM(o.NETTUTAR), 0),"
            " COALESCE(SUM(o.KDVDAHIL), 0) FROM siparis o WHERE " + reportScope(s) +
            " AND substr(o.TARIH, 1, 10) BETWEEN ? AND ? GROUP BY substr(o.TARIH, 1, 10)"
            " ORDER BY 1");
        st.bind(1, from).bind(2, to);
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"TARIH", ColumnType::DateTime}, {"ADET", ColumnType::Int32},
                    {"NETTUTAR", ColumnType::Double}, {"KDVDAHIL", ColumnType::Double}});
    });
    // The items ordered most by the session's customers in the date range.
    registry.add("RaporEnCokSatilanStoklar",
                 [](const CallArgs &args, CallResult &result, Database &db) {
        const SessionContext s = requireSession(args, 0, db);
        const QString from = dayOf(args.number(1));
        const QString to = dayOf(args.number(2));
        Statement st = db.prepare(
            "SELECT l.STOKNO, MAX(l.BARKOD), MAX(l.STOKADI), SUM(l.MIKTAR), SUM(l.NETTUTAR)"
            " FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO WHERE " + reportScope(s) +
            " AND substr(o.TARIH, 1, 10) BETWEEN ? AND ? GROUP BY l.STOKNO"
            " ORDER BY 4 DESC, 1 LIMIT 100");
        st.bind(1, from).bind(2, to);
        result.table.emplace();
        writeTable(*result.table, st,
                   {{"STOKNO", ColumnType::Int32}, {"BARKOD", ColumnType::String},
                    {"STOKADI", ColumnType::String}, {"MIKTAR", ColumnType::Double},
                    {"NETTUTAR", ColumnType::Double}});
    });
}

} // namespace kervo::appserver
