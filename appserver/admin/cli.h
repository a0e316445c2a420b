// kervo-appserver's command line: a tree of commands that CLI11 parses, each with its options,
// its own --help and the server's Turkish messages for a wrong usage (exit code 2).

#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace kervo::appserver::cli {

enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

// "kervo-appserver: message" on standard error.
void error(const std::string &message);
// The message of a wrong usage and where the help is; the exit code for it.
int usageError(const std::string &message);

// The options of one command as the command line gave them: values of "--name value" or
// "--name=value", flags "--name", and the command's one argument (a record number) if it has one.
struct Options
{
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::optional<std::string> argument;

    bool has(const std::string &name) const { return values.count(name) || flags.count(name); }
    std::optional<std::string> value(const std::string &name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::string text(const std::string &name) const { return value(name).value_or(""); }
};

// One option of a command: a value ("--name VALUE" or "--name=VALUE") or, without a value name,
// a flag. An option without a description is left out of the help.
struct OptionDef
{
    const char *name;
    const char *value; // the value's name in the help; nullptr for a flag
    const char *help;
    bool required = false; // "--name gerekli" when missing or empty
};

using Action = std::function<int(const Options &)>;

class CommandLine
{
public:
    // overview: the text of "kervo-appserver --help" (and "help")
    explicit CommandLine(const char *overview);
    ~CommandLine();
    CLI::App *root() { return m_root.get(); }
    // A command (or a sub-command of parent) that runs action; argument names its one
    // positional argument (a record number) if it takes one.
    CLI::App *command(CLI::App *parent, const std::string &name, const std::string &description,
                      std::vector<OptionDef> options, Action action, const char *argument = nullptr,
                      const char *argumentHelp = nullptr);
    // A command made of sub-commands; missing is the message when none is given.
    CLI::App *group(const std::string &name, const std::string &description,
                    const std::string &missing);
    // Parses the arguments and runs the command they name: its exit code, or 0 after a help,
    // or 2 after the message of a wrong usage.
    int run(int argc, char **argv);

private:
    struct Command
    {
        std::vector<OptionDef> defs;
        std::vector<CLI::Option *> options; // one for each of defs
        CLI::Option *argument = nullptr;
        Action action;
        std::string missing;
    };
    CLI::App *add(CLI::App *parent, const std::string &name, const std::string &description);
    const CLI::App *selected() const;
    std::string prefix(const CLI::App *app) const;

    const char *m_overview;
    std::unique_ptr<CLI::App> m_root;
    std::map<const CLI::App *, Command> m_commands;
    std::list<std::string> m_values; // where CLI11 stores the values; read back as its results
};

} // namespace kervo::appserver::cli
