#pragma once

#include "http/httpserver.h"

#include <QString>
#include <QtGlobal>

namespace kervo::appserver {

class Database;

struct ConsoleOptions
{
    // Served over TLS: the cookies are Secure.
    bool secureCookies = false;
    // Where the imports page's export writes its files (serve's export-dir); empty: the file is
    // sent to the browser as a download.
    QString exportFolder;
};

// The administration console in the browser, under /yonetim/ on the server's own port: pages
// made on the server (HTML with a little plain JavaScript of its own, nothing loaded from
// elsewhere) for the distributor's staff. Only administrators (console/administrators.h) enter;
// a session cookie (HttpOnly, SameSite=Strict, Secure under TLS) carries the session, every form
// carries the session's form token and is refused without it, every answer forbids scripts and
// styles from elsewhere and inline scripts (Content-Security-Policy). The role "içerik" reaches
// the overview and the content pages; "yönetici" everything. Every change goes through the same
// functions as the administrative commands, in one transaction with its audit record (denetim).
class AdminConsole
{
public:
    static constexpr const char *kPrefix = "/yonetim/";
    // The largest picture (banner, announcement) accepted.
    static constexpr qsizetype kMaxPictureBytes = 2 * 1024 * 1024;
    // Rows of a list page.
    static constexpr int kPageRows = 50;

    explicit AdminConsole(ConsoleOptions options = {});
    // Answers a request whose path begins with kPrefix.
    void handle(const HttpRequest &request, HttpResponse &response, Database &db) const;

private:
    ConsoleOptions m_options;
};

} // namespace kervo::appserver
