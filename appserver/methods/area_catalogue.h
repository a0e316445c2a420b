#pragma once

#include "calls/serverutil.h"
#include "storage/database.h"
#include "wire/tablewriter.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kervo::appserver {

class Database;
class MethodRegistry;
struct SessionContext;

// StokAraKervo, StokAraBremo, StokAra, KervodeAra, SepetEkle, SepetGuncelle.
void registerCatalogueMethods(MethodRegistry &registry);

// The words of a search text in the folded form of the stored search texts (searchFold), split
// at blanks; every word must occur in a hit. Empty for a blank text.
QStringList searchWords(const QString &text);

// The stock rows that contain every search word: the statement is select, the index join and the
// word conditions, then tail (ordering, limits). Binds the words; nextIndex is the first parameter
// left for tail's own placeholders.
Statement prepareStockSearch(Database &db, std::string select, const QStringList &words,
                             std::string_view tail, int &nextIndex);

// How a customer is priced without a session record: its discounts and whether it buys at cost
// (a BDM account, or price kind FIYATTURU 1); nothing for an unknown customer.
struct CustomerPricing
{
    CustomerDiscount discount;
    bool atCost = false;
};
std::optional<CustomerPricing> customerPricing(Database &db, qint32 carino);

// Currency rates to TL as the server keeps them (doviz_kuru); 1 for TL and unknown currencies.
struct Rates
{
    double usd = 1.0;
    double eur = 1.0;
    double of(const QString &currency) const;
};
Rates currentRates(Database &db);

// What a customer pays for an item, all in TL without VAT unless named otherwise.
struct ItemPricing
{
    double listPrice = 0;    // FIYAT: the list price
    double discountRate = 0; // INDIRIM: per cent
    double netPrice = 0;     // NETFIYAT: list less discount, campaign price or cost
    double withVat = 0;      // KDVDAHIL: netPrice with the item's VAT
    bool campaign = false;   // priced at the campaign price
};

// The stock record's price fields an item's pricing needs.
struct ItemPriceFields
{
    QString currency;         // KUR: "TL", "USD" or "EUR"
    double listPrice = 0;     // LISTEFIYATI, in the currency
    double itemDiscount = 0;  // INDIRIM
    bool campaign = false;    // KAMPANYALI
    double campaignPrice = 0; // KAMPANYAFIYATI, in the currency
    double cost = 0;          // MALIYET, VAT included, in the currency
    double vatRate = 18;      // KDV
};

// The price fields of the current row of a statement that reads KUR, LISTEFIYATI, INDIRIM,
// KAMPANYALI, KAMPANYAFIYATI and MALIYET in this order from column first on, and KDV at
// vatColumn.
ItemPriceFields readPriceFields(const Statement &st, int first, int vatColumn);

// The pricing of an item for a customer: a customer priced at cost (a BDM account, or price
// kind 1) pays the cost less the 18 % it includes; a campaign item costs its campaign price; any
// other item its list price less the greater of the item's and the customer's discount, then
// less the customer's extra discounts one after the other (one rate for all of them, so that
// the basket and the order carry it as they carry a single discount; without extras it is the
// greater discount exactly). The discount amount is rounded first, as the add-to-basket dialog
// does. Foreign currency prices turn into TL.
ItemPricing priceItem(const ItemPriceFields &item, const CustomerDiscount &customerDiscount,
                      bool atCost, const Rates &rates);

// The cost as the stock list shows it: the amount with "." as decimal point and the currency's
// mark, "118.00 TL", "11.80 $", "9.50 €".
QString costText(double cost, const QString &currency);

// The stock search result for a customer (columns of the stock list, rows ordered by code);
// the columns without rows for a text shorter than the client searches with
// (stockSearchTextAccepted). The cost MALIYET and the ordered quantities ALINANSIPARIS and
// VERILENSIPARIS only withCost (SessionContext::seesCost): for anyone else they are not sent at
// all. Returns the number of rows.
int writeStockSearch(wire::TableWriter &out, Database &db, const QString &text,
                     const CustomerDiscount &customerDiscount, bool atCost, bool withCost);

// The new items (YENI) or the campaign items (KAMPANYALI) with the customer's prices, in the
// columns of the stock search, ordered by stock number. Returns the number of rows. With
// campaignColumns the list of the campaign tab: ESKIFIYAT (the customer's price without the
// campaign) in place of LISTEFIYATI and the campaign price as FIYAT.
enum class StockFlag { New, Campaign };
int writeFlaggedStock(wire::TableWriter &out, Database &db, StockFlag flag,
                      const CustomerDiscount &customerDiscount, bool atCost, bool withCost,
                      bool campaignColumns = false);

// The stock items of those numbers that are active, in the columns of the stock search with the
// customer's prices, ordered by stock number (the equivalents and OE number searches). Returns the
// number of rows.
int writeStockItems(wire::TableWriter &out, Database &db, const std::vector<qint32> &stoknos,
                    const CustomerDiscount &customerDiscount, bool atCost, bool withCost);

// Puts quantity of an active item into the basket of the session's customer at the item's own
// pricing, as the add-to-basket dialog prices a dealer's line (more of an item the basket holds
// already goes onto its line). Runs inside the caller's transaction. 1 when stored; 0 for an
// unknown or inactive item or a quantity out of bounds (below 1, above 10,000 with the line's).
qint32 addItemAtOwnPrice(Database &db, const SessionContext &session, qint32 stokno,
                         double quantity, const Rates &rates);

} // namespace kervo::appserver
