/*
 * Sums the selected basket lines by the shared order-total rule. The list overload feeds each line
 * whose selection is exactly 1 to OrderTotals. The table overload first reads the four fields row
 * by row into such a list.
 */
#include "basket/sepettoplam.h"

#include "platform/table/localtable.h"
#include "wire/kurallar.h"

namespace kervo {

SepetToplami SepetToplamiHesapla(const QList<SepetSatirTutari> &satirlar, const QLocale &)
{
    OrderTotals t;
    for (const SepetSatirTutari &s : satirlar)
        if (s.sec == 1)
            t.add(s.tutar, s.indirim, s.vergi);
    return SepetToplami{t.gross, t.discount, t.net, t.vat, t.total};
}

SepetToplami SepetToplamiHesapla(LocalTable &sepet, const QLocale &locale)
{
    QList<SepetSatirTutari> satirlar;
    // A missing field gives a negative index, and its value then counts as 0 on every row, so a
    // table without SEC selects nothing.
    const int sec = sepet.fieldIndex(QStringLiteral("SEC"));
    const int tutar = sepet.fieldIndex(QStringLiteral("TUTAR"));
    const int indirim = sepet.fieldIndex(QStringLiteral("INDIRIMTUTAR"));
    const int vergi = sepet.fieldIndex(QStringLiteral("VERGITUTARI"));
    if (sepet.isActive()) {
        satirlar.reserve(sepet.rowCount());
        for (sepet.first(); !sepet.eof(); sepet.next()) {
            const int r = sepet.recNo();
            SepetSatirTutari s;
            // An empty selection counts as not selected, like any value but 1.
            s.sec = (sec >= 0 && !sepet.isNull(r, sec)) ? sepet.asInt(r, sec) : 0;
            s.tutar = tutar >= 0 ? sepet.asDouble(r, tutar) : 0;
            s.indirim = indirim >= 0 ? sepet.asDouble(r, indirim) : 0;
            s.vergi = vergi >= 0 ? sepet.asDouble(r, vergi) : 0;
            satirlar.append(s);
        }
    }
    return SepetToplamiHesapla(satirlar, locale);
}

} // namespace kervo
