/*
 * Helpers shared by method handlers. They fold text for accent-free search and convert between OLE
 * Automation dates and the stored ISO text. They also recompute an order's header totals from its
 * lines, and write a query's rows into a result table while leaving out columns the session may
 * not see. The two date conversions mirror each other, including the backward-counting days before
 * the epoch.
 */
#include "calls/serverutil.h"

#include "storage/database.h"
#include "wire/sonucbilgisi.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kervo::appserver {

QString turkishUpper(const QString &text)
{
    return buyukHarf(text);
}

QString searchFold(const QString &text)
{
    // The text is uppercased first, so only uppercase forms need folding below. The listed letters
    // then lose their marks, so an uppercased "ÇİĞ" becomes "CIG" and matches a search typed
    // without them.
    QString out = turkishUpper(text);
    QString folded;
    folded.reserve(out.size());
    for (const QChar c : out) {
        switch (c.unicode()) {
        case 0x0130: // İ
        case 0x00CE: // Î
            folded += u'I';
            break;
        case 0x00C7: // Ç
            folded += u'C';
            break;
        case 0x011E: // Ğ
            folded += u'G';
            break;
        case 0x00D6: // Ö
            folded += u'O';
            break;
        case 0x015E: // Ş
            folded += u'S';
            break;
        case 0x00DC: // Ü
        case 0x00DB: // Û
            folded += u'U';
            break;
        case 0x00C2: // Â
            folded += u'A';
            break;
        case 0x0307: // combining dot above, left over from a decomposed i̇
            break;
        default:
            folded += c;
        }
    }
    return folded;
}

QString searchText(std::initializer_list<QString> parts)
{
    QString joined;
    for (const QString &p : parts) {
        // Empty parts are skipped so they leave no doubled separator: {"ali", "", "veli"} joins as
        // "ali | veli" before folding.
        if (p.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += QStringLiteral(" | ");
        joined += p;
    }
    return searchFold(joined);
}

namespace {
// 1899-12-30, day 0 of OLE Automation dates.
const qint64 kOleEpochJulianDay = QDate(1899, 12, 30).toJulianDay();
} // namespace

QString oleDateToIso(double oleDate)
{
    // Nothing for a number that is no date of the years 1 to 9999, the years the text form
    // holds (a double beyond them has no day number in an integer at all).
    static const double firstDay = double(QDate(1, 1, 1).toJulianDay() - kOleEpochJulianDay);
    static const double lastDay = double(QDate(9999, 12, 31).toJulianDay() - kOleEpochJulianDay);
    // A non-finite number, or one at least a day outside the years 1 to 9999, answers an empty
    // text; the year test after the conversion catches what these bounds let through.
    if (!std::isfinite(oleDate) || oleDate <= firstDay - 1 || oleDate >= lastDay + 1)
        return {};
    // Before the epoch the day counts backwards but the fraction still runs forward from
    // midnight: -1.25 is 1899-12-29 06:00.
    double dayPart = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - dayPart);
    qint64 seconds = qint64(std::llround(fraction * 86400.0));
    qint64 day = qint64(dayPart);
    // Rounding can reach a full day, as 0.999999 does (86399.91 seconds rounds to 86400); the
    // moment then moves to midnight of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    const QDate date = QDate::fromJulianDay(kOleEpochJulianDay + day);
    if (date.year() < 1 || date.year() > 9999)
        return {};
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
           time.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<double> isoToOleDate(QStringView iso)
{
    // Accepts a day alone, or a day and a time joined by T or a space; any other text, or an
    // impossible date or time such as a 30th of February, gives nullopt.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(iso.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(),
                     m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int seconds = 0;
    if (m.hasCaptured(4)) {
        const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                         m.capturedView(6).toInt());
        if (!time.isValid())
            return std::nullopt;
        seconds = time.msecsSinceStartOfDay() / 1000;
    }
    const qint64 day = date.toJulianDay() - kOleEpochJulianDay;
    const double fraction = seconds / 86400.0;
    // Before the epoch the fraction is subtracted, the inverse of oleDateToIso: 1899-12-29 06:00
    // gives -1 - 0.25 = -1.25.
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

void storeOrderTotals(Database &db, qint64 idno)
{
    // Lines are read in SIRANO order, and each line's amount, discount and tax go to OrderTotals.
    // Its gross, discount, net, tax and tax-inclusive total then overwrite the order row's five
    // total columns.
    Statement lines = db.prepare("SELECT TUTAR, INDIRIMTUTAR, VERGITUTARI FROM siparis_satir"
                                 " WHERE IDNO = ? ORDER BY SIRANO");
    lines.bind(1, idno);
    OrderTotals t;
    while (lines.step())
        t.add(lines.real(0), lines.real(1), lines.real(2));
    Statement st = db.prepare("UPDATE siparis SET TUTAR = ?, INDIRIMTUTAR = ?, NETTUTAR = ?,"
                              " VERGI = ?, KDVDAHIL = ? WHERE IDNO = ?");
    st.bind(1, t.gross).bind(2, t.discount).bind(3, t.net).bind(4, t.vat).bind(5, t.total);
    st.bind(6, idno);
    st.run();
}

WithheldColumns withheldColumns(const SessionContext &session)
{
    WithheldColumns withheld;
    if (!session.seesCost())
        withheld = {"MALIYET", "ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS", "ILKFIYAT"};
    if (!session.seesSalespersonNote())
        withheld.push_back("SATICINOTU");
    return withheld;
}

int writeTable(TableWriter &out, Statement &statement, std::initializer_list<ColumnSpec> columns,
               const WithheldColumns &withheld)
{
    // sent[i] says whether spec i goes out. Statement column i is read for spec i, so the query
    // must select every spec's column in the list's order, withheld ones included, though their
    // values are never read.
    std::vector<bool> sent;
    sent.reserve(columns.size());
    for (const ColumnSpec &c : columns) {
        sent.push_back(std::find(withheld.begin(), withheld.end(), std::string_view(c.name)) ==
                       withheld.end());
        if (sent.back())
            out.addColumn(c.name, c.type);
    }
    int rows = 0;
    while (statement.step()) {
        out.beginRow();
        int i = 0;
        for (const ColumnSpec &c : columns) {
            if (!sent[size_t(i)]) {
                ++i;
                continue;
            }
            // Null is checked before the type, so a null cell of any type is written as a null.
            if (statement.isNull(i)) {
                out.addNull();
                ++i;
                continue;
            }
            switch (c.type) {
            case ColumnType::Int32:
            case ColumnType::Int64:
                out.addInt(statement.int64(i));
                break;
            case ColumnType::Double:
                out.addDouble(statement.real(i));
                break;
            case ColumnType::Boolean:
                // Booleans are stored as integers: any non-zero value is true.
                out.addBool(statement.int64(i) != 0);
                break;
            case ColumnType::String:
                out.addString(statement.text(i));
                break;
            case ColumnType::DateTime:
                out.addDateTime(statement.text(i));
                break;
            case ColumnType::Blob:
                out.addBlob(statement.blob(i));
                break;
            }
            ++i;
        }
        out.endRow();
        ++rows;
    }
    return rows;
}

} // namespace kervo::appserver
