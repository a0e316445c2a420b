/*
 * Encodes bytes as standard base64 with '=' padding and decodes it back, using a lazily built
 * 256-entry table that maps each alphabet character to its 6-bit value and every other byte to -1.
 */
#include "wire/base64.h"

#include <array>

namespace kervo::wire {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const signed char *decodingTable()
{
    // Built once on first call; '=' and any byte outside the alphabet stay -1, which decodeBase64
    // treats as malformed.
    static const auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    return table.data();
}

} // namespace

void appendBase64(std::string &out, std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    // Each full group of 3 bytes gives 4 characters: "Man" (77, 97, 110) packs to indexes 19, 22,
    // 5, 46, which is "TWFu".
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8) | p[i + 2];
        const char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63],
                              kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
        out.append(quad, 4);
    }
    // One leftover byte gives two characters and "==" ("M" -> "TQ=="); two give three characters
    // and "=" ("Ma" -> "TWE=").
    if (n - i == 1) {
        const unsigned v = unsigned(p[i]) << 16;
        const char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
        out.append(quad, 4);
    } else if (n - i == 2) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8);
        const char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63],
                              kAlphabet[(v >> 6) & 63], '='};
        out.append(quad, 4);
    }
}

bool decodeBase64(std::string_view text, std::string &out)
{
    const signed char *table = decodingTable();
    size_t n = text.size();
    while (n > 0 && text[n - 1] == '=')
        --n;
    if (text.size() - n > 2)
        return false;
    const size_t start = out.size();
    // Reserves the most bytes n characters can give at 6 bits each: "TWE" has 3 characters, 18
    // bits, 2 bytes; the final resize trims to what was written.
    out.resize(start + n * 3 / 4);
    char *dst = out.data() + start;
    unsigned acc = 0;
    int bits = 0;
    for (size_t i = 0; i < n; ++i) {
        const int v = table[static_cast<unsigned char>(text[i])];
        if (v < 0)
            return false;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *dst++ = char((acc >> bits) & 0xFF);
        }
    }
    if (bits >= 6)
        return false; // a lone sixth bit group cannot end a base64 text
    out.resize(size_t(dst - out.data()));
    return true;
}

} // namespace kervo::wire
