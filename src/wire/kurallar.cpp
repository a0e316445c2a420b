#include "wire/kurallar.h"

#include <cmath>

namespace kervo {

double roundMoney(double value)
{
    if (!std::isfinite(value))
        return value;
    // Amounts carry at most a few decimals; what a computation adds lies far below a millionth.
    // Millionths first (in extended precision, so that large amounts keep them), then cents.
    const long double millionths = std::round(std::fabs(static_cast<long double>(value)) * 1e6L);
    const long double cents = std::floor((millionths + 5000.0L) / 10000.0L);
    // An integer count of cents divided once gives the double nearest to the decimal.
    const double rounded = static_cast<double>(cents) / 100.0;
    if (rounded == 0)
        return 0.0;
    return value < 0 ? -rounded : rounded;
}

double netUnitPrice(double price, double discountRate)
{
    if (discountRate <= 0.0001)
        return price;
    return roundMoney(price - roundMoney(price * discountRate / 100.0));
}

double priceWithVat(double netPrice, double vatRate)
{
    return roundMoney((vatRate / 100.0 + 1.0) * netPrice);
}

LineAmounts lineAmounts(double quantity, double unitPrice, double discountRate, double vatRate)
{
    // The unit prices as the add-to-basket dialog computes them, the line from those: what the
    // dialog showed is what the line stores, to the kuruş.
    LineAmounts a;
    a.netUnitPrice = netUnitPrice(unitPrice, discountRate);
    const double withVatUnit = priceWithVat(a.netUnitPrice, vatRate);
    a.gross = roundMoney(quantity * unitPrice);
    a.net = roundMoney(quantity * a.netUnitPrice);
    a.discount = roundMoney(a.gross - a.net);
    a.total = roundMoney(quantity * withVatUnit);
    a.vat = roundMoney(a.total - a.net);
    return a;
}

void OrderTotals::add(double lineGross, double lineDiscount, double lineVat)
{
    gross = roundMoney(gross + lineGross);
    discount = roundMoney(discount + lineDiscount);
    vat = roundMoney(vat + lineVat);
    net = roundMoney(gross - discount);
    total = roundMoney(net + vat);
}

QChar buyukHarf(QChar c)
{
    if (c == QChar(0x0131)) // ı
        return QLatin1Char('I');
    const QChar upper = c.toUpper();
    return upper.isNull() ? c : upper;
}

QString buyukHarf(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = buyukHarf(c);
    return out;
}

} // namespace kervo
