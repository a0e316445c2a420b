/*
 * Turns "key = value" configuration text into ServeSettings in two steps. parse, or read, which
 * loads a file first, keeps one raw string per known key together with its line number. apply then
 * runs each key's rule from the private table to check the string and write it into the settings.
 * The rules are closures built by four small factories, and each returns either a message or
 * nothing. Problems collect in the caller's vector instead of stopping at the first one, and apply
 * sorts them by line so describeProblems prints them in file order.
 */
#include "admin/serverconfig.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <functional>

namespace kervo::appserver {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so a file with CRLF line endings parses
// like one with LF; an all-blank string gives an empty one.
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts plain decimal digits only, with no sign or spaces, so "-1" or "+5" fail. The 12-digit
// cap keeps v * 10 from overflowing long long. Example: "8080" with 0..65535 gives 8080, while
// "70000" gives nullopt.
std::optional<long long> wholeNumber(const std::string &text, long long min, long long max)
{
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

// How one key's value is checked and where it goes: a problem, or nothing when it is right.
using Apply = std::function<std::optional<std::string>(const std::string &, ServeSettings &)>;

// On failure put is never called, so the field keeps whatever value it held before.
Apply number(long long min, long long max, std::function<void(ServeSettings &, long long)> put)
{
    return [=](const std::string &v, ServeSettings &s) -> std::optional<std::string> {
        const auto n = wholeNumber(v, min, max);
        if (!n)
            return std::to_string(min) + " ile " + std::to_string(max) +
                   " arasında bir sayı olmalı: " + v;
        put(s, *n);
        return std::nullopt;
    };
}

// The value arrives already trimmed and unquoted by parse, so `db = ""` is empty and refused when
// required.
Apply text(std::function<std::string &(ServeSettings &)> field, bool required = false)
{
    return [=](const std::string &v, ServeSettings &s) -> std::optional<std::string> {
        if (required && v.empty())
            return std::string("boş olamaz");
        field(s) = v;
        return std::nullopt;
    };
}

// An empty value is allowed and leaves TLS off; otherwise the path must name an existing, readable
// regular file when apply runs, with relative paths taken from the process's working directory.
Apply readableFile(std::function<std::string &(ServeSettings &)> field)
{
    return [=](const std::string &v, ServeSettings &s) -> std::optional<std::string> {
        const QFileInfo info(QString::fromStdString(v));
        if (!v.empty() && (!info.isFile() || !info.isReadable()))
            return "dosya okunamıyor: " + v;
        field(s) = v;
        return std::nullopt;
    };
}

// Matching is exact and case-sensitive; the message lists every choice, e.g. "json, logfmt".
Apply choice(std::vector<std::string> choices, std::function<std::string &(ServeSettings &)> field)
{
    return [=](const std::string &v, ServeSettings &s) -> std::optional<std::string> {
        if (std::find(choices.begin(), choices.end(), v) == choices.end()) {
            std::string all;
            for (const auto &c : choices)
                all += (all.empty() ? "" : ", ") + c;
            return "şunlardan biri olmalı: " + all + " (verilen: " + v + ")";
        }
        field(s) = v;
        return std::nullopt;
    };
}

using std::chrono::milliseconds;
using std::chrono::seconds;

// Built once on first use. Its keys are also the set of keys parse accepts, so a new setting needs
// an entry here to be read at all.
const std::map<std::string, Apply> &rules()
{
    static const std::map<std::string, Apply> all = {
        {"db", text([](ServeSettings &s) -> std::string & { return s.database; }, true)},
        {"port", number(0, 65535, [](ServeSettings &s, long long n) { s.port = int(n); })},
        {"bind", text([](ServeSettings &s) -> std::string & { return s.bind; }, true)},
        {"workers",
         number(1, 64, [](ServeSettings &s, long long n) { s.limits.workers = int(n); })},
        {"pool", number(1, 1000, [](ServeSettings &s, long long n) { s.pool = int(n); })},
        {"tls-cert",
         readableFile([](ServeSettings &s) -> std::string & { return s.tlsCertificate; })},
        {"tls-key", readableFile([](ServeSettings &s) -> std::string & { return s.tlsKey; })},
        {"release-file", text([](ServeSettings &s) -> std::string & { return s.releaseFile; })},
        {"documents", text([](ServeSettings &s) -> std::string & { return s.documentsFolder; })},
        {"import-dir", text([](ServeSettings &s) -> std::string & { return s.importFolder; })},
        {"export-dir", text([](ServeSettings &s) -> std::string & { return s.exportFolder; })},
        {"log-format",
         choice({"json", "logfmt"}, [](ServeSettings &s) -> std::string & { return s.logFormat; })},
        {"log-level", choice({"error", "warn", "info"},
                             [](ServeSettings &s) -> std::string & { return s.logLevel; })},
        {"metrics-bind",
         text([](ServeSettings &s) -> std::string & { return s.metricsBind; }, true)},
        {"metrics-port",
         number(0, 65535, [](ServeSettings &s, long long n) { s.metricsPort = int(n); })},
        {"max-connections",
         number(16, 1000000,
                [](ServeSettings &s, long long n) { s.limits.maxConnections = int(n); })},
        {"max-connections-per-address",
         number(1, 100000,
                [](ServeSettings &s, long long n) { s.limits.maxConnectionsPerAddress = int(n); })},
        {"max-queued-requests",
         number(1, 100000,
                [](ServeSettings &s, long long n) { s.limits.maxQueuedRequests = int(n); })},
        {"header-timeout", number(1, 3600,
                                  [](ServeSettings &s, long long n) {
                                      // The file gives seconds and the limits hold milliseconds:
                                      // 10 becomes 10000 ms.
                                      s.limits.headerTimeout = milliseconds(seconds(n));
                                  })},
        {"idle-timeout", number(1, 3600,
                                [](ServeSettings &s, long long n) {
                                    s.limits.idleTimeout = milliseconds(seconds(n));
                                })},
        {"write-timeout", number(1, 3600,
                                 [](ServeSettings &s, long long n) {
                                     s.limits.writeTimeout = milliseconds(seconds(n));
                                 })},
    };
    return all;
}

} // namespace

// Kept as a vector rather than a map so the help prints in this order; built once like rules().
const std::vector<SettingDef> &settingDefs()
{
    static const std::vector<SettingDef> defs = {
        {"db", "DOSYA", "SQLite dosyası ya da postgresql://KULLANICI@SUNUCU:PORT/VT", false},
        {"port", "PORT", "dinlenen port (varsayılan 9093; 0 boş bir port seçer)", false},
        {"bind", "ADRES", "dinlenen adres (varsayılan 127.0.0.1)", false},
        {"workers", "N", "çağrıları yürüten iş parçacığı sayısı (1-64, varsayılan 8)", false},
        {"pool", "N", "en çok veritabanı bağlantısı (1-1000; PostgreSQL'de 8)", false},
        {"tls-cert", "DOSYA", "TLS sertifika zinciri (PEM; --tls-key ile birlikte)", true},
        {"tls-key", "DOSYA", "TLS özel anahtarı (PEM; --tls-cert ile birlikte)", true},
        {"release-file", "DOSYA",
         "GET /program/IKervoOtomotivSetup.exe adresinde sunulan kurulum dosyası", false},
        {"documents", "KLASÖR", "belgelerin klasörü (SQLite; varsayılan DOSYA-belgeler)", false},
        {"import-dir", "KLASÖR",
         "ERP'nin bıraktığı dosyaları (stok-*.csv, cari-*.csv ...) içe aktarır; her biri done/ "
         "ya da failed/ altına raporuyla taşınır",
         false},
        {"export-dir", "KLASÖR",
         "yönetim konsolunun \"Şimdi dışa aktar\" düğmesinin dosyaları yazdığı klasör (verilmezse "
         "dosya tarayıcıya indirilir)",
         false},
        {"log-format", "json|logfmt", "çağrı günlüğünün biçimi (varsayılan json)", false},
        {"log-level", "error|warn|info",
         "info her çağrıyı, warn 4xx ve 5xx yanıtları, error yalnızca 5xx yanıtları yazar", true},
        {"metrics-bind", "ADRES", "/metrics adresinin dinlendiği adres (varsayılan 127.0.0.1)",
         false},
        {"metrics-port", "PORT",
         "/metrics, /saglik ve /hazir adreslerinin portu (verilmezse açılmaz; 0 boş bir port)",
         false},
        {"max-connections", "N", "en çok açık bağlantı (varsayılan 4000)", true},
        {"max-connections-per-address", "N", "bir adresten en çok bağlantı (varsayılan 64)", true},
        {"max-queued-requests", "N", "iş parçacığı bekleyen en çok istek (varsayılan 512)", true},
        {"header-timeout", "SN", "istek başlıklarının süresi (varsayılan 10)", true},
        {"idle-timeout", "SN", "boştaki bağlantının süresi (varsayılan 15)", true},
        {"write-timeout", "SN", "yanıtın alınmaya başlaması için süre (varsayılan 30)", true},
    };
    return defs;
}

SettingValues SettingValues::parse(const std::string &text, std::vector<ConfigProblem> &problems)
{
    SettingValues values;
    int lineNo = 0;
    size_t pos = 0;
    // Using <= rather than < still reads a last line that has no trailing newline. Text ending in
    // '\n' yields one extra empty line, which is then skipped.
    while (pos <= text.size()) {
        // find returns npos when no newline is left, and min clamps that to the text's end.
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = trimmed(text.substr(pos, end - pos));
        // On the last line this becomes size + 1, which ends the loop.
        pos = end + 1;
        ++lineNo;
        // Only whole lines are comments; a '#' after a value stays part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // The split is at the first '=', so a value may itself contain '='.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            problems.push_back({lineNo, "\"anahtar = değer\" biçiminde değil: " + line});
            continue;
        }
        const std::string key = trimmed(line.substr(0, eq));
        std::string value = trimmed(line.substr(eq + 1));
        // Removes one surrounding pair of quotes only, with no escapes; a lone `"` is kept as it
        // is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!rules().count(key)) {
            problems.push_back({lineNo, "bilinmeyen anahtar: " + key});
            continue;
        }
        // The first occurrence wins; the repeat is reported with a pointer back to the first line.
        if (const auto it = values.m_values.find(key); it != values.m_values.end()) {
            problems.push_back({lineNo, key + " ikinci kez verilmiş (ilki satır " +
                                            std::to_string(it->second.line) + ")"});
            continue;
        }
        values.m_values[key] = {value, lineNo};
    }
    return values;
}

