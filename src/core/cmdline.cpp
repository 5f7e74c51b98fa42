// Command lines of our programs: the parse, the help text and the error
// texts (see cmdline.h for the rules).
#include "core/cmdline.h"

#include "core/utf.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#endif

namespace cmdline {

namespace {

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One entry of the help's two columns: names, padded to width, then the
// description, wrapped so that no line passes column 79.
//
// Layout notes:
// - A line breaks at its last space once it is full, or in the middle of a
//   word that fills it alone; a newline in the description breaks it too.
//   The break's space is dropped, and so is one more at the next line's
//   start.
// - The first character of every line after the first is not counted
//   towards that line's width, so such a line may hold one more: the help
//   texts that users know, which tests/cli/golden keeps, are laid out so. A
//   single character left after the last break still gets its line.
// - Names wider than their column go on, a column's width at a time, over
//   the following lines, and on lines of their own past the description.
std::string twoColumns(const std::string &names, size_t width, const std::string &description)
{
    const std::string indent = "  ";
    size_t namesShown = 0;
    const auto nextNames = [&] {
        std::string part = names.substr(std::min(namesShown, names.size()), width);
        namesShown += part.size();
        return part;
    };
    const long max = 79 - long(indent.size() + width + 1);
    const long length = long(description.size());

    std::string text;
    long lineStart = 0;   // where the line being measured starts
    long lastSpace = -1;  // the line's last space so far, or -1
    long column = 0;      // the line's width so far
    for (long i = 0; i < length; ++i) {
        ++column;
        const char c = description[size_t(i)];
        if (isSpace(c))
            lastSpace = i;
        long breakAt = -1;  // where the line ends
        long next = -1;     // where the next one starts
        if (column > max && lastSpace != -1) {
            breakAt = lastSpace;
            next = lastSpace + 1;
        } else if ((column > max - 1 && lastSpace == -1) || i == length - 1) {
            breakAt = i + 1;
            next = breakAt;
        } else if (c == '\n') {
            breakAt = i;
            next = i + 1;
        }
        if (breakAt == -1)
            continue;
        std::string shownNames = nextNames();
        shownNames.resize(width, ' ');
        text += indent + shownNames + ' ';
        text.append(description, size_t(lineStart), size_t(breakAt - lineStart));
        text += '\n';
        column = 0;
        lastSpace = -1;
        lineStart = next;
        if (lineStart < length && isSpace(description[size_t(lineStart)]))
            ++lineStart;
        i = lineStart;
    }
    if (lineStart < length) {
        std::string shownNames = nextNames();
        shownNames.resize(width, ' ');
        text += indent + shownNames + ' ' + description.substr(size_t(lineStart)) + '\n';
    }
    while (namesShown < names.size())
        text += indent + nextNames() + '\n';
    return text;
}

} // namespace

void Parser::addOption(Option option)
{
    for ([[maybe_unused]] const std::string &name : option.names)
        assert(find(name) == None && "an option name is taken twice");
    m_options.push_back(std::move(option));
}

void Parser::addOptions(const std::vector<Option> &options)
{
    for (const Option &option : options)
        addOption(option);
}

size_t Parser::find(std::string_view name) const
{
    for (size_t i = 0; i < m_options.size(); ++i)
        if (std::find(m_options[i].names.begin(), m_options[i].names.end(), name) != m_options[i].names.end())
            return i;
    return None;
}

size_t Parser::found(std::string_view name)
{
    const size_t option = find(name);
    if (option == None)
        m_unknown.emplace_back(name);
    else
        m_set[option] = true;
    return option;
}

bool Parser::takeValue(size_t option, const std::vector<std::string> &arguments, size_t *index)
{
    if (option == None)
        return true;
    const std::string &argument = arguments[*index];
    const size_t assign = argument.find('=');
    if (m_options[option].valueName.empty()) {
        if (assign == std::string::npos)
            return true;
        m_error = "Unexpected value after '" + argument.substr(0, assign) + "'.";
        return false;
    }
    if (assign != std::string::npos) {
        m_values[option] = argument.substr(assign + 1);
    } else if (*index + 1 < arguments.size()) {
        m_values[option] = arguments[++*index];
    } else {
        m_error = "Missing value after '" + argument + "'.";
        return false;
    }
    return true;
}

bool Parser::parse(const std::vector<std::string> &arguments)
{
    m_positional.clear();
    m_set.assign(m_options.size(), false);
    m_values.assign(m_options.size(), std::nullopt);
    m_unknown.clear();
    m_error.clear();

    bool ok = true;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            m_positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument[1] == '-') {
            const std::string_view rest = std::string_view(argument).substr(2);
            const size_t option = found(rest.substr(0, rest.find('=')));
            if (option == None || !takeValue(option, arguments, &i))
                ok = false;
        } else {
            // Letters until one takes a value: that one takes what follows
            // it in the argument, past an "=", or else the next argument.
            // An "=" after a flag is left to takeValue to refuse.
            std::string_view letter;
            bool valueTaken = false;
            for (size_t at = 1; at < argument.size(); ++at) {
                letter = std::string_view(argument).substr(at, 1);
                const size_t option = found(letter);
                if (option == None) {
                    ok = false;
                    continue;
                }
                const bool followed = at + 1 < argument.size();
                if (!m_options[option].valueName.empty()) {
                    if (followed) {
                        if (argument[at + 1] == '=')
                            ++at;
                        m_values[option] = argument.substr(at + 1);
                        valueTaken = true;
                    }
                    break;
                }
                if (followed && argument[at + 1] == '=')
                    break;
            }
            if (!valueTaken && !takeValue(find(letter), arguments, &i))
                ok = false;
        }
    }
    return ok;
}

