// Reads vantorel's command line and has the window act on it.
#include "app_commandline.h"

#include "core/chart.h"
#include "core/cmdline.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "formchart/formchart.h"
#include "vcl/forms.h"

#include <vector>

namespace app {

namespace {

const char *const UsageLine = "Usage: vantorel [--max N] [SAVE...]";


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
    cmdline::Parser parser;
    parser.setDescription(
        "Charts the score history of Civilization III saved games. Each SAVE is opened in turn\n"
        "as File > Open Civ III Save opens it, so compressed saves are drawn over each other.");
    // No --help-all: the system's own options (Qt's -platform, -style) are
    // taken out before this parser sees the line, and only the system lists them.
    parser.addOptions({
        {{"h", "help"}, "Displays this help.", "", ""},
        {{"v", "version"}, "Displays version information.", "", ""},
        {{"max"},
         "the text to type into the MaxScore box first; with saves and without it, the box gets the "
         "smallest multiple of 1000 that holds every curve",
         "N", ""},
    });
    parser.addArgument({"SAVE", "saved games to open, in order", "[SAVE...]"});

    CommandLine line;
    if (!parser.parse(arguments)) {
        err << "vantorel: " << parser.errorText() << '\n' << UsageLine << '\n' << std::flush;
        line.exitCode = ExitUsage;
        return line;
    }
    if (parser.isSet("help")) {
        // The usage line says what the options are, in a line.
        const vcl::String help = parser.helpText("vantorel");
        out << UsageLine << help.substr(help.find('\n')) << std::flush;
        line.exitCode = ExitOk;
        return line;
    }
    if (parser.isSet("version")) {
        out << "vantorel " << VANTOREL_VERSION << '\n' << std::flush;
        line.exitCode = ExitOk;
        return line;
    }
    if (parser.isSet("max"))
        line.maxText = parser.value("max");
    line.saves = parser.positionalArguments();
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
