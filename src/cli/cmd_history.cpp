// vantorel-cli history SAVE: the score table that opening SAVE in the window
// gives, with the running mean the chart draws, as CSV on stdout; the same for
// any other civilization with --civ, by number or by name, or every
// civilization's whole history, one row per civilization per turn, with --all.
#include "cli/commands.h"
#include "core/csv.h"

#include "core/chart.h"
#include "core/civnames.h"
#include "core/numbertext.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <cstdio>
#include <map>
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
    std::string rows = "entry,score,mean\n";
    chart::RunningMean mean;
    for (int i = 1; i <= chart::Entries; ++i) {
        const int32_t slot = table[size_t(i)];
        rows += std::to_string(i);
        rows += ',';
        rows += std::to_string(slot);
        rows += ',';
        rows += numbertext::shortest(mean.add(slot));
        rows += '\n';
    }
    return rows;
}

// The long format that spreadsheets and plotting libraries take: one line per
// civilization per entry, every entry of the section, the newest included.
// victory_points is empty in a game without them, so that every file has the
// same columns. name, last so that the columns before it keep their places,
// is the civilization's name from civs (nameCivs' list, which holds every
// civilization the section lists).
std::string allCsv(const history::ScoreSection &section, const std::vector<civnames::CivName> &civs)
{
    std::map<int32_t, std::string> names;
    for (const civnames::CivName &civ : civs)
        names[civ.civ] = csv::field(civ.name);
    std::string rows = "turn,year,civ,power,score,culture,victory_points,name\n";
    for (const history::Entry &entry : section.entries) {
        const std::string head = std::to_string(entry.turn) + ',' + std::to_string(entry.year) + ',';
        for (const history::CivRecord &civ : entry.civs) {
            rows += head;
            for (const int32_t value : {civ.id, civ.power, civ.score, civ.culture}) {
                rows += std::to_string(value);
                rows += ',';
            }
            if (civ.victoryPoints)
                rows += std::to_string(*civ.victoryPoints);
            rows += ',';
            rows += names[civ.id];
            rows += '\n';
        }
    }
    return rows;
}

// The command's options, in the order its help lists them.
const std::vector<cmdline::Option> HistoryOptions = {
    {{"civ"},
     "the table of civilization N instead of civilization 1, or of the civilization called NAME (its "
     "name, noun, adjective or leader, in any case, as vantorel-cli civs lists them); an error when the "
     "history never lists it or two civilizations share the name",
     "N|NAME", ""},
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
        "turn,year,civ,power,score,culture,victory_points,name, victory_points empty when the "
        "game keeps no victory points and name the civilization's name as vantorel-cli civs "
        "gives it (\"civ N\" when nothing names it).");
    parser.addOptions(HistoryOptions);
    parser.addArgument({"SAVE", "a Civilization III saved game (.SAV)", ""});
    if (auto exitCode = parseArguments(parser, arguments, 1, 1))
        return *exitCode;

    std::optional<std::string> civText;
    if (auto exitCode = readCivOption(parser, civText))
        return *exitCode;
    if (civText && parser.isSet("all")) {
        std::fprintf(stderr, "vantorel-cli: --civ and --all cannot be used together\n");
        return ExitUsage;
    }

    const std::string &save = parser.positionalArguments().front();
    const std::optional<SaveHistory> opened = openSaveHistory(save);
    if (!opened)
        return ExitBadInput;
    const save::SaveImage &image = opened->image;
    const history::ScoreSection &section = opened->section;
    // The window's choice; a civilization the game never had is more likely
    // a slip than a wish for 540 zeros.
    const civnames::CivChoice choice =
        civnames::civToChart(image.bytes.data(), image.bytes.size(), section, civText);
    if (choice.outcome != civnames::CivChoice::Outcome::Found) {
        std::string error = choice.error;
        int32_t number = 0;
        if (choice.outcome == civnames::CivChoice::Outcome::NotListed
            && civnames::readCivText(*civText, number) == civnames::CivText::Name)
            error += "; vantorel-cli civs SAVE lists the names";
        reportFailure(save, error);
        return ExitBadInput;
    }
    if (!image.complete) {
        // The window charts such a save too, so the table is printed; the
        // warning says that it may be cut short.
        reportFailure(save, "warning: " + image.error + "; the table comes from the part that could be decoded");
    } else if (!section.complete()) {
        // The window silently charts what could be read; a script should
        // hear that the history stops early.
        reportFailure(save, "warning: the score history claims " + std::to_string(section.claimedEntries)
                                + " entries, of which " + std::to_string(section.entries.size()) + " could be read");
    }

    std::string rows;
    if (parser.isSet("all")) {
        rows = allCsv(section, civnames::nameCivs(image.bytes.data(), image.bytes.size(), section));
    } else {
        // The window starts from an empty table.
        chart::ScoreTable table{};
        history::fillScoreTable(section, table, choice.civ);
        rows = historyCsv(table);
    }
    return writeTable(rows);
}

} // namespace cli
