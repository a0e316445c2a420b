#pragma once

#include "http/httprequestparser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kervo::appserver::console {

// Text made safe for HTML content and attribute values.
QString esc(const QString &text);

// Turkish formats: 1.234.567,89 and 1.234; "13.12.2026 06:15" for a stored moment, "13.12.2026"
// for a stored date; a text that is neither stays as it is.
QString number(double value, int decimals = 2);
QString integer(qint64 value);
QString moment(const QString &iso);
// A size in bytes: "512 B", "12,5 KB", "3,4 MB".
QString byteSize(qint64 bytes);

// A file sent with a form.
struct Upload
{
    QString fileName;
    QString contentType;
    QByteArray bytes;
};

// The fields of a request's query, or of a form's body (application/x-www-form-urlencoded or
// multipart/form-data). The first value of a name counts.
class Fields
{
public:
    static Fields ofQuery(const std::string &target);
    // Nothing when the body cannot be read as a form (no or another content type, a part
    // without a name, a multipart body without its closing boundary).
    static std::optional<Fields> ofBody(const HttpRequest &request);

    QString value(const QString &name) const;
    bool has(const QString &name) const;
    const Upload *file(const QString &name) const;
    // "name=value&..." of these fields (for links that keep a list's filters), with one changed.
    QString queryWith(const QString &name, const QString &value) const;
    void set(const QString &name, const QString &value) { m_values[name] = value; }

private:
    std::map<QString, QString> m_values;
    std::map<QString, Upload> m_files;
    std::vector<QString> m_order;
};

// A cookie of the request; empty when there is none.
std::string cookie(const HttpRequest &request, const std::string &name);

// Whether two tokens are the same, in a time that does not tell how much of them matched.
bool sameToken(const std::string &a, const std::string &b);

} // namespace kervo::appserver::console
