/*
 * Reads CSV files as rows of cells, in chunks. The first chunk decides the encoding (a byte order
 * mark, a UTF-8 check, or the format's setting) and the separator. Windows-1254 chunks pass
 * through iconv into UTF-8, and next splits the UTF-8 buffer into cells, honouring quotes.
 * openTable picks the xlsx reader by the file's extension. parseNumber, parseDate and parseFlag
 * turn cell texts into numbers, ISO dates and flags for parseCell.
 */
#include "erp/tablereader.h"

#include <QDate>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <iconv.h>

namespace kervo::appserver::erp {

namespace {

// This size serves both as the first read that detection looks at and as each later refill.
constexpr size_t kChunk = 256 * 1024;

// Whether bytes are UTF-8; a sequence cut off by the end of the chunk counts as UTF-8.
bool isUtf8(const unsigned char *p, size_t n)
{
    // Only lead and continuation bytes are checked. 0xC0, 0xC1 and bytes from 0xF5 up are refused
    // as leads, and a lead from 0xE0 up followed by a plain ASCII letter fails.
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        for (int k = 1; k <= follow; ++k) {
            if (i + size_t(k) >= n)
                return true;
            if ((p[i + size_t(k)] & 0xC0) != 0x80)
                return false;
        }
        i += size_t(follow) + 1;
    }
    return true;
}

class CsvSource : public TableSource
{
public:
    CsvSource(const QString &path, const TextFormat &format)
        : m_format(format)
    {
        m_file = std::fopen(path.toLocal8Bit().constData(), "rb");
        if (!m_file)
            throw FileError("dosya açılamadı: " + path.toStdString());
        std::fseek(m_file, 0, SEEK_END);
        m_size = std::ftell(m_file);
        std::fseek(m_file, 0, SEEK_SET);

        std::string raw(kChunk, '\0');
        raw.resize(std::fread(raw.data(), 1, kChunk, m_file));
        m_read = qint64(raw.size());
        // A short read means the file ended within the first chunk, and no later fill will read.
        m_eof = raw.size() < kChunk;
        const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
        // A byte order mark overrides the format's encoding. It is removed so the first header
        // name doesn't begin with it.
        if (raw.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            raw.erase(0, 3);
            m_description = QStringLiteral("UTF-8 BOM");
            m_encoding = Encoding::Utf8;
        } else if (format.encoding == Encoding::Detect) {
            // Detection sees only the first chunk. A file whose first chunk is all ASCII is read
            // as UTF-8, even if later bytes are not.
            m_encoding = isUtf8(bytes, raw.size()) ? Encoding::Utf8 : Encoding::Windows1254;
        } else {
            m_encoding = format.encoding;
        }
        if (m_description.isEmpty())
            m_description = m_encoding == Encoding::Utf8 ? QStringLiteral("UTF-8")
                                                         : QStringLiteral("Windows-1254");
        if (m_encoding == Encoding::Windows1254) {
            m_iconv = iconv_open("UTF-8", "WINDOWS-1254");
            if (m_iconv == iconv_t(-1))
                throw FileError("Windows-1254 kod çözücüsü yok");
        }
        append(raw);
        // The separator is detected from the first line of the buffer, after conversion. A zero
        // separator in the format means detect.
        m_separator = format.separator ? format.separator : detectSeparator();
    }
    ~CsvSource() override
    {
        if (m_iconv != iconv_t(-1))
            iconv_close(m_iconv);
        if (m_file)
            std::fclose(m_file);
    }

