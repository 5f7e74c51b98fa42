// Reads vantorel's command line and has the window act on it.
//
// The options follow the usual conventions: --max N and --max=N, -h and -v
// alone or run together (-hv), and -- before saves whose names begin with a
// dash. Every wrong option is named, and a missing value is reported before
// unknown names.
#include "app_commandline.h"

#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "formchart/formchart.h"
#include "vcl/forms.h"

#include <vector>

namespace app {

namespace {

const char *const UsageLine = "Usage: vantorel [--max N] [SAVE...]";

const char *const HelpText =
    "Usage: vantorel [--max N] [SAVE...]\n"
    "Charts the score history of Civilization III saved games. Each SAVE is opened in turn\n"
    "as File > Open Civ III Save opens it, so compressed saves are drawn over each other.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Displays this help.\n"
    "  -v, --version  Displays version information.\n"
    "  --max <N>      the text to type into the MaxScore box first; with saves and\n"
    "                 without it, the box gets the smallest multiple of 1000 that\n"
    "                 holds every curve\n"
    "\n"
    "Arguments:\n"
    "  SAVE           saved games to open, in order\n";

// The scale that fits the score tables these saves load, each taken as
// LoadSave takes it. A save that gives none adds nothing.
int32_t fittingMaxScoreOf(const vcl::TStrings &saves)
{
    std::vector<chart::ScoreTable> tables;
    for (const vcl::String &save : saves) {
        const save::SaveImage image = save::openSaveImage(save);
        if (!image.looksLikeSave())
            continue;
        if (const auto table = history::scoreTableOf(image.bytes.data(), image.bytes.size()))
            tables.push_back(*table);
    }
    return chart::fittingMaxScore(tables);
}

} // namespace

CommandLine parseCommandLine(const vcl::TStrings &arguments, std::ostream &out, std::ostream &err)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    vcl::String error;              // the last error of a known option
    vcl::TStrings unknown;          // every unknown option's name
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const vcl::String &argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.saves.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument.starts_with("--")) {
            const size_t equals = argument.find('=');
            const vcl::String name = argument.substr(2, equals == vcl::String::npos ? vcl::String::npos : equals - 2);
            const bool hasValue = equals != vcl::String::npos;
            if (name == "max") {
                if (hasValue)
                    line.maxText = argument.substr(equals + 1);
                else if (i + 1 < arguments.size())
                    line.maxText = arguments[++i];
                else
                    error = "Missing value after '--max'.";
            } else if (name == "help" || name == "version") {
                if (hasValue)
                    error = "Unexpected value after '--" + name + "'.";
                else
                    (name == "help" ? help : version) = true;
            } else {
                unknown.push_back(name);
            }
        } else {
            // One dash: single-letter options, run together.
            for (size_t c = 1; c < argument.size(); ++c) {
                if (argument[c] == 'h')
                    help = true;
                else if (argument[c] == 'v')
                    version = true;
                else
                    unknown.push_back(argument.substr(c, 1));
            }
        }
    }

    if (!error.empty() || !unknown.empty()) {
        if (error.empty() && unknown.size() == 1) {
            error = "Unknown option '" + unknown.front() + "'.";
        } else if (error.empty()) {
            error = "Unknown options: ";
            for (size_t u = 0; u < unknown.size(); ++u)
                error += (u ? ", " : "") + unknown[u];
            error += '.';
        }
        err << "vantorel: " << error << '\n' << UsageLine << '\n' << std::flush;
        line.exitCode = ExitUsage;
        return line;
    }
    if (help) {
        out << HelpText << std::flush;
        line.exitCode = ExitOk;
        return line;
    }
    if (version) {
        out << "vantorel " << VANTOREL_VERSION << '\n' << std::flush;
        line.exitCode = ExitOk;
        return line;
    }
    return line;
}

void applyCommandLine(TFormMain &form, const CommandLine &line)
{
    std::optional<vcl::String> maxText = line.maxText;
    if (!maxText && line.saves.empty())
        return;
    // The scale is set before the saves are opened, as a user would type it.
    if (!maxText)
        maxText = vcl::IntToStr(fittingMaxScoreOf(line.saves));
    // The window's first paint comes first, as it does before a user acts.
    vcl::Application->ProcessMessages();
    form.SetMaxScoreText(*maxText);
    vcl::Application->ProcessMessages();
    form.OpenSaveFiles(line.saves);
}

} // namespace app
