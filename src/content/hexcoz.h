#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace kervo {

// A picture string that holds a character which is no hexadecimal digit.
class HexCozHatasi : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Decodes the picture string of an opening screen: two hexadecimal digits per byte, most
// significant first, either letter case; a single digit at the end (odd length) is a byte of its
// own (0 to 15). Throws HexCozHatasi at the first pair that holds another character.
QByteArray HexCoz(const QString &s);

} // namespace kervo
