// What every vantorel-cli command shares: reading its arguments with the
// usual conventions, naming a file that failed on stderr, writing its table,
// and opening a save's score history.
#include "cli/commands.h"

#include "core/civnames.h"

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
    // The help options read as they always have. --help-all is taken, as it
    // always was, and does nothing; having nothing more to show, it is not
    // offered in the help.
    parser.addOptions({
        {{"h", "help"}, "Displays help on commandline options.", "", ""},
        {{"help-all"}, "", "", "", true},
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

int writeTable(const std::string &table, std::string_view name)
{
    std::fwrite(table.data(), 1, table.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        reportFailure("stdout", "cannot write " + std::string(name));
        return ExitBadInput;
    }
    return ExitOk;
}

std::optional<int> readCivOption(const cmdline::Parser &parser, std::optional<std::string> &civText)
{
    if (!parser.isSet("civ"))
        return std::nullopt;
    civText = parser.value("civ");
    if (const std::optional<std::string> error = civnames::civOptionError(*civText)) {
        print(stderr, "vantorel-cli: " + *error + '\n');
        return ExitUsage;
    }
    return std::nullopt;
}

std::optional<SaveHistory> openSaveHistory(const std::string &save)
{
    save::SaveImage image = save::openSaveImage(save);
    std::optional<history::ScoreSection> section =
        image.looksLikeSave() ? history::readScoreSection(image.bytes.data(), image.bytes.size()) : std::nullopt;
    if (!section) {
        // A reason of the file's own comes first: "no score history" would
        // hide that the file could not be read or decoded.
        reportFailure(save::failedFile(image, save), image.error.empty() ? "no score history found" : image.error);
        return std::nullopt;
    }
    return SaveHistory{std::move(image), std::move(*section)};
}

} // namespace cli
