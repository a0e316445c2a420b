#pragma once

#include "storage/secrets.h"

#include <QString>
#include <stdexcept>

namespace kervo::appserver {

class Database;

struct DemoOptions
{
    int stockItems = 50000;    // tests use fewer
    int pictures = 300;        // stock items with a JPEG picture
    int customers = 150;       // at least the five customers of the dealer demo users
    int originalPrices = 5000; // rows of the original-price list
    unsigned seed = 19;
    // The hash of the demo password: Interactive as for any account; tests take Minimal.
    PasswordCost passwordCost = PasswordCost::Interactive;
};

// Raised when demo data cannot be loaded (for example into a database that holds data).
class DemoDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The day the demo data treat as today: every date of the demo lies on or before it.
inline constexpr int kDemoYear = 2022, kDemoMonth = 11, kDemoDay = 30;

// Password of every demo user.
inline const QString kDemoPassword = QStringLiteral("1234");

// The computer identifier registered to a demo user: "DEMO-" followed by the user name.
QString demoComputerId(const QString &userName);

// Fills an empty database with the deterministic demo data, creating the schema first when it
// is missing: stock with prices, pictures and search text, the original-price list, customers,
// salespeople, the demo users BAYI (type 0), BAYI3 (3), BAYI4 (4), BDMBAYI (0, customer code
// with "BDM"), SATICI1 (1), SATICI2 (2) and the inactive PASIFBAYI, each bound to the computer
// demoComputerId(name), orders in every stage, invoices, collections, statements, open balances,
// baskets, delivery options and carriers, opening screens, documents, banner, news line and
// currency rates. Everything goes in one transaction. Throws DemoDataError when the database
// already holds stock, customers or users.
void loadDemoData(Database &db, const DemoOptions &options = {});

} // namespace kervo::appserver
