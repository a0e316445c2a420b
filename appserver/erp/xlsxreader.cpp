// An .xlsx workbook is a zip of XML parts: the workbook names its sheets, its relations say which
// part holds each, the shared strings hold the texts the cells point to. The sheet is read as a
// stream (libzip inflates it piece by piece, expat parses each piece), so a sheet of any size
// takes the memory of a few rows and of its shared strings.

#include "erp/tablereader.h"

#include <expat.h>
#include <zip.h>

#include <deque>
#include <functional>
#include <map>

namespace kervo::appserver::erp {

namespace {

// Deleters for the unique_ptrs below. The archive is opened read-only, so discarding it writes
// nothing back.
struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct EntryCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
struct ParserFree
{
    void operator()(XML_ParserStruct *p) const { XML_ParserFree(p); }
};

// The local name of an XML name with or without its namespace prefix ("x:row" -> "row").
std::string_view localName(const char *name)
{
    // "x:row" gives "row", and a name without a colon is returned whole.
    std::string_view n(name);
    const size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char *attribute(const char **attributes, std::string_view name)
{
    // Expat hands attributes as alternating name and value pointers ending in a null name.
    // Matching on the local name lets "id" find "r:id".
    for (int i = 0; attributes[i]; i += 2)
        if (localName(attributes[i]) == name)
            return attributes[i + 1];
    return nullptr;
}

// Parses a whole (small) part of the zip with the element handlers given.
void parsePart(zip_t *zip, const char *name, XML_StartElementHandler start,
               XML_EndElementHandler end, XML_CharacterDataHandler text, void *data, bool required)
{
    // A missing optional part, such as sharedStrings.xml, is simply skipped; a missing required
    // part throws.
    std::unique_ptr<zip_file_t, EntryCloser> f(zip_fopen(zip, name, 0));
    if (!f) {
        if (required)
            throw FileError(std::string("çalışma kitabında yok: ") + name);
        return;
    }
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    XML_SetUserData(parser.get(), data);
    XML_SetElementHandler(parser.get(), start, end);
    if (text)
        XML_SetCharacterDataHandler(parser.get(), text);
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buffer, sizeof buffer);
        if (n < 0)
            throw FileError(std::string("çalışma kitabı okunamadı: ") + name);
        // The final call with an empty buffer and isFinal set lets expat report a document that
        // ends early.
        if (XML_Parse(parser.get(), buffer, int(n), n == 0) == XML_STATUS_ERROR)
            throw FileError(std::string("çalışma kitabının XML'i bozuk: ") + name);
        if (n == 0)
            break;
    }
}

struct Workbook
{
    // Sheets in workbook order; the first one is taken when no sheet is named.
    std::vector<std::pair<std::string, std::string>> sheets; // name, relation id
    std::map<std::string, std::string> targets;              // relation id -> part
};

struct SharedStrings
{
    std::vector<QString> strings;
    // Collects the text of every <t> within the current <si>, so the runs of rich text join into
    // one string.
    std::string current;
    bool inText = false;
    // A counter rather than a flag, so that the depth of nested rPh elements is tracked correctly.
    int phonetic = 0; // inside <rPh>: a reading aid, not the text
};

class XlsxSource : public TableSource
{
public:
    XlsxSource(const QString &path, const QString &sheet)
    {
        int error = 0;
        m_zip.reset(zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error));
        if (!m_zip)
            throw FileError("çalışma kitabı açılamadı (.xlsx değil mi?): " + path.toStdString());

