/*
 * Builds the server's command line on CLI11 and runs it. CommandLine keeps a root app whose help
 * formatter counts columns in characters and wraps descriptions. group() adds commands that only
 * hold sub-commands, with a message for when none is given; command() adds commands with options,
 * an optional argument and an action. Both record a Command for their app in m_commands. run()
 * parses, turns CLI11's errors and leftover arguments into Turkish usage messages, gathers the
 * given options into Options and returns what the chosen command's action returns.
 */
#include "admin/cli.h"

#include <CLI/CLI.hpp>
#include <QStringList>

#include <cstdio>
#include <regex>

namespace kervo::appserver::cli {

void error(const std::string &message)
{
    std::fprintf(stderr, "kervo-appserver: %s\n", message.c_str());
}

// Prints the message and a pointer to the help on stderr, and returns Usage for the caller to use
// as the exit code.
int usageError(const std::string &message)
{
    error(message);
    std::fprintf(stderr, "Yardım için: kervo-appserver --help\n");
    return Usage;
}

namespace {

// Words joined into lines of at most width characters (not bytes: the texts are Turkish), each
// after the first indented by indent.
std::string wrapped(const std::string &text, int width, int indent)
{
    // For "a bb ccc" with width 6 and indent 2, "a" ends at column 3 and " bb" at 6. "ccc" would
    // reach 10, so it starts a new line at column 2, giving "a bb" and "  ccc". A first word
    // longer than the width is not split.
    std::string out;
    int column = indent;
    bool lineStart = true;
    for (const QString &word : QString::fromStdString(text).split(u' ', Qt::SkipEmptyParts)) {
        if (!lineStart && column + 1 + word.size() > width) {
            out += "\n" + std::string(size_t(indent), ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word.toStdString();
        // QString::size counts UTF-16 units, so each Turkish letter counts as one column.
        column += int(word.size());
        lineStart = false;
    }
    return out;
}

// CLI11's help with its columns counted in characters and long descriptions wrapped.
class HelpFormatter : public CLI::Formatter
{
public:
    static constexpr int kWidth = 100;

    std::string make_option(const CLI::Option *opt, bool positional) const override
    {
        return row(make_option_name(opt, positional) + make_option_opts(opt),
                   make_option_desc(opt));
    }
    std::string make_subcommand(const CLI::App *sub) const override
    {
        return row(sub->get_name(), sub->get_description());
    }
    std::string make_description(const CLI::App *app) const override
    {
        const std::string text = app->get_description();
        return text.empty() ? text : wrapped(text, kWidth, 0) + "\n\n";
    }

    std::string make_help(const CLI::App *app, std::string name,
                          CLI::AppFormatMode mode) const override
    {
        // without the blank line CLI11 leaves for the options the help does not show
        std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
        // Each pass removes one newline of a triple, so any run of blank lines ends as a single
        // blank line.
        for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;)
            text.erase(at, 1);
        return text;
    }

private:
    std::string row(const std::string &name, const std::string &description) const
    {
        const int column = int(get_column_width());
        // With column 30, a name of 10 characters (length 12) is padded by 18 spaces; from length
        // 30 on, the description starts on the next line at column 30.
        const int length = 2 + int(QString::fromStdString(name).size());
        return "  " + name +
               (length < column ? std::string(size_t(column - length), ' ')
                                : "\n" + std::string(size_t(column), ' ')) +
               wrapped(description, kWidth, column) + "\n";
    }
};

// CLI11's messages about an option in the words the server has always used.
std::string translated(const CLI::ParseError &e)
{
    // For a message such as "--port: 1 required INT missing", the option name is taken and the
    // Turkish text is built around it; a message that matches none of the patterns is shown as
    // CLI11 wrote it.
    static const std::regex missing(R"(^-*(\S+): \d+ required .* missing$)");
    static const std::regex repeated(R"(^-*(\S+): At Most \d+ required but received \d+$)");
    static const std::regex flagValue(R"(^-*(\S+) was given a disallowed flag override$)");
    const std::string what = e.what();
    std::smatch m;
    if (std::regex_match(what, m, missing))
        return "--" + m[1].str() + " için değer eksik";
    if (std::regex_match(what, m, repeated))
        return "--" + m[1].str() + " birden fazla verildi";
    if (std::regex_match(what, m, flagValue))
        return "--" + m[1].str() + " değer almaz";
    return what;
}

} // namespace

CommandLine::CommandLine(const char *overview)
    : m_overview(overview)
    , m_root(std::make_unique<CLI::App>("", "kervo-appserver"))
{
    // What the sub-commands take over from the root: the Turkish labels of the help, the help
    // flag, and extra arguments kept for the messages of run() instead of CLI11's own.
    const auto formatter = std::make_shared<HelpFormatter>();
    m_root->formatter(formatter);
    formatter->column_width(30);
    for (const auto &[label, text] :
         std::vector<std::pair<const char *, const char *>>{{"Usage", "Kullanım"},
                                                            {"OPTIONS", "SEÇENEKLER"},
                                                            {"Positionals", "Argümanlar"},
                                                            {"SUBCOMMAND", "ALT KOMUT"},
                                                            {"SUBCOMMANDS", "ALT KOMUTLAR"}})
        formatter->label(label, text);
    m_root->set_help_flag("-h,--help", "Bu yardımı gösterir.");
    m_root->option_defaults()->group("Seçenekler");
    // Unrecognised arguments stay with the app instead of failing the parse, so run() can name
    // them itself.
    m_root->allow_extras();
}

CommandLine::~CommandLine() = default;

CLI::App *CommandLine::add(CLI::App *parent, const std::string &name,
                           const std::string &description)
{
    CLI::App *app = parent->add_subcommand(name, description);
    app->group("Alt komutlar");
    app->get_help_ptr()->group("Seçenekler");
    app->footer("Bütün komutlar ve çıkış kodları: kervo-appserver --help");
    return app;
}

CLI::App *CommandLine::command(CLI::App *parent, const std::string &name,
                               const std::string &description, std::vector<OptionDef> options,
                               Action action, const char *argument, const char *argumentHelp)
{
    CLI::App *app = add(parent, name, description);
    // Creates the app's Command entry, which run() looks up once this app is selected.
    Command &c = m_commands[app];
    for (const OptionDef &d : options) {
        const std::string flag = std::string("--") + d.name;
        CLI::Option *option = nullptr;
        if (d.value) {
            option = app->add_option(flag, m_values.emplace_back())->type_name(d.value);
        } else {
            // Flags refuse a value such as --x=1; translated() reports that as the flag taking no
            // value.
            option = app->add_flag(flag)->disable_flag_override();
        }
        if (d.help)
            option->description(std::string(d.help) + (d.required ? " (gerekli)" : ""));
        else
            option->group(""); // for tests and experiments: not in the help
        c.options.push_back(option);
    }
    if (argument)
        c.argument =
            app->add_option(argument, m_values.emplace_back(), argumentHelp)->type_name("");
    c.defs = std::move(options);
    c.action = std::move(action);
    return app;
}

CLI::App *CommandLine::group(const std::string &name, const std::string &description,
                             const std::string &missing)
{
    CLI::App *app = add(m_root.get(), name, description);
    m_commands[app].missing = missing;
    return app;
}

// The command the arguments chose: the deepest sub-command CLI11 went into.
const CLI::App *CommandLine::selected() const
{
    const CLI::App *app = m_root.get();
    // Follows the first sub-command parsed at each level, down to the last one.
    while (!app->get_subcommands().empty())
        app = app->get_subcommands().front();
    return app;
}

// "user add: ": the command's words, which every message about its usage begins with.
std::string CommandLine::prefix(const CLI::App *app) const
{
    std::string words;
    // Walks up to the root: for "add" under "user" this gives "user add: ", and for the root
    // itself the empty string.
    for (; app && app != m_root.get(); app = app->get_parent())
        words = app->get_name() + (words.empty() ? "" : " " + words);
    return words.empty() ? words : words + ": ";
}

int CommandLine::run(int argc, char **argv)
{
    // CLI11 reads the arguments from the back. "--relay=" is an empty value: given to CLI11 as
    // one it would take the next argument for the value instead.
    std::vector<std::string> args;
    for (int i = argc - 1; i > 0; --i) {
        const std::string arg = argv[i];
        // "--relay=" becomes the empty value and then "--relay" in the reversed list, so CLI11
        // reads "--relay" followed by ""; the size test leaves "--=" as it is.
        if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.find('=') == arg.size() - 1) {
            args.emplace_back();
            args.push_back(arg.substr(0, arg.size() - 1));
        } else {
            args.push_back(arg);
        }
    }
    if (args.empty())
        return usageError("komut eksik");
    try {
        m_root->parse(args);
    } catch (const CLI::CallForHelp &) {
        const CLI::App *app = selected();
        // Help on the root prints the overview text given to the constructor; help on a
        // sub-command prints the root's generated help.
        std::fputs(app == m_root.get() ? m_overview : m_root->help().c_str(), stdout);
        return Ok;
    } catch (const CLI::ParseError &e) {
        return usageError(prefix(selected()) + translated(e));
    }

