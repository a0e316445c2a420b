#pragma once

#include <QList>
#include <QLocale>

namespace kervo {

class LocalTable;

// What the totals of a basket read from one line.
struct SepetSatirTutari
{
    qint64 sec = 0;     // 1: selected for the order; anything else is left out
    double tutar = 0;   // TUTAR, amount before discount
    double indirim = 0; // INDIRIMTUTAR, discount amount
    double vergi = 0; // VERGITUTARI, the line's own VAT (at its own rate, as the server stores it)
};

// Totals of the selected basket lines.
struct SepetToplami
{
    double toplam = 0;  // T, sum of the line amounts
    double indirim = 0; // I, sum of the discounts
    double net = 0;     // N = T - I
    double vergi = 0;   // V, sum of the lines' own VAT
    double genel = 0;   // G = N + V
};

// The basket's totals over the lines whose selection is 1, by the rule every order total follows
// (OrderTotals, wire/kurallar.h): the running sums of TUTAR, INDIRIMTUTAR and VERGITUTARI are
// rounded to two decimals after every line, so 10.004 + 10.004 gives 20.00, not 20.01; the VAT is
// the sum of the lines' own VAT, so the basket shows what the order will store. The locale does
// not change the result.
SepetToplami SepetToplamiHesapla(const QList<SepetSatirTutari> &satirlar,
                                 const QLocale &locale = QLocale());

// The same over the rows of the basket table (fields SEC, TUTAR, INDIRIMTUTAR, VERGITUTARI) in
// table order.
// Walks the table's cursor from the first row and leaves it past the last row.
SepetToplami SepetToplamiHesapla(LocalTable &sepet, const QLocale &locale = QLocale());

} // namespace kervo