        // The parts are read in this order because the sheet's part can only be found once the
        // sheet's relation id and the relation targets are known.
        Workbook book;
        parsePart(
            m_zip.get(), "xl/workbook.xml",
            [](void *d, const char *name, const char **attrs) {
                if (localName(name) == "sheet") {
                    const char *n = attribute(attrs, "name");
                    // Matches the r:id attribute, which is the key into the relation targets.
                    const char *id = attribute(attrs, "id");
                    if (n && id)
                        static_cast<Workbook *>(d)->sheets.emplace_back(n, id);
                }
            },
            [](void *, const char *) {}, nullptr, &book, true);
        parsePart(
            m_zip.get(), "xl/_rels/workbook.xml.rels",
            [](void *d, const char *name, const char **attrs) {
                if (localName(name) == "Relationship") {
                    const char *id = attribute(attrs, "Id");
                    const char *target = attribute(attrs, "Target");
                    if (id && target)
                        static_cast<Workbook *>(d)->targets[id] = target;
                }
            },
            [](void *, const char *) {}, nullptr, &book, true);
        if (book.sheets.empty())
            throw FileError("çalışma kitabında sayfa yok");
        auto chosen = book.sheets.begin();
        if (!sheet.isEmpty()) {
            chosen = std::find_if(book.sheets.begin(), book.sheets.end(), [&](const auto &s) {
                return QString::fromStdString(s.first) == sheet;
            });
            if (chosen == book.sheets.end())
                throw FileError("çalışma kitabında bu sayfa yok: " + sheet.toStdString());
        }
        // operator[] yields an empty target for an unknown id, which is refused just below.
        std::string target = book.targets[chosen->second];
        if (target.empty())
            throw FileError("sayfanın parçası bulunamadı: " + chosen->first);
        // A target is relative to xl/ unless it starts with '/'. For example,
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
        // "/xl/worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
        m_part = target.front() == '/' ? target.substr(1) : "xl/" + target;
        m_description = QStringLiteral("XLSX, sayfa %1").arg(QString::fromStdString(chosen->first));

        SharedStrings shared;
        // Optional part: without it every shared-string cell reads as empty, because each index is
        // out of range.
        parsePart(
            m_zip.get(), "xl/sharedStrings.xml",
            [](void *d, const char *name, const char **) {
                auto *s = static_cast<SharedStrings *>(d);
                const std::string_view n = localName(name);
                // Exactly one string is pushed per <si>, so a cell's index is the string's
                // position in m_shared.
                if (n == "si")
                    s->current.clear();
                else if (n == "rPh")
                    ++s->phonetic;
                else if (n == "t" && s->phonetic == 0)
                    s->inText = true;
            },
            [](void *d, const char *name) {
                auto *s = static_cast<SharedStrings *>(d);
                const std::string_view n = localName(name);
                if (n == "si")
                    s->strings.push_back(QString::fromStdString(s->current));
                else if (n == "rPh")
                    --s->phonetic;
                else if (n == "t")
                    s->inText = false;
            },
            [](void *d, const char *text, int length) {
                auto *s = static_cast<SharedStrings *>(d);
                if (s->inText)
                    s->current.append(text, size_t(length));
            },
            &shared, false);
        m_shared = std::move(shared.strings);

