// Lists of the stock besides the search: the new and the campaign items with a customer's prices
// (YenilerVer, KervoYenilerVer, KampanyaliVer, KervoKampanyaliVer and their other names) and the
// departments (DepartmanlariGetir).

#include "calls/access.h"
#include "calls/methodregistry.h"
#include "calls/serverutil.h"
#include "calls/session.h"
#include "methods/area_catalogue.h"
#include "methods/areas.h"
#include "storage/database.h"

#include <optional>

namespace kervo::appserver {

namespace {

void writeFlagged(const CallArgs &args, qint32 carino, CallResult &result, Database &db,
                  StockFlag flag, bool campaignColumns = false)
{
    result.table.emplace();
    const std::optional<CustomerPricing> p = customerPricing(db, carino);
    const bool withCost = sessionOfCaller(db, args.caller(), carino).seesCost();
    // An unknown customer gets the columns without rows rather than somebody else's prices (a
    // blank search declares the columns and finds nothing).
    if (!p)
        writeStockSearch(*result.table, db, QString(), 0, false, withCost);
    else
        writeFlaggedStock(*result.table, db, flag, p->discount, p->atCost, withCost,
                          campaignColumns);
}

// The campaign lists are refused to an account without them (kind 4), as any call it may not make.
void requireCampaignList(const Caller &caller)
{
    if (!kampanyaListesiGorur(caller.kind))
        throw AccessDenied("Bu hesap türü kampanya listesini göremez");
}

} // namespace

void registerStockListMethods(MethodRegistry &registry)
{
    for (const char *name : {"YenilerVer", "KervoYenilerVer", "YenilerVerMobile"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            writeFlagged(args, args.int32("carino"), result, db, StockFlag::New);
        });
    for (const char *name : {"KampanyaliVer", "KampanyaliVermMobil"})
        registry.add(name, [](const CallArgs &args, CallResult &result, Database &db) {
            requireCampaignList(args.caller());
            writeFlagged(args, args.int32("cario"), result, db, StockFlag::Campaign);
        });
    // The campaign tab's list: old and new price. The account kind the client sends (satici)
    // is not trusted: the session's customer decides the prices.
    registry.add("KervoKampanyaliVer", [](const CallArgs &args, CallResult &result, Database &db) {
        requireCampaignList(args.caller());
        writeFlagged(args, args.int32("cario"), result, db, StockFlag::Campaign, true);
    });

    registry.add("DepartmanlariGetir", [](const CallArgs &, CallResult &result, Database &db) {
        Statement st = db.prepare("SELECT DISTINCT ANAGRUP FROM stok WHERE AKTIF = 1"
                                  " AND ANAGRUP <> '' ORDER BY ANAGRUP");
        result.table.emplace();
        writeTable(*result.table, st, {{"ANAGRUP", ColumnType::String}});
    });
}

} // namespace kervo::appserver
