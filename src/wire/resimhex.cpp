/*
 * Converts picture bytes to and from text made of hexadecimal digit pairs.
 */
#include "wire/resimhex.h"

namespace kervo {

namespace {
// Gives 0–15 for a digit of either case and -1 for any other character.
int digit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

// For example, "0aFF" gives the bytes 0x0A and 0xFF, while "ABC" (odd length) or "0G" gives an
// empty array.
QByteArray resimHexCoz(const QString &hex)
{
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return {};
    QByteArray out;
    out.resize(hex.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = digit(hex[2 * i]);
        const int lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        // The first digit is the high nibble: 'F','F' gives 15<<4|15 = 255.
        out[i] = char((hi << 4) | lo);
    }
    return out;
}

QString resimHexYaz(const QByteArray &bytes)
{
    // toHex writes lower case; toUpper makes the digits upper case, and resimHexCoz accepts
    // either.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace kervo
