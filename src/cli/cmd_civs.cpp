// vantorel-cli civs SAVE: who each civilization of a save's score history is,
// as CSV: its number, its name, its people's noun, its adjective, its leader,
// its colour and where those came from (core/civnames.h).
#include "cli/commands.h"
#include "core/csv.h"

#include "core/civnames.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

// Builds the table as text: the header, then one row per civilization in the order given, with the
// name, noun, adjective and leader passed through csv::field and the rows joined with commas by
// csv::row.
std::string civsCsv(const std::vector<civnames::CivName> &civs)
{
    std::string table = "civ,name,noun,adjective,leader,colour,source\n";
    for (const civnames::CivName &civ : civs) {
        // The number and the source tag go in as they are; a civilization without a colour gets an
        // empty colour column.
        table += csv::row({std::to_string(civ.civ), csv::field(civ.name), csv::field(civ.noun), csv::field(civ.adjective),
                         csv::field(civ.leader), civ.colour ? std::to_string(*civ.colour) : std::string(),
                         civnames::sourceTag(civ.source)},
                        ',');
    }
    return table;
}

} // namespace

int runCivs(const std::vector<std::string> &arguments)
{
    cmdline::Parser parser;
    parser.setDescription(
        "Prints who each civilization of SAVE's score history is, as CSV, one line per "
        "civilization in the order of their numbers: civ,name,noun,adjective,leader,colour,source. "
        "source says where the names come from: save (the rules a scenario or a game with custom "
        "rules carries), game (the installed game's conquests.biq, for a game on the standard "
        "rules), standard (Conquests' standard civilizations) or none, when nothing names it: its "
        "name is then \"civ N\" and the other columns are empty. colour is the civilization's "
        "default colour in those rules.");
    parser.addArgument({"SAVE", "a Civilization III saved game (.SAV)", ""});
    // Exactly one SAVE is taken (at least one, at most one); any exit code parseArguments returns
    // ends the command with it.
    if (auto exitCode = parseArguments(parser, arguments, 1, 1))
        return *exitCode;

    const std::string &save = parser.positionalArguments().front();
    const std::optional<SaveHistory> opened = openSaveHistory(save);
    // A save whose history cannot be opened ends the command with ExitBadInput and prints no
    // table.
    if (!opened)
        return ExitBadInput;
    const save::SaveImage &image = opened->image;
    // An incomplete image is still named: a warning is reported and the table is built from the
    // decoded bytes.
    if (!image.complete)
        reportFailure(save, "warning: " + image.error + "; the names come from the part that could be decoded");

    // The command's exit code is whatever writeTable returns for the finished text.
    return writeTable(civsCsv(civnames::nameCivs(image.bytes.data(), image.bytes.size(), opened->section)));
}

} // namespace cli