SettingValues SettingValues::read(const std::string &path, std::vector<ConfigProblem> &problems)
{
    QFile file(QString::fromStdString(path));
    // An unopenable file is one line-0 problem and yields no values, so apply then changes
    // nothing.
    if (!file.open(QIODevice::ReadOnly)) {
        problems.push_back({0, "okunamadı: " + file.errorString().toStdString()});
        return {};
    }
    return parse(file.readAll().toStdString(), problems);
}

void SettingValues::set(const std::string &key, const std::string &value, int line)
{
    m_values[key] = {value, line};
}

void SettingValues::apply(ServeSettings &settings, std::vector<ConfigProblem> &problems) const
{
    // The map is walked in key order, not file order, which is why the problems are sorted at the
    // end.
    for (const auto &[key, entry] : m_values) {
        const auto rule = rules().find(key);
        // Only keys stored through set can lack a rule, since parse drops unknown ones.
        if (rule == rules().end())
            continue;
        if (const auto problem = rule->second(entry.value, settings))
            problems.push_back({entry.line, key + ": " + *problem});
    }
    // The check runs on the resulting fields, so a tls-cert that failed its readable-file check
    // also triggers "tls-cert gerekli" when tls-key is set.
    if (settings.tlsCertificate.empty() != settings.tlsKey.empty()) {
        // An empty certificate here means the key is the one that was given.
        const bool keyGiven = settings.tlsCertificate.empty();
        const auto named = m_values.find(keyGiven ? "tls-key" : "tls-cert");
        problems.push_back({named == m_values.end() ? 0 : named->second.line,
                            keyGiven ? "tls-cert gerekli (TLS için tls-key ile birlikte)"
                                     : "tls-key gerekli (TLS için tls-cert ile birlikte)"});
    }
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const ConfigProblem &a, const ConfigProblem &b) { return a.line < b.line; });
}

std::string describeProblems(const std::string &path, const std::vector<ConfigProblem> &problems)
{
    std::string out;
    for (const ConfigProblem &p : problems)
        out += path + (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) + ": " +
               p.message + "\n";
    return out;
}

} // namespace kervo::appserver