    bool next(std::vector<QString> &cells) override
    {
        // The outer loop skips blank lines. A row can span several lines when a quoted cell holds
        // line breaks, and m_rowLine keeps the line the row began on, for the rejects file.
        for (;;) {
            cells.clear();
            m_rowLine = m_line;
            std::string cell;
            bool quoted = false, started = false;
            for (;;) {
                const int c = get();
                if (c < 0) {
                    // End of input with nothing read ends the table. A last row with no line break
                    // after it is still returned.
                    if (!started && cell.empty() && cells.empty())
                        return false;
                    cells.push_back(QString::fromUtf8(cell));
                    break;
                }
                started = true;
                if (quoted) {
                    if (c == '"') {
                        // Inside quotes, a doubled quote is one literal quote, and a single quote
                        // closes the quoting. Anything after the close is appended to the same
                        // cell.
                        if (peek() == '"') {
                            get();
                            cell += '"';
                        } else {
                            quoted = false;
                        }
                    } else {
                        // Line breaks inside quoted cells are counted too, so later rows keep
                        // their true line numbers.
                        if (c == '\n')
                            ++m_line;
                        cell += char(c);
                    }
                } else if (c == '"' && cell.empty()) {
                    // A quote opens quoting only at the start of a cell. Elsewhere it is kept as
                    // an ordinary character.
                    quoted = true;
                } else if (c == m_separator) {
                    cells.push_back(QString::fromUtf8(cell));
                    cell.clear();
                } else if (c == '\r' && peek() == '\n') {
                    // CR LF counts as one line end: the CR is skipped and the LF ends the row. A
                    // lone CR also ends a row.
                    continue;
                } else if (c == '\n' || c == '\r') {
                    ++m_line;
                    cells.push_back(QString::fromUtf8(cell));
                    break;
                } else {
                    cell += char(c);
                }
            }
            // A blank line is no row.
            if (cells.size() == 1 && cells.front().trimmed().isEmpty())
                continue;
            return true;
        }
    }
    qint64 line() const override { return m_rowLine; }
    double progress() const override
    {
        // Progress is the bytes consumed (read minus still buffered) over the file's size. For
        // Windows-1254 the buffer holds converted bytes, so the fraction is approximate there. An
        // empty file reports 1.
        return m_size > 0 ? double(m_read - qint64(m_buffer.size() - m_pos)) / double(m_size) : 1;
    }
    QString description() const override { return m_description; }

private:
    void append(const std::string &raw)
    {
        if (m_iconv == iconv_t(-1)) {
            m_buffer.append(raw);
            return;
        }
        // Windows-1254 is one byte a character: a chunk converts on its own.
        std::string out(raw.size() * 3 + 16, '\0');
        char *in = const_cast<char *>(raw.data());
        size_t inLeft = raw.size(), outLeft = out.size();
        char *o = out.data();
        while (inLeft > 0) {
            if (iconv(m_iconv, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
                if (errno != EILSEQ && errno != EINVAL)
                    throw FileError("Windows-1254 metni çözülemedi");
                // A byte the code page leaves undefined.
                ++in;
                --inLeft;
                *o++ = '?';
                --outLeft;
            }
        }
        out.resize(size_t(o - out.data()));
        m_buffer.append(out);
    }
    bool fill()
    {
        if (m_eof)
            return false;
        // Consumed bytes are dropped before the next chunk is appended, so the buffer holds only
        // the unread rest plus one chunk.
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        std::string raw(kChunk, '\0');
        raw.resize(std::fread(raw.data(), 1, kChunk, m_file));
        m_read += qint64(raw.size());
        m_eof = raw.size() < kChunk;
        append(raw);
        return !raw.empty();
    }
    int get()
    {
        if (m_pos >= m_buffer.size() && !fill())
            return -1;
        if (m_pos >= m_buffer.size())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }
    int peek()
    {
        if (m_pos >= m_buffer.size() && !fill())
            return -1;
        if (m_pos >= m_buffer.size())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos]);
    }
    char detectSeparator() const
    {
        // Each candidate is counted outside quotes in the first line only, and the most frequent
        // wins; on a tie the earlier of ';', ',', tab, '|' wins. In "KOD;AD,SOYAD;FIYAT" there are
        // two ';' and one ',', so ';' is chosen. A line with none of them gives ';'.
        const size_t end = m_buffer.find('\n');
        const std::string_view header(m_buffer.data(),
                                      end == std::string::npos ? m_buffer.size() : end);
        char best = ';';
        long bestCount = 0;
        for (char candidate : {';', ',', '\t', '|'}) {
            long count = 0;
            bool quoted = false;
            for (char c : header) {
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && c == candidate)
                    ++count;
            }
            if (count > bestCount) {
                best = candidate;
                bestCount = count;
            }
        }
        return best;
    }

    TextFormat m_format;
    std::FILE *m_file = nullptr;
    qint64 m_size = 0, m_read = 0;
    bool m_eof = false;
    std::string m_buffer;
    size_t m_pos = 0;
    Encoding m_encoding = Encoding::Utf8;
    iconv_t m_iconv = iconv_t(-1);
    QString m_description;
    char m_separator = ';';
    // Line numbers start at 1.
    qint64 m_line = 1, m_rowLine = 1;
};

} // namespace

