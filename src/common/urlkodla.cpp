/*
 * Percent-encodes a URL byte by byte over its UTF-8 form, keeping only a fixed set of unreserved
 * and separator characters literal.
 */
#include "common/urlkodla.h"

#include <QByteArray>

namespace kervo {

namespace {
// Decides for each byte whether it stays literal; bytes from 0x80 up never match, so every
// multibyte UTF-8 sequence is encoded.
bool kalir(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case ':':
    case '/':
    case '?':
    case '&':
    case '=':
    case ',':
    case ';':
    case '@':
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
        return true;
    default:
        return false;
    }
}
} // namespace

QString URLKodla(const QString &url)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = url.toUtf8();
    QString out;
    // Worst case: every byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (kalir(c)) {
            out += QLatin1Char(ch);
        } else {
            // The high and low halves of the byte index the hex table, so a space (0x20) becomes
            // %20.
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        }
    }
    return out;
}

} // namespace kervo
