// vantorel-cli civs SAVE: who each civilization of a save's score history is,
// as CSV: its number, its name, its people's noun, its adjective, its leader,
// its colour and where those came from (core/civnames.h).
#include "cli/commands.h"
#include "cli/csv.h"

#include "core/civnames.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

std::string civsCsv(const std::vector<civnames::CivName> &civs)
{
    std::string csv = "civ,name,noun,adjective,leader,colour,source\n";
    for (const civnames::CivName &civ : civs) {
        csv += std::to_string(civ.civ);
        for (const std::string *text : {&civ.name, &civ.noun, &civ.adjective, &civ.leader}) {
            csv += ',';
            csv += csvField(*text);
        }
        csv += ',';
        if (civ.colour)
            csv += std::to_string(*civ.colour);
        csv += ',';
        csv += civnames::sourceTag(civ.source);
        csv += '\n';
    }
    return csv;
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
    if (auto exitCode = parseArguments(parser, arguments, 1, 1))
        return *exitCode;

    const std::string &save = parser.positionalArguments().front();
    const save::SaveImage image = save::openSaveImage(save);
    const std::optional<history::ScoreSection> section = image.looksLikeSave()
        ? history::readScoreSection(image.bytes.data(), image.bytes.size())
        : std::nullopt;
    if (!section) {
        reportFailure(save::failedFile(image, save), image.error.empty() ? "no score history found" : image.error);
        return ExitBadInput;
    }
    if (!image.complete) {
        reportFailure(save, "warning: " + image.error + "; the names come from the part that could be decoded");
    }

    const std::string csv = civsCsv(civnames::nameCivs(image.bytes.data(), image.bytes.size(), *section));
    return writeTable(csv);
}

} // namespace cli
