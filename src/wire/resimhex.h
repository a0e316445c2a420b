#pragma once

#include <QByteArray>
#include <QString>

namespace kervo {

// The bytes of a picture written as a string of hexadecimal digit pairs (two digits per byte,
// most significant first), as opening screens carry their pictures. An empty text, an odd
// length or a character that is no hexadecimal digit gives no bytes.
QByteArray resimHexCoz(const QString &hex);
// The inverse: bytes to upper-case hexadecimal digit pairs.
QString resimHexYaz(const QByteArray &bytes);

} // namespace kervo
