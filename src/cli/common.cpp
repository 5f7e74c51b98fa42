// What every vantorel-cli command shares: reading its arguments with the
// usual conventions and naming a file that failed on stderr.
#include "cli/commands.h"

#include <cstdio>

namespace cli {

namespace {

void print(std::FILE *stream, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

std::optional<int> parseArguments(cmdline::Parser &parser, const std::vector<std::string> &arguments,
                                  int minPositional, int maxPositional)
{
    // The help options read as they always have. --help-all is taken and,
    // as ever, does nothing more.
    parser.addOptions({
        {{"h", "help"}, "Displays help on commandline options.", "", ""},
        {{"help-all"}, "Displays help including Qt specific options.", "", ""},
    });
    const std::string program = "vantorel-cli " + (arguments.empty() ? std::string() : arguments.front());
    std::string error;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
    } else if (parser.isSet("help")) {
        print(stdout, parser.helpText(program));
        return ExitOk;
    } else {
        const size_t count = parser.positionalArguments().size();
        if (count < size_t(minPositional))
            error = "missing arguments";
        else if (maxPositional >= 0 && count > size_t(maxPositional))
            error = "too many arguments";
    }
    if (error.empty())
        return std::nullopt;
    print(stderr, "vantorel-cli: " + error + '\n' + parser.usageLine(program) + '\n');
    return ExitUsage;
}

void reportFailure(std::string_view file, std::string_view reason)
{
    std::string line = "vantorel-cli: ";
    line += file;
    line += ": ";
    line += reason;
    line += '\n';
    print(stderr, line);
}

int writeTable(const std::string &csv)
{
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        reportFailure("stdout", "cannot write the table");
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
