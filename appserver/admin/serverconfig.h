// The configuration file of "serve": key = value lines, the keys named as serve's options.

#pragma once

#include "http/httpserver.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kervo::appserver {

// Where serve looks for its configuration when --config is not given (a missing file there is
// no error: flags alone then configure it).
inline constexpr const char *kDefaultConfigPath = "/etc/kervo-appserver/appserver.conf";

// What is wrong with one line of the file (line 0: the file as a whole, or a command-line flag).
struct ConfigProblem
{
    int line = 0;
    std::string message;
};

// What serve runs with: from the file, then the command line's flags over it.
struct ServeSettings
{
    std::string database;
    int port = 9093;
    std::string bind = "127.0.0.1";
    std::optional<int> pool;
    std::string tlsCertificate;
    std::string tlsKey;
    std::string releaseFile;
    std::string documentsFolder; // on SQLite; empty: beside the database file
    std::string importFolder;    // the ERP's drop folder (import-dir)
    std::string exportFolder;    // where the console's export writes (export-dir)
    std::string logFormat = "json";
    std::string logLevel = "info";
    std::string metricsBind = "127.0.0.1";
    std::optional<int> metricsPort; // none: no metrics listener; 0: any free port
    HttpLimits limits;
};

// The keys serve reads from its file and the command line, in the order of the help.
struct SettingDef
{
    const char *key;
    const char *value; // the value's name in the help
    const char *help;
    bool reloadable; // applied again on SIGHUP
};
const std::vector<SettingDef> &settingDefs();

// Settings as read: one value per key, and the line each came from (0 for a flag).
class SettingValues
{
public:
    // Reads "key = value" lines (blank lines and lines starting with '#' or ';' skipped; a value
    // may be quoted with "..."). Every line that is not one of these, names an unknown key or
    // repeats one is a problem; reading goes on so that all of them are reported at once.
    static SettingValues parse(const std::string &text, std::vector<ConfigProblem> &problems);
    // The file at path; a problem at line 0 when it cannot be read.
    static SettingValues read(const std::string &path, std::vector<ConfigProblem> &problems);

    void set(const std::string &key, const std::string &value, int line = 0);
    bool has(const std::string &key) const { return m_values.count(key) != 0; }

    // Checks every value (numbers in range, choices, files that must exist) and fills settings
    // with those that are right; each wrong one is a problem with its line.
    void apply(ServeSettings &settings, std::vector<ConfigProblem> &problems) const;

private:
    struct Entry
    {
        std::string value;
        int line = 0;
    };
    std::map<std::string, Entry> m_values;
};

// The problems as the check prints them: "FILE:LINE: message" one a line.
std::string describeProblems(const std::string &path, const std::vector<ConfigProblem> &problems);

} // namespace kervo::appserver