std::unique_ptr<TableSource> openCsv(const QString &path, const TextFormat &format)
{
    return std::make_unique<CsvSource>(path, format);
}

std::unique_ptr<TableSource> openTable(const QString &path, const TextFormat &format,
                                       const QString &sheet)
{
    // The extension is compared without case. The sheet is used only for xlsx files and the format
    // only for CSV files.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return openXlsx(path, sheet);
    return openCsv(path, format);
}

std::optional<double> parseNumber(const QString &text, DecimalMark decimal)
{
    QString t = text.trimmed();
    // Spaces and no-break spaces are dropped as digit grouping, so "1 234" is 1234.
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype comma = t.lastIndexOf(u','), point = t.lastIndexOf(u'.');
    QChar mark;
    // With both marks present, the later one is decimal, so "1.234,56" and "1,234.56" both give
    // 1234.56. A lone comma is the decimal mark unless the setting is Point, where "1,5" is read
    // as 15. A lone point is decimal unless the setting is Comma.
    if (comma >= 0 && point >= 0)
        mark = comma > point ? u',' : u'.';
    else if (comma >= 0)
        mark = decimal == DecimalMark::Point ? QChar() : QChar(u',');
    else if (point >= 0)
        mark = decimal == DecimalMark::Comma ? QChar() : QChar(u'.');
    QString plain;
    plain.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',' || c == u'.') {
            // Only the last occurrence of the mark is decimal, and an earlier one refuses the
            // number: with a comma mark, "1,2,3" is no number. The other character is skipped as a
            // thousands separator.
            if (!mark.isNull() && c == mark && i == (mark == u',' ? comma : point))
                plain += u'.';
            else if (c == mark)
                return std::nullopt; // the decimal mark twice
            // else: a thousands separator
        } else if (c.isDigit() || ((c == u'-' || c == u'+') && i == 0)) {
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // This also refuses a text that leaves no digits, such as "+" or a lone ",".
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QString> parseDate(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression kTurkish(
        QStringLiteral("^(\\d{1,2})[./](\\d{1,2})[./](\\d{4})"));
    static const QRegularExpression kIso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    static const QRegularExpression kDayNumber(QStringLiteral("^\\d{1,7}(\\.\\d+)?$"));
    QDate d;
    // The day-number form is tried first, so a bare number such as 12345 is read as days from the
    // base date, even when it looks like a year. Its fraction is dropped.
    if (kDayNumber.match(t).hasMatch())
        d = QDate(1899, 12, 30).addDays(qint64(t.toDouble()));
    else if (const auto iso = kIso.match(t); iso.hasMatch())
        d = QDate(iso.captured(1).toInt(), iso.captured(2).toInt(), iso.captured(3).toInt());
    else if (const auto turkish = kTurkish.match(t); turkish.hasMatch())
        d = QDate(turkish.captured(3).toInt(), turkish.captured(2).toInt(),
                  turkish.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d.toString(Qt::ISODate);
}

std::optional<bool> parseFlag(const QString &text)
{
    // Both the dotted and the plain spellings of the Turkish words are listed. An all-blank text
    // counts as no, though parseCell returns before this for an empty cell.
    const QString t = text.trimmed().toUpper();
    static const QStringList kYes = {
        QStringLiteral("1"), QStringLiteral("E"),     QStringLiteral("EVET"),
        QStringLiteral("Y"), QStringLiteral("YES"),   QStringLiteral("TRUE"),
        QStringLiteral("X"), QStringLiteral("AKTİF"), QStringLiteral("AKTIF")};
    static const QStringList kNo = {QStringLiteral("0"),     QStringLiteral("H"),
                                    QStringLiteral("HAYIR"), QStringLiteral("HAYİR"),
                                    QStringLiteral("N"),     QStringLiteral("NO"),
                                    QStringLiteral("FALSE"), QStringLiteral("PASİF"),
                                    QStringLiteral("PASIF"), QString()};
    if (kYes.contains(t))
        return true;
    if (kNo.contains(t))
        return false;
    return std::nullopt;
}

} // namespace kervo::appserver::erp
