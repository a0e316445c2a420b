/*
 * Decodes a hexadecimal picture string two characters at a time. hane turns one character into its
 * digit value, or -1 for anything else, and HexCoz folds each slice into one byte, throwing
 * HexCozHatasi on the first slice that holds a non-digit.
 */
#include "content/hexcoz.h"

namespace kervo {

namespace {

int hane(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QByteArray HexCoz(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() / 2 + 1);
    for (qsizetype p = 0; p < s.size(); p += 2) {
        // At an odd length the last slice holds a single character, so a trailing "A" becomes the
        // byte 10.
        const QString cift = s.mid(p, 2);
        int deger = 0;
        for (const QChar c : cift) {
            const int h = hane(c);
            if (h < 0)
                throw HexCozHatasi(QStringLiteral("'%1' geçerli bir onaltılık sayı değil")
                                       .arg(cift)
                                       .toStdString());
            // Most significant digit first: "4f" gives 4 * 16 + 15 = 79.
            deger = deger * 16 + h;
        }
        out.append(char(deger));
    }
    return out;
}

} // namespace kervo
