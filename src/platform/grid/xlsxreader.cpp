// An .xlsx workbook is a zip of XML parts. The zip's central directory names the parts; each is
// stored or deflated (zlib, which the spreadsheet writer brings along). The first sheet and the
// shared strings are read whole: the lists read here are small.

#include "platform/grid/xlsxreader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

#include <map>

namespace kervo {

namespace {

// Combines bytes from the last one down to the first, so the value is little-endian: the bytes
// 0x01 0x02 read with bytes = 2 give 0x0201.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The parts of a zip by name, inflated; a part that cannot be read is left out.
std::map<QString, QByteArray> zipParts(const QByteArray &zip, const QStringList &wanted)
{
    std::map<QString, QByteArray> parts;
    // The end of central directory record: its signature within the last 64 KiB + 22 bytes.
    qsizetype eocd = -1;
    // Scans backward from the last offset where the 22-byte end record still fits, going back at
    // most 65535 comment bytes further, and takes the match nearest the end.
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 65557; --i)
        if (le(zip, i, 4) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        return parts;
    // Reads the entry count and the central directory's offset from fixed positions in the end
    // record; the count field is 16 bits wide.
    const int count = int(le(zip, eocd + 10, 2));
    qsizetype at = qsizetype(le(zip, eocd + 16, 4));
    for (int n = 0; n < count; ++n) {
        // Stops at the first entry that runs past the data or lacks the central header signature,
        // and keeps any parts found before it.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50)
            break;
        const int method = int(le(zip, at + 10, 2));
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const int nameLength = int(le(zip, at + 28, 2));
        const int extra = int(le(zip, at + 30, 2));
        const int comment = int(le(zip, at + 32, 2));
        const qsizetype local = qsizetype(le(zip, at + 42, 4));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // Moves on to the next entry before any skip, so unwanted or unreadable parts still
        // advance the walk.
        at += 46 + nameLength + extra + comment;
        // The 64 MiB cap on the unpacked size bounds the buffer that is allocated below.
        if (!wanted.contains(name) || local + 30 > zip.size() || size > 64u << 20)
            continue;
        // The data follows the 30-byte local header plus that header's own name and extra lengths,
        // which can differ from the central entry's lengths.
        const qsizetype data =
            local + 30 + qsizetype(le(zip, local + 26, 2)) + qsizetype(le(zip, local + 28, 2));
        if (data + qsizetype(packed) > zip.size())
            continue;
        // Method 0 (stored) is copied as is and method 8 is inflated; a part with any other method
        // is left out.
        if (method == 0) {
            parts[name] = zip.mid(data, packed);
        } else if (method == 8) {
            QByteArray out(qsizetype(size), Qt::Uninitialized);
            z_stream z{};
            // Negative window bits select a raw deflate stream with no zlib header, which is how
            // zip stores deflated data.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                continue;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = uInt(packed);
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(size);
            // One call with Z_FINISH works because the output is sized to the declared size; the
            // part is kept only if the stream ends and exactly that many bytes came out.
            const int r = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (r == Z_STREAM_END && z.total_out == size)
                parts[name] = out;
        }
    }
    return parts;
}

// "C12" -> 2 (columns from 0); -1 for no reference.
int columnOf(QStringView ref)
{
    // Reads the letters as base 26 with A = 1 and stops at the first non-letter: "C12" gives 3 - 1
    // = 2, and "AA1" gives 26 + 1 - 1 = 26.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : col - 1;
}

// Collects one text per si item in document order, so list index n matches shared string index n;
// an item made of several t runs is joined into one text.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inItem) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            out << current;
            inItem = false;
        }
    }
    return out;
}

} // namespace

std::optional<QList<QStringList>> readXlsxRows(const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<QList<QStringList>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Checks the size before readAll, since the whole file is held in memory.
    if (file.size() > (64 << 20))
        return fail(QStringLiteral("too large"));
    const QByteArray zip = file.readAll();
    const QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString stringsName = QStringLiteral("xl/sharedStrings.xml");
    const auto parts = zipParts(zip, {sheetName, stringsName});
    const auto sheet = parts.find(sheetName);
    if (sheet == parts.end())
        return fail(QStringLiteral("no worksheet"));
    const auto strings = parts.find(stringsName);
    // A workbook without shared strings is still read; any shared index then finds no entry and
    // gives an empty text.
    const QStringList shared =
        strings == parts.end() ? QStringList() : sharedStrings(strings->second);

    QList<QStringList> rows;
    QXmlStreamReader r(sheet->second);
    QStringList row;
    // col is where the next cell goes; a cell without an r reference takes the place after the
    // previous cell.
    int col = 0;
    QString type;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"row") {
                row.clear();
                col = 0;
            } else if (r.name() == u"c") {
                const int c = columnOf(r.attributes().value(QStringLiteral("r")));
                col = c >= 0 ? c : col;
                // The type is kept until the next c element: "s" means the value is a shared
                // string index, and "inlineStr" means the text is in a t element.
                type = r.attributes().value(QStringLiteral("t")).toString();
            } else if (r.name() == u"v" || (r.name() == u"t" && type == u"inlineStr")) {
                QString value = r.readElementText();
                if (type == u"s")
                    value = shared.value(value.toInt());
                // Fills the gaps with empty texts: cells A1 and C1 give ["a", "", "c"].
                while (row.size() < col)
                    row << QString();
                // If the place is already filled, the new value overwrites it instead of shifting
                // the cells.
                if (row.size() == col)
                    row << value;
                else
                    row[col] = value;
                // Advances so that a following cell with no reference lands in the next column.
                ++col;
            }
        } else if (r.isEndElement() && r.name() == u"row") {
            // The row's r attribute is not read, so rows come in file order and row numbers the
            // file skips get no empty rows.
            rows << row;
        }
    }
    // A parse error discards the rows read so far and returns the reader's message.
    if (r.hasError())
        return fail(r.errorString());
    return rows;
}

} // namespace kervo
