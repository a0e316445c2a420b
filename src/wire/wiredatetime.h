#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>

namespace kervo::wire {

// A moment as result tables carry it: "YYYY-MM-DDTHH:MM:SS", local time without a zone.
struct WireDateTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Appends the 19 characters "YYYY-MM-DDTHH:MM:SS".
void appendDateTime(std::string &out, const WireDateTime &value);

namespace detail {

inline int digit(char c)
{
    return unsigned(c - '0') <= 9 ? c - '0' : -1;
}

inline int twoDigits(const char *p)
{
    const int a = digit(p[0]), b = digit(p[1]);
    return a < 0 || b < 0 ? -1 : a * 10 + b;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
inline qint64 daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + qint64(doe) - 719468;
}

} // namespace detail

// Reads "YYYY-MM-DDTHH:MM:SS", "YYYY-MM-DD HH:MM:SS" (fractions of a second are tolerated and
// dropped) or a date alone (midnight); false for any other text and for days the calendar does
// not have. Inline: a result table reads one per date cell.
inline bool parseDateTime(std::string_view s, WireDateTime *value)
{
    using detail::digit;
    using detail::twoDigits;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y1 = twoDigits(s.data()), y2 = twoDigits(s.data() + 2);
    const int month = twoDigits(s.data() + 5), day = twoDigits(s.data() + 8);
    if (y1 < 0 || y2 < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const int year = y1 * 100 + y2;
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > monthDays[month - 1])
        return false;
    if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (s.size() > 10) {
        if (s.size() < 19 || (s[10] != 'T' && s[10] != ' ') || s[13] != ':' || s[16] != ':')
            return false;
        hour = twoDigits(s.data() + 11);
        minute = twoDigits(s.data() + 14);
        second = twoDigits(s.data() + 17);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return false;
        if (s.size() > 19) {
            if (s[19] != '.')
                return false;
            for (size_t i = 20; i < s.size(); ++i)
                if (digit(s[i]) < 0)
                    return false;
        }
    }
    *value = WireDateTime{year, month, day, hour, minute, second};
    return true;
}

// Milliseconds since 1970-01-01 00:00:00 on a calendar without time zones.
inline qint64 naiveMsecs(const WireDateTime &v)
{
    constexpr qint64 kMsecsPerDay = 86400000;
    return detail::daysFromCivil(v.year, unsigned(v.month), unsigned(v.day)) * kMsecsPerDay +
           (qint64(v.hour) * 3600 + v.minute * 60 + v.second) * 1000;
}

} // namespace kervo::wire
