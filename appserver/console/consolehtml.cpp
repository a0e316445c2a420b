/*
 * Turns request data into values the console can read, and values into text for its pages. A
 * Fields is built from the query string by ofQuery or from a url-encoded or multipart body by
 * ofBody; after that it is only read, through value, has, file and queryWith. The number and size
 * helpers share one Turkish locale, so they use Turkish separators. esc prepares text for HTML,
 * and cookie and sameToken read a cookie and compare two tokens.
 */
#include "console/consolehtml.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <sodium.h>

namespace kervo::appserver::console {

namespace {

const QLocale &turkish()
{
    // A function-local static, built once on first use and shared by every later call.
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

QString decodeFormComponent(QByteArray text)
{
    // Plus signs become spaces before percent-decoding, so an encoded %2B still decodes to a
    // literal plus.
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

// The value of a parameter of a header ("boundary", "name", "filename"), quoted or not.
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    const QList<QByteArray> parts = header.split(';');
    for (const QByteArray &raw : parts) {
        const QByteArray part = raw.trimmed();
        const qsizetype eq = part.indexOf('=');
        // The name must be given in lower case, because the header's parameter name is lowercased
        // before the comparison. Parts with no name before '=' are skipped.
        if (eq <= 0 || part.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray v = part.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

} // namespace

QString esc(const QString &text)
{
    // toHtmlEscaped leaves the single quote alone, so it is replaced here too; the result can then
    // stand inside attributes quoted either way.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString number(double value, int decimals)
{
    // For example, 1234.5 with one decimal gives "1.234,5", using the Turkish dot for thousands
    // and comma for decimals.
    return turkish().toString(value, 'f', decimals);
}

QString integer(qint64 value)
{
    return turkish().toString(value);
}

QString moment(const QString &iso)
{
    // A 10-character text is taken as a date alone (YYYY-MM-DD). Anything that does not parse
    // comes back unchanged.
    if (iso.size() == 10) {
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : iso;
    }
    // Only the first 19 characters are parsed, which drops fractional seconds and any zone suffix.
    const QDateTime t = QDateTime::fromString(iso.left(19), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : iso;
}

QString byteSize(qint64 bytes)
{
    if (bytes < 1024)
        return integer(bytes) + QStringLiteral(" B");
    // For example, 1536 bytes gives "1,5 KB", and 1048576 bytes is the first value shown in MB.
    if (bytes < 1024 * 1024)
        return number(bytes / 1024.0, 1) + QStringLiteral(" KB");
    return number(bytes / (1024.0 * 1024.0), 1) + QStringLiteral(" MB");
}

Fields Fields::ofQuery(const std::string &target)
{
    Fields f;
    const size_t q = target.find('?');
    if (q == std::string::npos)
        return f;
    const QByteArray query = QByteArray::fromStdString(target.substr(q + 1));
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QString name = decodeFormComponent(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decodeFormComponent(pair.mid(eq + 1));
        // The first occurrence of a name wins and later duplicates are ignored. A name with no '='
        // is stored with an empty value, yet has still reports it.
        if (!f.m_values.count(name)) {
            f.m_values[name] = value;
            f.m_order.push_back(name);
        }
    }
    return f;
}

std::optional<Fields> Fields::ofBody(const HttpRequest &request)
{
    const QByteArray type = QByteArray::fromStdString(request.header("content-type"));
    const QByteArray mediaType = type.split(';').value(0).trimmed().toLower();
    // A url-encoded body has the same syntax as a query string, so it goes through ofQuery behind
    // a '?'.
    if (mediaType == "application/x-www-form-urlencoded")
        return ofQuery("?" + request.body);
    if (mediaType != "multipart/form-data")
        return std::nullopt;
    const QByteArray boundary = headerParameter(type, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;
    const QByteArray body =
        QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size()));
    const QByteArray delimiter = "--" + boundary;
    // Anything before the first delimiter (the preamble) is skipped.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    Fields f;
    for (;;) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return f; // the closing boundary
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        const QByteArray head = body.mid(at, headEnd - at);
        // A part ends where a CRLF followed by the next delimiter begins; that CRLF is not part of
        // the content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        QByteArray disposition, partType;
        // Head lines are split on LF alone, and trimmed() removes the trailing CR.
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = l.mid(colon + 1);
            else if (name == "content-type")
                partType = l.mid(colon + 1).trimmed();
        }
        const QString name = QString::fromUtf8(headerParameter(disposition, "name"));
        if (name.isEmpty())
            return std::nullopt;
        const QByteArray content = body.mid(headEnd + 4, next - headEnd - 4);
        // A filename parameter makes the part an upload, even when the filename is empty. Uploads
        // are not recorded in m_order, so queryWith never repeats them.
        if (disposition.contains("filename=")) {
            Upload u;
            u.fileName = QString::fromUtf8(headerParameter(disposition, "filename"));
            u.contentType = QString::fromUtf8(partType);
            u.bytes = QByteArray(content.constData(), content.size()); // a copy of its own
            if (!f.m_files.count(name))
                f.m_files[name] = std::move(u);
        } else if (!f.m_values.count(name)) {
            f.m_values[name] = QString::fromUtf8(content);
            f.m_order.push_back(name);
        }
        // Skipping the CRLF leaves at on the delimiter, which the next pass steps over.
        at = next + 2;
    }
}

QString Fields::value(const QString &name) const
{
    const auto it = m_values.find(name);
    // A missing name and an empty value both give an empty string; use has to tell them apart.
    return it == m_values.end() ? QString() : it->second;
}

bool Fields::has(const QString &name) const
{
    return m_values.count(name) != 0;
}

const Upload *Fields::file(const QString &name) const
{
    const auto it = m_files.find(name);
    return it == m_files.end() ? nullptr : &it->second;
}

// Rebuilds the query with one field set to a new value, keeping the original order and dropping
// empty values. With a=1&p=2, queryWith("p", "3") gives "a=1&p=3", while an empty value gives
// "a=1". A name not yet present is appended at the end.
QString Fields::queryWith(const QString &name, const QString &value) const
{
    QStringList parts;
    const auto add = [&](const QString &n, const QString &v) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(n) + '=' + QUrl::toPercentEncoding(v));
    };
    bool placed = false;
    for (const QString &n : m_order) {
        if (n == name) {
            placed = true;
            if (!value.isEmpty())
                add(n, value);
        } else if (!m_values.at(n).isEmpty()) {
            add(n, m_values.at(n));
        }
    }
    if (!placed && !value.isEmpty())
        add(name, value);
    return parts.join(QLatin1Char('&'));
}

std::string cookie(const HttpRequest &request, const std::string &name)
{
    for (const auto &[header, value] : request.headers) {
        // Header names are compared in lower case. The first matching cookie across all Cookie
        // headers is returned, and an absent cookie and an empty one both give an empty string.
        if (header != "cookie")
            continue;
        size_t at = 0;
        while (at < value.size()) {
            size_t end = value.find(';', at);
            if (end == std::string::npos)
                end = value.size();
            std::string part = value.substr(at, end - at);
            const size_t first = part.find_first_not_of(' ');
            part = first == std::string::npos ? std::string() : part.substr(first);
            const size_t eq = part.find('=');
            // The name must match exactly up to '=', so a cookie whose name only begins with the
            // given name does not match.
            if (eq != std::string::npos && part.compare(0, eq, name) == 0 && eq == name.size())
                return part.substr(eq + 1);
            at = end + 1;
        }
    }
    return {};
}

bool sameToken(const std::string &a, const std::string &b)
{
    // An empty token never matches, so a missing form token cannot equal a missing session token.
    // sodium_memcmp compares in time that does not depend on where the bytes differ.
    if (a.empty() || a.size() != b.size())
        return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace kervo::appserver::console
