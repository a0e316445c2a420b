/*
 * Formats a WireDateTime as the fixed 19 characters "YYYY-MM-DDTHH:MM:SS". Each part's digits are
 * written right to left into their slots, so values come out zero-padded, for example month 3 as
 * "03".
 */
#include "wire/wiredatetime.h"

namespace kervo::wire {

void appendDateTime(std::string &out, const WireDateTime &v)
{
    char text[19];
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, v.year, 4);
    text[4] = '-';
    put(5, v.month, 2);
    text[7] = '-';
    put(8, v.day, 2);
    text[10] = 'T';
    put(11, v.hour, 2);
    text[13] = ':';
    put(14, v.minute, 2);
    text[16] = ':';
    put(17, v.second, 2);
    out.append(text, sizeof text);
}

} // namespace kervo::wire
