// The account's balance for the card payment page (CariDurumVer).

#include "calls/methodregistry.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "wire/kurallar.h"

namespace kervo::appserver {

namespace {

QString balanceText(double balance)
{
    const double rounded = roundMoney(balance);
    // Never "-0,00": a balance that rounds to nothing is written as nothing owed.
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString currentBalanceText(Database &db, qint32 carino)
{
    // The running balance the statement shows on its last row: every row in date order, the
    // balance rounded to kuruş after each one.
    Statement st = db.prepare("SELECT BORC, ALACAK FROM ekstre WHERE CARINO = ?"
                              " ORDER BY TARIH, SIRANO");
    st.bind(1, carino);
    double balance = 0;
    while (st.step())
        balance = roundMoney(balance + st.real(0) - st.real(1));
    return balanceText(balance);
}

} // namespace

void registerPaymentMethods(MethodRegistry &registry)
{
    registry.add("CariDurumVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = currentBalanceText(db, args.int32("carino")).toStdString();
    });
}

} // namespace kervo::appserver
