#include "platform/rpc/resulttable.h"

#include "platform/table/localtable.h"
#include "wire/transferobject.h"

#include <simdjson.h>

#include <array>

namespace kervo {

namespace dom = simdjson::dom;

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

// The DOM parser dispatches to the best kernel of this processor at run time (the on-demand
// front end would be bound to the instruction set the program is compiled for). It keeps its
// buffers between calls; one per thread, as tables are decoded on the workers of background
// tasks.
dom::parser &threadParser()
{
    thread_local dom::parser parser;
    return parser;
}

[[noreturn]] void fail(const std::string &what)
{
    throw WireError("Sonuç tablosu okunamadı: " + what);
}

[[noreturn]] void fail(simdjson::error_code e, const char *where)
{
    fail(std::string(where) + ": " + simdjson::error_message(e));
}

dom::element parse(std::string &json)
{
    if (json.capacity() < json.size() + simdjson::SIMDJSON_PADDING)
        json.reserve(json.size() + simdjson::SIMDJSON_PADDING);
    dom::element root;
    if (auto e = threadParser().parse(json.data(), json.size(), false).get(root))
        fail(e, "JSON");
    return root;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + qint64(doe) - 719468;
}

inline int digit(char c)
{
    return unsigned(c - '0') <= 9 ? c - '0' : -1;
}

inline int twoDigits(const char *p)
{
    const int a = digit(p[0]), b = digit(p[1]);
    return a < 0 || b < 0 ? -1 : a * 10 + b;
}

const signed char *base64Table()
{
    static const auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    return table.data();
}

void readColumns(dom::array columns, QList<LocalTable::Field> &fields)
{
    for (dom::element columnElement : columns) {
        dom::object column;
        if (auto e = columnElement.get_object().get(column))
            fail(e, "sütun tanımı");
        std::string_view name;
        std::string_view typeName;
        if (auto e = column.at_key("name").get_string().get(name))
            fail(e, "sütun adı");
        if (auto e = column.at_key("type").get_string().get(typeName))
            fail(e, "sütun türü");
        LocalTable::Field f;
        f.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (!fieldTypeFromName(typeName, &f.type))
            fail("bilinmeyen sütun türü \"" + std::string(typeName) + "\"");
        fields.append(f);
    }
}

void readRows(dom::array rows, LocalTable &table, const std::vector<FieldType> &types)
{
    const size_t columnCount = types.size();
    table.reserveRows(int(rows.size()));
    std::string blob;
    for (dom::element rowElement : rows) {
        dom::array row;
        if (auto e = rowElement.get_array().get(row))
            fail(e, "satır");
        table.beginRow();
        size_t column = 0;
        for (dom::element cell : row) {
            if (column >= columnCount)
                fail("satırda sütundan fazla hücre");
            if (cell.is_null()) {
                table.appendNull();
                ++column;
                continue;
            }
            switch (types[column]) {
            case FieldType::Int32:
            case FieldType::Int64: {
                int64_t v;
                if (auto e = cell.get_int64().get(v))
                    fail(e, "tamsayı hücre");
                table.appendInt(v);
                break;
            }
            case FieldType::Double: {
                double v;
                if (auto e = cell.get_double().get(v))
                    fail(e, "sayı hücre");
                table.appendDouble(v);
                break;
            }
            case FieldType::Boolean: {
                bool v;
                if (auto e = cell.get_bool().get(v))
                    fail(e, "true/false hücre");
                table.appendBool(v);
                break;
            }
            case FieldType::String: {
                std::string_view v;
                if (auto e = cell.get_string().get(v))
                    fail(e, "metin hücre");
                table.appendText(v);
                break;
            }
            case FieldType::DateTime: {
                std::string_view v;
                if (auto e = cell.get_string().get(v))
                    fail(e, "tarih hücre");
                qint64 msecs;
                if (!parseWireDateTime(v, &msecs))
                    fail("tarih biçimi hatalı: \"" + std::string(v.substr(0, 40)) + "\"");
                table.appendDateTime(msecs);
                break;
            }
            case FieldType::Blob: {
                std::string_view v;
                if (auto e = cell.get_string().get(v))
                    fail(e, "blob hücre");
                blob.clear();
                if (!decodeBase64(v, blob))
                    fail("base64 hatalı");
                table.appendText(blob);
                break;
            }
            }
            ++column;
        }
        if (column != columnCount)
            fail("satırda " + std::to_string(column) + " hücre var, " +
                 std::to_string(columnCount) + " bekleniyordu");
        table.endRow();
    }
}

void readTable(dom::element element, LocalTable &table)
{
    dom::object object;
    if (auto e = element.get_object().get(object))
        fail(e, "tablo nesnesi");
    dom::array columns;
    if (auto e = object.at_key("columns").get_array().get(columns))
        fail(e, "\"columns\"");
    dom::array rows;
    if (auto e = object.at_key("rows").get_array().get(rows))
        fail(e, "\"rows\"");
    QList<LocalTable::Field> fields;
    readColumns(columns, fields);
    std::vector<FieldType> types;
    types.reserve(size_t(fields.size()));
    for (const auto &f : fields)
        types.push_back(f.type);
    table.defineFields(fields);
    readRows(rows, table, types);
}

// Holds the table's views for the fill and closes the table when the fill fails.
template<class F> void fillGuarded(LocalTable &table, F &&fill)
{
    table.disableControls();
    try {
        fill();
    } catch (...) {
        table.close();
        table.enableControls();
        throw;
    }
    table.enableControls();
}

} // namespace

bool parseWireDateTime(std::string_view s, qint64 *naiveMsecs)
{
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
            // Fractions of a second are tolerated and dropped.
            if (s[19] != '.')
                return false;
            for (size_t i = 20; i < s.size(); ++i)
                if (digit(s[i]) < 0)
                    return false;
        }
    }
    *naiveMsecs = daysFromCivil(year, unsigned(month), unsigned(day)) * kMsecsPerDay +
                  (qint64(hour) * 3600 + minute * 60 + second) * 1000;
    return true;
}

bool decodeBase64(std::string_view text, std::string &out)
{
    const signed char *table = base64Table();
    size_t n = text.size();
    while (n > 0 && text[n - 1] == '=')
        --n;
    if (text.size() - n > 2)
        return false;
    const size_t start = out.size();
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

void decodeResultTable(std::string &json, LocalTable &table)
{
    fillGuarded(table, [&] { readTable(parse(json), table); });
}

bool decodeAnswerWithTable(std::string &answer, int tableIndex, LocalTable &table,
                           std::vector<std::string> *others)
{
    bool haveTable = false;
    fillGuarded(table, [&] {
        dom::array result;
        if (auto e = parse(answer).at_key("result").get_array().get(result))
            fail(e, "\"result\"");
        if (tableIndex < 0 || size_t(tableIndex) >= result.size())
            fail("sonuç dizisi kısa");
        int index = 0;
        for (dom::element element : result) {
            if (index == tableIndex) {
                if (!element.is_null()) {
                    readTable(element, table);
                    haveTable = true;
                }
                if (others)
                    others->push_back("null");
            } else if (others) {
                others->push_back(simdjson::minify(element));
            }
            ++index;
        }
    });
    if (!haveTable)
        table.close();
    return haveTable;
}

} // namespace kervo