    const CLI::App *app = selected();
    // remaining(true) also gathers the extra arguments of the sub-commands.
    const std::vector<std::string> extra = m_root->remaining(true);
    if (app == m_root.get())
        return usageError(extra.empty() ? "komut eksik" : "bilinmeyen komut: " + extra.front());
    const Command &c = m_commands.at(app);
    // A group has no action: with nothing after it, the group's missing message is shown;
    // otherwise the next word was not one of its sub-commands.
    if (!c.action)
        return usageError(prefix(app) +
                          (extra.empty() ? c.missing : "bilinmeyen alt komut: " + extra.front()));
    if (!extra.empty()) {
        const std::string &arg = extra.front();
        if (arg.size() > 1 && arg[0] == '-')
            return usageError(prefix(app) + "bilinmeyen seçenek: " + arg.substr(0, arg.find('=')));
        return usageError(prefix(app) + "beklenmeyen argüman: " + arg);
    }
    Options o;
    for (size_t i = 0; i < c.defs.size(); ++i) {
        // Options that were not given are left out of o altogether.
        if (c.options[i]->count() == 0)
            continue;
        if (c.defs[i].value)
            o.values[c.defs[i].name] = c.options[i]->results().front();
        else
            o.flags.insert(c.defs[i].name);
    }
    if (c.argument && c.argument->count())
        o.argument = c.argument->results().front();
    for (const OptionDef &d : c.defs) {
        // Required options are checked here rather than by CLI11, by whether o.text gives an empty
        // string for them.
        if (d.required && o.text(d.name).empty())
            return usageError(prefix(app) + "--" + d.name + " gerekli");
    }
    // The action's return value becomes run()'s return value.
    return c.action(o);
}

} // namespace kervo::appserver::cli
