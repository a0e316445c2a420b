/*
 * Reduces a name to one file name: the path is cut off, forbidden characters are replaced, blanks
 * are trimmed, reserved device names are prefixed and the length is capped.
 */
#include "wire/dosyaadi.h"

#include <QRegularExpression>

namespace kervo {

QString duzDosyaAdi(const QString &adi)
{
    // "a/ re?port. " keeps " re?port. ", becomes " re_port. ", loses the trailing dot and blanks,
    // then the leading blank, and ends as "re_port".
    const QString son = adi.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    QString out;
    out.reserve(son.size());
    for (const QChar c : son) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"|?*").contains(c))
            out += u'_';
        else
            out += c;
    }
    while (!out.isEmpty() && (out.back().isSpace() || out.back() == u'.'))
        out.chop(1);
    while (!out.isEmpty() && out.front().isSpace())
        out.remove(0, 1);
    if (out.isEmpty())
        return QStringLiteral("belge");
    static const QRegularExpression ayrilmis(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Case-insensitive and with any extension: "con.txt" becomes "_con.txt".
    if (ayrilmis.match(out).hasMatch())
        out.prepend(u'_');
    return out.left(200);
}

} // namespace kervo
