// Reads vantorel's command line and has the window act on it.
#include "app_commandline.h"

#include "core/chart.h"
#include "core/civnames.h"
#include "core/cmdline.h"
#include "core/follow.h"
#include "core/histseries.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "formchart/formchart.h"
#include "vcl/forms.h"

#include <cstdio>
#include <vector>

namespace app {

namespace {

const char *const UsageLine =
    "Usage: vantorel [--max N] [--civ N|NAME] [--histograph SAVE [--met]] [SAVE...]\n"
    "       vantorel [--max N] --follow [FOLDER]";

// The scale that fits the score tables these saves load, each taken as
// LoadSave takes it. A save that gives none adds nothing.
int32_t fittingMaxScoreOf(const vcl::TStrings &saves, const std::optional<vcl::String> &civ)
{
    std::vector<chart::ScoreTable> tables;
    for (const vcl::String &save : saves) {
        const save::SaveImage image = save::openSaveImage(save);
        if (const auto table = civnames::chartedTableOf(image.bytes.data(), image.bytes.size(), civ))
            tables.push_back(*table);
    }
    return chart::fittingMaxScore(tables);
}

// Ends the program with the reason and the usage line.
CommandLine wrongUsage(std::string &err, const vcl::String &reason)
{
    err += "vantorel: " + reason + '\n' + UsageLine + '\n';
    CommandLine line;
    line.exitCode = ExitUsage;
    return line;
}

} // namespace

CommandLine parseCommandLine(const vcl::TStrings &arguments, std::string &out, std::string &err)
{
    cmdline::Parser parser;
    parser.setDescription(
        "Charts the score history of Civilization III saved games. Each SAVE is opened in turn\n"
        "as File > Open Civ III Save opens it, and every one stays drawn over those before it.\n"
        "With --follow, charts the newest save of FOLDER, or of every save folder of the game,\n"
        "whenever the game writes one. With --histograph, also shows every civilization of SAVE\n"
        "in the Histograph, as View > Histograph does.");
    // No --help-all: the system's own options (Qt's -platform, -style) are
    // taken out before this parser sees the line, and only the system lists them.
    parser.addOptions({
        {{"h", "help"}, "Displays this help.", "", ""},
        {{"v", "version"}, "Displays version information.", "", ""},
        {{"max"},
         "the text to type into the MaxScore box first; with saves and without it, the box gets the "
         "smallest multiple of 1000 that holds every curve",
         "N", ""},
        {{"civ"},
         "chart civilization N, or the one called NAME (its name, noun, adjective or leader, in any "
         "case, as vantorel-cli civs lists them), instead of civilization 1",
         "N|NAME", ""},
        {{"follow"},
         "follow the game in progress: chart the newest save, alone, whenever a newer one appears "
         "or it is written again, once it reads whole; the caption names it",
         "", ""},
        {{"histograph"},
         "open SAVE as the saves are opened, and show its Histograph: every civilization's history, by "
         "name",
         "SAVE", ""},
        {{"met"},
         "with --histograph, show only the human players and the civilizations they have met, as "
         "competitions ask",
         "", ""},
    });
    parser.addArgument({"SAVE", "saved games to open, in order", "[SAVE...]"});
    parser.addArgument({"FOLDER", "with --follow, the folder to follow instead of the game's save folders", ""});

    CommandLine line;
    if (!parser.parse(arguments))
        return wrongUsage(err, parser.errorText());
    if (parser.isSet("help")) {
        // The usage lines say what the options are, in two lines.
        const vcl::String help = parser.helpText("vantorel");
        out += UsageLine + help.substr(help.find('\n'));
        line.exitCode = ExitOk;
        return line;
    }
    if (parser.isSet("version")) {
        out += "vantorel " VANTOREL_VERSION "\n";
        line.exitCode = ExitOk;
        return line;
    }
    if (parser.isSet("max"))
        line.maxText = parser.value("max");
    if (parser.isSet("civ")) {
        line.civText = parser.value("civ");
        if (const std::optional<vcl::String> error = civnames::civOptionError(*line.civText))
            return wrongUsage(err, *error);
    }
    line.follow = parser.isSet("follow");
    if (parser.isSet("met") && !parser.isSet("histograph"))
        return wrongUsage(err, "--met shows in the Histograph alone: add --histograph SAVE");
    line.onlyMet = parser.isSet("met");
    if (parser.isSet("histograph")) {
        if (line.follow)
            return wrongUsage(err, "--histograph and --follow cannot be used together");
        line.histograph = parser.value("histograph");
    }
    if (!line.follow) {
        line.saves = parser.positionalArguments();
        // The Histograph's save is charted too, last, so that View >
        // Histograph shows it again.
        if (line.histograph)
            line.saves.push_back(*line.histograph);
        return line;
    }
    // Following charts civilization 1 of whatever save the game writes
    // next, one folder or the game's own.
    if (line.civText)
        return wrongUsage(err, "--civ and --follow cannot be used together");
    const vcl::TStrings &rest = parser.positionalArguments();
    if (rest.size() > 1)
        return wrongUsage(err, "--follow takes one folder at most");
    if (!rest.empty()) {
        if (!vcl::DirectoryExists(rest.front()))
            return wrongUsage(err, rest.front() + ": no such folder");
        line.followFolder = rest.front();
    }
    return line;
}

void applyCommandLine(TFormMain &form, const CommandLine &line)
{
    form.ChartedCiv = line.civText;
    std::optional<vcl::String> maxText = line.maxText;
    if (!maxText && !line.follow && !line.saves.empty())
        maxText = vcl::IntToStr(fittingMaxScoreOf(line.saves, line.civText));
    // The scale is set before the saves are opened, as a user would type it.
    // The window's first paint comes first, as it does before a user acts.
    if (maxText) {
        vcl::Application->ProcessMessages();
        form.SetMaxScoreText(*maxText);
        vcl::Application->ProcessMessages();
    }
    if (line.follow) {
        const std::optional<files::Path> folder =
            line.followFolder ? std::optional(vcl::StringToPath(*line.followFolder)) : std::nullopt;
        // The box reads the text as it reads what is typed.
        const std::optional<int32_t> fixedMax =
            line.maxText ? std::optional(chart::readMaxScore(*line.maxText)) : std::nullopt;
        form.Follow(follow::foldersToFollow(folder), fixedMax);
        return;
    }
    if (line.saves.empty())
        return;
    form.ReportUnusableSaves(line.saves);
    form.OpenSaveFiles(line.saves);
    if (!line.histograph)
        return;
    // In front of the main window, which shows first. A save that cannot
    // be read was named above; one without a turn of history says so in the
    // Histograph.
    form.Show();
    const vcl::String failure = form.OpenHistograph(*line.histograph, line.onlyMet);
    if (!failure.empty() && failure != histseries::NoHistoryText
        && save::saveFailureText(save::lookAtSave(*line.histograph)).empty())
        std::fprintf(stderr, "vantorel: %s: %s\n", line.histograph->c_str(), failure.c_str());
}

} // namespace app
