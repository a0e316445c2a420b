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
};

// Totals of the selected basket lines.
struct SepetToplami
{
    double toplam = 0;  // T, sum of the line amounts
    double indirim = 0; // I, sum of the discounts
    double net = 0;     // N = T - I
    double vergi = 0;   // V, 18 % on the net total
    double genel = 0;   // G = N + V
};

// The basket's totals: the running sums of TUTAR and INDIRIMTUTAR over the lines whose selection
// is 1 are rounded to two decimals after every line (IkiHaneYuvarla under the locale), so
// 10.004 + 10.004 gives 20.00, not 20.01. VAT is a fixed 18 % on the net total:
// V = round(N x 1.18) - N; the lines' own VAT rates do not enter.
SepetToplami SepetToplamiHesapla(const QList<SepetSatirTutari> &satirlar,
                                 const QLocale &locale = QLocale());

// The same over the rows of the basket table (fields SEC, TUTAR, INDIRIMTUTAR) in table order.
// Walks the table's cursor from the first row and leaves it past the last row.
SepetToplami SepetToplamiHesapla(LocalTable &sepet, const QLocale &locale = QLocale());

} // namespace kervo
