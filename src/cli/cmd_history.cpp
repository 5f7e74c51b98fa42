// vantorel-cli history SAVE: the score table that opening SAVE in the window
// gives, with the running mean the chart draws, as CSV on stdout; the same for
// any other civilization with --civ, or every civilization's whole history,
// one row per civilization per turn, with --all.
#include "cli/commands.h"

#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

// One line per entry: its number, its slot and the running mean of entries 1
// to it. The mean is written as the shortest decimal that reads back to the
// same double, so a script sees exactly the number the chart plots.
std::string historyCsv(const chart::ScoreTable &table)
{
    std::string csv = "entry,score,mean\n";
    chart::RunningMean mean;
    char number[64];
    for (int i = 1; i <= chart::Entries; ++i) {
        const int32_t slot = table[size_t(i)];
        csv += std::to_string(i);
        csv += ',';
        csv += std::to_string(slot);
        csv += ',';
        const auto written = std::to_chars(number, number + sizeof number, mean.add(slot));
        csv.append(number, written.ptr);
        csv += '\n';
    }
    return csv;
}

// The long format that spreadsheets and plotting libraries take: one line per
// civilization per entry, every entry of the section, the newest included.
// victory_points is empty in a game without them, so that every file has the
// same columns.
std::string allCsv(const history::ScoreSection &section)
{
    std::string csv = "turn,year,civ,power,score,culture,victory_points\n";
    for (const history::Entry &entry : section.entries) {
        const std::string head = std::to_string(entry.turn) + ',' + std::to_string(entry.year) + ',';
        for (const history::CivRecord &civ : entry.civs) {
            csv += head;
            for (const int32_t value : {civ.id, civ.power, civ.score, civ.culture}) {
                csv += std::to_string(value);
                csv += ',';
            }
            if (civ.victoryPoints)
                csv += std::to_string(*civ.victoryPoints);
            csv += '\n';
        }
    }
    return csv;
}

bool listsCiv(const history::ScoreSection &section, int32_t civ)
{
    return std::any_of(section.entries.begin(), section.entries.end(), [civ](const history::Entry &e) {
        return std::any_of(e.civs.begin(), e.civs.end(),
                           [civ](const history::CivRecord &c) { return c.id == civ; });
    });
}

// The command's options, in the order its help lists them.
const std::vector<cmdline::Option> HistoryOptions = {
    {{"civ"},
     "the table of civilization N instead of civilization 1; an error when the history never lists N",
     "N", ""},
    {{"all"},
     "every civilization's power, score, culture and victory points, turn by turn, one line each",
     "", ""},
};

} // namespace

int runHistory(const std::vector<std::string> &arguments)
{
    cmdline::Parser parser;
    parser.setDescription(
        "Prints the score table that opening SAVE in Vantorel gives, as CSV: one line per entry "
        "1 to 540 with the entry's score and the running mean of the entries up to it. The "
        "scores are civilization 1's, the player of a single-player game, turn by turn, unless "
        "--civ names another; the table ends at the first turn that does not list the "
        "civilization. With --all, prints every civilization's history instead, every turn of "
        "the section: one line per civilization per turn, "
        "turn,year,civ,power,score,culture,victory_points, the last column empty when the game "
        "keeps no victory points.");
    parser.addOptions(HistoryOptions);
    parser.addArgument({"SAVE", "a Civilization III saved game (.SAV)", ""});
    if (auto exitCode = parseArguments(parser, arguments, 1, 1))
        return *exitCode;

    std::optional<int32_t> civ;
    if (parser.isSet("civ")) {
        const std::optional<int> value = cmdline::toInt(parser.value("civ"));
        if (!value) {
            std::fprintf(stderr, "vantorel-cli: --civ takes a civilization's number, not '%s'\n",
                         parser.value("civ").c_str());
            return ExitUsage;
        }
        civ = int32_t(*value);
    }
    if (civ && parser.isSet("all")) {
        std::fprintf(stderr, "vantorel-cli: --civ and --all cannot be used together\n");
        return ExitUsage;
    }

    const std::string &save = parser.positionalArguments().front();
    const save::SaveImage image = save::openSaveImage(save);

    // Like the window, only an image that begins with "C" is searched.
    const std::optional<history::ScoreSection> section = image.looksLikeSave()
        ? history::readScoreSection(image.bytes.data(), image.bytes.size())
        : std::nullopt;
    if (!section) {
        // A reason of the file's own comes first: "no score history" would
        // hide that the file could not be read or decoded.
        reportFailure(save, image.error.empty() ? "no score history found" : image.error);
        return ExitBadInput;
    }
    // Asked by number, a civilization the game never had is more likely a
    // slip than a wish for 540 zeros.
    if (civ && !listsCiv(*section, *civ)) {
        reportFailure(save, "civilization " + std::to_string(*civ) + " does not appear in the score history");
        return ExitBadInput;
    }
    if (!image.complete) {
        // The window charts such a save too, so the table is printed; the
        // warning says that it may be cut short.
        reportFailure(save, "warning: " + image.error + "; the table comes from the part that could be decoded");
    } else if (!section->complete()) {
        // The window silently charts what could be read; a script should
        // hear that the history stops early.
        reportFailure(save, "warning: the score history claims " + std::to_string(section->claimedEntries)
                                + " entries, of which " + std::to_string(section->entries.size())
                                + " could be read");
    }

    std::string csv;
    if (parser.isSet("all")) {
        csv = allCsv(*section);
    } else {
        // The window starts from an empty table.
        chart::ScoreTable table{};
        history::fillScoreTable(*section, table, civ.value_or(history::PlayerCiv));
        csv = historyCsv(table);
    }
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        reportFailure("stdout", "cannot write the table");
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