std::string Parser::errorText() const
{
    if (!m_error.empty())
        return m_error;
    if (m_unknown.size() == 1)
        return "Unknown option '" + m_unknown.front() + "'.";
    if (m_unknown.empty())
        return {};
    std::string text = "Unknown options: ";
    for (size_t i = 0; i < m_unknown.size(); ++i)
        text += (i > 0 ? ", " : "") + m_unknown[i];
    return text + '.';
}

bool Parser::isSet(std::string_view name) const
{
    const size_t option = find(name);
    assert(option != None && "no option has this name");
    return option < m_set.size() && m_set[option];
}

std::string Parser::value(std::string_view name) const
{
    const size_t option = find(name);
    assert(option != None && "no option has this name");
    if (option == None)
        return {};
    if (option < m_values.size() && m_values[option])
        return *m_values[option];
    return m_options[option].defaultValue;
}

std::string Parser::usageLine(std::string_view program) const
{
    std::string line = "Usage: ";
    line += program;
    if (!m_options.empty())
        line += " [options]";
    for (const Argument &argument : m_arguments)
        line += ' ' + (argument.syntax.empty() ? argument.name : argument.syntax);
    return line;
}

std::string Parser::helpText(std::string_view program) const
{
    std::string text = usageLine(program) + '\n';
    if (!m_description.empty())
        text += m_description + '\n';
    text += '\n';

    // "-n, --count <N>": every name, then the value's.
    std::vector<std::string> names;
    size_t widest = 0;
    for (const Option &option : m_options) {
        if (option.hidden) {
            names.emplace_back();
            continue;
        }
        std::string shown;
        for (const std::string &name : option.names)
            shown += (shown.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name;
        if (!option.valueName.empty())
            shown += " <" + option.valueName + '>';
        widest = std::max(widest, shown.size());
        names.push_back(std::move(shown));
    }
    // One column for the options' and the arguments' names alike.
    const size_t width = std::min<size_t>(50, widest + 1);
    const bool anyShown =
        std::any_of(m_options.begin(), m_options.end(), [](const Option &option) { return !option.hidden; });
    if (anyShown)
        text += "Options:\n";
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (!m_options[i].hidden)
            text += twoColumns(names[i], width, m_options[i].description);
    }
    if (!m_arguments.empty()) {
        if (anyShown)
            text += '\n';
        text += "Arguments:\n";
        for (const Argument &argument : m_arguments)
            text += twoColumns(argument.name, width, argument.description);
    }
    return text;
}

std::optional<int> toInt(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Accumulated as a magnitude, stopped before it can leave the range.
    const long long limit = negative ? -(long long)(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}

#ifdef _WIN32

std::vector<std::string> programArguments(int, char **)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(utf::utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

#else

std::vector<std::string> programArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

#endif

SystemArguments::SystemArguments(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments))
{
    for (std::string &argument : m_arguments)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    m_argc = int(m_arguments.size());
}

std::vector<std::string> SystemArguments::left() const
{
    return std::vector<std::string>(m_argv.begin(), m_argv.begin() + m_argc);
}

} // namespace cmdline