        zip_stat_t st;
        zip_stat_init(&st);
        // The uncompressed size, which matches m_read because zip_fread counts inflated bytes.
        // When the size is unknown, progress() reports 1.
        if (zip_stat(m_zip.get(), m_part.c_str(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            m_size = qint64(st.size);
        // The sheet entry and the parser stay open across calls to next(), which feeds the sheet
        // piece by piece.
        m_sheet.reset(zip_fopen(m_zip.get(), m_part.c_str(), 0));
        if (!m_sheet)
            throw FileError("sayfa okunamadı: " + m_part);
        m_parser.reset(XML_ParserCreate(nullptr));
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &XlsxSource::start, &XlsxSource::end);
        XML_SetCharacterDataHandler(m_parser.get(), &XlsxSource::text);
    }

    bool next(std::vector<QString> &cells) override
    {
        // One 64 KiB piece may complete no rows or many, so feeding goes on until a row is queued
        // or the sheet ends.
        while (m_rows.empty() && !m_done)
            feed();
        if (m_rows.empty())
            return false;
        m_line = m_rows.front().first;
        cells = std::move(m_rows.front().second);
        m_rows.pop_front();
        return true;
    }
    qint64 line() const override { return m_line; }
    // Counts the bytes fed to the parser, so it can run ahead of the rows already returned.
    double progress() const override { return m_size > 0 ? double(m_read) / double(m_size) : 1; }
    QString description() const override { return m_description; }

private:
    void feed()
    {
        char buffer[64 * 1024];
        const zip_int64_t n = zip_fread(m_sheet.get(), buffer, sizeof buffer);
        if (n < 0)
            throw FileError("sayfa okunamadı: " + m_part);
        // The final empty read still goes to expat, which then checks that the document is
        // complete.
        m_read += n;
        if (XML_Parse(m_parser.get(), buffer, int(n), n == 0) == XML_STATUS_ERROR)
            throw FileError("sayfanın XML'i bozuk: " + m_part);
        if (n == 0)
            m_done = true;
    }

    // "BC12" -> 54 (0-based column); -1 when it names none.
    static int columnOf(const char *reference)
    {
        // Letters count in base 26 with A=1. For "BC12", B=2 and C=3 give 2*26+3 = 55, so column
        // 54. A reference that does not start with an upper-case letter gives -1.
        int column = 0;
        const char *p = reference;
        for (; *p >= 'A' && *p <= 'Z'; ++p)
            column = column * 26 + (*p - 'A' + 1);
        return p == reference ? -1 : column - 1;
    }

    static void start(void *data, const char *name, const char **attrs)
    {
        auto *self = static_cast<XlsxSource *>(data);
        const std::string_view n = localName(name);
        if (n == "row") {
            self->m_cells.clear();
            const char *r = attribute(attrs, "r");
            // A row without an r attribute takes the number after the previous row's.
            self->m_rowNumber = r ? std::atoll(r) : self->m_rowNumber + 1;
        } else if (n == "c") {
            const char *r = attribute(attrs, "r");
            const int column = r ? columnOf(r) : -1;
            // A cell without a usable reference goes right after the cells read so far in the row.
            self->m_column = column >= 0 ? column : int(self->m_cells.size());
            const char *t = attribute(attrs, "t");
            // A cell without a t attribute is a number, whose value text is kept as written.
            self->m_type = t ? t : "n";
            self->m_value.clear();
        } else if (n == "v" || (n == "t" && self->m_type == "inlineStr")) {
            self->m_inValue = true;
        }
    }
    static void end(void *data, const char *name)
    {
        auto *self = static_cast<XlsxSource *>(data);
        const std::string_view n = localName(name);
        if (n == "v" || n == "t") {
            self->m_inValue = false;
        } else if (n == "c") {
            QString value;
            if (self->m_type == "s") {
                const size_t index = size_t(std::atoll(self->m_value.c_str()));
                // An index outside the shared strings leaves the cell empty.
                if (index < self->m_shared.size())
                    value = self->m_shared[index];
            } else if (self->m_type == "b") {
                // Any boolean value other than "1" reads as "0".
                value = self->m_value == "1" ? QStringLiteral("1") : QStringLiteral("0");
            } else {
                // Numbers, date serials and other cell types keep their raw value text.
                value = QString::fromStdString(self->m_value);
            }
            // Columns beyond 16384, the workbook column limit, are dropped. Skipped columns before
            // a cell stay as empty strings.
            if (self->m_column < 16384) {
                if (int(self->m_cells.size()) <= self->m_column)
                    self->m_cells.resize(size_t(self->m_column) + 1);
                self->m_cells[size_t(self->m_column)] = value;
            }
        } else if (n == "row") {
            bool blank = true;
            for (const QString &c : self->m_cells)
                blank = blank && c.trimmed().isEmpty();
            // Rows whose cells are all blank are dropped, so line() can jump; the row number from
            // the sheet is kept as the line.
            if (!blank)
                self->m_rows.emplace_back(self->m_rowNumber, std::move(self->m_cells));
            self->m_cells.clear();
        }
    }
    static void text(void *data, const char *text, int length)
    {
        auto *self = static_cast<XlsxSource *>(data);
        if (self->m_inValue)
            self->m_value.append(text, size_t(length));
    }

    // Declared before m_sheet and m_parser, so these are destroyed first and the entry is closed
    // before the archive is discarded.
    std::unique_ptr<zip_t, ZipCloser> m_zip;
    std::unique_ptr<zip_file_t, EntryCloser> m_sheet;
    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    std::string m_part;
    QString m_description;
    std::vector<QString> m_shared;
    qint64 m_size = 0, m_read = 0;
    bool m_done = false;
    // Rows parsed but not yet returned by next(): each has its row number and its cells.
    std::deque<std::pair<qint64, std::vector<QString>>> m_rows;
    std::vector<QString> m_cells;
    qint64 m_rowNumber = 0, m_line = 0;
    int m_column = 0;
    std::string m_type, m_value;
    bool m_inValue = false;
};

} // namespace

std::unique_ptr<TableSource> openXlsx(const QString &path, const QString &sheet)
{
    return std::make_unique<XlsxSource>(path, sheet);
}

} // namespace kervo::appserver::erp
