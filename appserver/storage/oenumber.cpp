#include "storage/oenumber.h"

namespace kervo::appserver {

namespace {

// The capital a two-byte UTF-8 letter folds to, or 0 when it is none of the Turkish ones.
char foldTwoBytes(unsigned char a, unsigned char b)
{
    const unsigned code = ((a & 0x1Fu) << 6) | (b & 0x3Fu);
    switch (code) {
    case 0x130: // İ
    case 0x131: // ı
        return 'I';
    case 0xC7: // Ç
    case 0xE7: // ç
        return 'C';
    case 0x11E: // Ğ
    case 0x11F: // ğ
        return 'G';
    case 0xD6: // Ö
    case 0xF6: // ö
        return 'O';
    case 0x15E: // Ş
    case 0x15F: // ş
        return 'S';
    case 0xDC: // Ü
    case 0xFC: // ü
        return 'U';
    default:
        return 0;
    }
}

} // namespace

std::string foldOeNumber(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= '0' && c <= '9') {
            out.push_back(char(c));
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(char(c));
        } else if (c >= 'a' && c <= 'z') {
            out.push_back(char(c - 'a' + 'A'));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            if (const char f = foldTwoBytes(c, static_cast<unsigned char>(utf8[i + 1])))
                out.push_back(f);
            ++i;
        }
        // Other bytes (marks, blanks, longer UTF-8 sequences' bytes) are left out.
    }
    return out;
}

} // namespace kervo::appserver
