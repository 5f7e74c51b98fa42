// Command lines of our programs: options, positional arguments, the help
// text and the error texts, in the standard library alone, so that
// vantorel-cli builds where no Qt is (a Windows build) and vantorel's own
// command line can share it.
//
// What it prints, the help's layout and every error text, is what scripts
// and users know: the goldens of tests/cli/golden keep vantorel-cli's output
// byte for byte. The rules:
//
//   --name value, --name=value   a long option's value (the next argument
//                                is taken whatever it is, "--" or "-3")
//   -n value, -n5, -n=5          a one-letter option's value
//   -ab                          one-letter flags written together; the
//                                first letter that takes a value takes the
//                                rest of the argument, or else the next one
//   -                            a positional argument (standard input)
//   --                           ends the options: every later argument is
//                                positional
//
// Options and positional arguments may come in any order. An option given
// twice keeps its last value. Every mistake on the line is read before the
// parse fails; errorText() then names the last missing or unexpected value,
// else every unknown option in order ("Unknown options: x, y.").
//
// Our own rather than CLI11, which Debian keeps: CLI11 lays out its help and
// words its errors in its own way, and reads some lines differently (it
// takes "--civ --all" as a --civ without a value), so the same texts would
// have meant replacing its formatter and its error handling and bending its
// rules, which leaves little of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

// The program's arguments, its name first, as the core takes names: on
// Windows in UTF-8 from the wide command line (main's own are in the ANSI
// code page, which cannot spell most of the world's names), elsewhere as
// given, the file system's own bytes.
std::vector<std::string> programArguments(int argc, char **argv);

// A program's arguments handed to the system's side of a program (Qt's
// QApplication, say) as argc and argv, which it may take its own options
// out of (-platform, -style); what it leaves is the program's.
//
// So a program reads its line once, before the system starts, and hands the
// system this copy: on Windows its line comes from the wide command line,
// which no system edits, and read again afterwards it would bring the
// system's options back as options of ours.
class SystemArguments {
public:
    // The arguments, the program's name first.
    explicit SystemArguments(std::vector<std::string> arguments);
    SystemArguments(const SystemArguments &) = delete;
    SystemArguments &operator=(const SystemArguments &) = delete;

    // For the system, for as long as it runs: argv[argc] is null, as C's
    // main has it.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    // What the system left, the program's name first.
    std::vector<std::string> left() const;

private:
    std::vector<std::string> m_arguments;  // as read; never resized, so m_argv stays valid
    std::vector<char *> m_argv;            // into m_arguments; the system moves its own options out
    int m_argc = 0;                        // how many of m_argv are left
};

// One option. A name of one letter is written "-n", a longer one "--count".
struct Option {
    std::vector<std::string> names;  // each one names the option in isSet() and value()
    std::string description;         // for the help text
    std::string valueName;           // the value in the help text ("N"); empty: a flag, without a value
    std::string defaultValue;        // what value() gives when the line does not set it
    bool hidden = false;             // taken on the line, but left out of the help text
};

// A positional argument, for the help text alone: the parser takes any
// number of them, and the program checks how many it got.
struct Argument {
    std::string name;         // in the help text's list
    std::string description;  // beside it
    std::string syntax;       // on the usage line ("[SAVE...]"); empty: the name
};

class Parser {
public:
    // The paragraph under the usage line, printed as it is: no wrapping.
    void setDescription(std::string text) { m_description = std::move(text); }
    // Options are listed in the help in the order they are added. A name
    // may belong to one option only.
    void addOption(Option option);
    void addOptions(const std::vector<Option> &options);
    void addArgument(Argument argument) { m_arguments.push_back(std::move(argument)); }

    // Reads the line; arguments[0] is the program's name and is skipped.
    // Returns false when the line has a mistake, which errorText() words.
    bool parse(const std::vector<std::string> &arguments);
    std::string errorText() const;

    // Whether the line gave the option, by any of its names.
    bool isSet(std::string_view name) const;
    // The option's last value on the line, else its default value.
    std::string value(std::string_view name) const;
    const std::vector<std::string> &positionalArguments() const { return m_positional; }

    // "Usage: PROGRAM [options] ARGS...", the description, then the options
    // (but the hidden) and the arguments in two columns, the second wrapped
    // to 79 columns. Widths count bytes: the texts are ASCII.
    std::string helpText(std::string_view program) const;
    // The first line of helpText().
    std::string usageLine(std::string_view program) const;

private:
    static constexpr size_t None = size_t(-1);

    // The index of the option with this name, or None.
    size_t find(std::string_view name) const;
    // Notes the name as found (or unknown) and returns its option's index.
    size_t found(std::string_view name);
    // Reads the value, if it takes one, of the option named in
    // arguments[*index]: after the argument's "=", else the next argument,
    // which *index then moves to. A flag must have no "=". Returns false on
    // a mistake, which m_error words.
    bool takeValue(size_t option, const std::vector<std::string> &arguments, size_t *index);

    std::string m_description;
    std::vector<Option> m_options;
    std::vector<Argument> m_arguments;

    // What parse() found.
    std::vector<std::string> m_positional;             // arguments that are no option or value
    std::vector<bool> m_set;                           // by option: given on the line
    std::vector<std::optional<std::string>> m_values;  // by option: its last value on the line
    std::vector<std::string> m_unknown;                // unknown names, without dashes, in order
    std::string m_error;                               // the last missing or unexpected value
};

// The whole number that text spells, as options take one: ASCII digits
// after an optional + or -, with white space (space, tab, line breaks)
// allowed around it; nothing when text is anything else or the number does
// not fit an int.
std::optional<int> toInt(std::string_view text);

} // namespace cmdline
