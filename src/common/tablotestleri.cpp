/*
 * Answers whether local tables hold rows and whether any basket row is selected; SeciliVarMi moves
 * the current row while it searches.
 */
#include "common/tablotestleri.h"

#include "platform/table/localtable.h"

namespace kervo {

bool DoluMu(const LocalTable &table)
{
    return table.isActive() && table.rowCount() > 0;
}

bool SeciliVarMi(LocalTable &table)
{
    if (!DoluMu(table))
        return false;
    const QString sec = QStringLiteral("SEC");
    table.first();
    while (!table.eof()) {
        const QVariant v = table.fieldValue(sec);
        // An invalid SEC value never counts as selected.
        if (v.isValid() && v.toDouble() == 1.0)
            return true;
        table.next();
    }
    return false;
}

} // namespace kervo
