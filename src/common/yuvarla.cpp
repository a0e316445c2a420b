#include "common/yuvarla.h"

#include "platform/table/localtable.h"

namespace kervo {

double IkiHaneYuvarla(double value, const QLocale &locale)
{
    QString text = formatNumber(value, QStringLiteral("#,###,##.00"), locale);
    const QString group = locale.groupSeparator();
    if (!group.isEmpty())
        text.remove(group);
    // The picture drops the leading zero (".13", "-.13"); give the parser the digit back.
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    if (text.startsWith(point))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(minus + point))
        text.insert(minus.size(), QLatin1Char('0'));
    bool ok = false;
    const double result = locale.toDouble(text, &ok);
    return ok ? result : 0.0;
}

} // namespace kervo
