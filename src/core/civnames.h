// Who each civilization of a save is: its name, its people's noun, its
// adjective, its leader and its colour, from the save's own rules, the
// installed game's rules or the game's standard civilizations; and the
// civilization a user names on a command line ("--civ 3", "--civ Japan").
//
// The sources themselves are civrules.h (the save's rules and its players,
// and the standard civilizations) and gamerules.h (the installed game's
// rules). civnames.cpp names the civilizations, civnames_choice.cpp picks the
// one a user asks for.
#pragma once

#include "core/civrules.h"
#include "core/gamerules.h"
#include "core/scorehistory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace civnames {

// Where a civilization's names came from, in the order they are tried.
enum class Source {
    Save,      // the rules the save carries (a scenario, or a game with custom rules)
    Game,      // the installed game's conquests.biq
    Standard,  // the game's standard civilizations, built in
    None,      // nothing names it: "civ N"
};

// "save", "game", "standard", "none": the source as the command line prints it.
std::string_view sourceTag(Source source);

// Gives the installed game's rules; called at most once, and only for a save
// that carries no rules of its own. Tests hand in their own.
using RulesLoader = std::function<std::optional<Races>()>;

// A civilization of the score history and who it is.
struct CivName {
    int32_t civ = 0;    // as the score history numbers it: the player's slot
    int32_t race = -1;  // its race number in the rules, -1 when unknown
    std::string name;   // "civ N" when nothing names it
    std::string noun;   // empty when nothing names it
    std::string adjective;
    std::string leader;
    std::optional<int32_t> colour;
    Source source = Source::None;

    bool operator==(const CivName &) const = default;
};

// "civ N": the name of civilization N when nothing names it.
std::string civLabel(int32_t civ);

// Every civilization the score history lists, in the order of their
// numbers, each named from the save's own rules when it carries rules, else
// from the installed game's rules, else from the standard civilizations;
// "civ N" when none of them names it. A save that carries its own rules is
// named by them alone: the standard civilizations would name a scenario's
// players wrongly, so a race its rules do not give stays "civ N".
std::vector<CivName> nameCivs(const uint8_t *image, size_t length, const history::ScoreSection &section,
                              const RulesLoader &gameRules = installedGameRules);

// The civilization a user asks for, by number or by name.
struct CivChoice {
    enum class Outcome {
        Found,      // civ is the one asked for
        BadNumber,  // a number out of range: the user's slip, not the save's
        NotListed,  // no civilization of the history has that number or name
        Shared,     // the name belongs to more than one civilization
    };
    Outcome outcome = Outcome::NotListed;
    int32_t civ = 0;    // when Found
    std::string error;  // otherwise, a text that completes "SAVE: ..."
};

// What a --civ text asks for: a whole number, optionally signed, is a
// civilization's number (number is set when it fits in 32 bits); anything
// else is a name. So a command can refuse a number no civilization can have
// before it opens the save.
enum class CivText { Number, BadNumber, Name };
CivText readCivText(std::string_view text, int32_t &number);

// What a command line says of a --civ text that no civilization can have
// (readCivText gives BadNumber): "--civ takes a civilization's number or
// name; no civilization has the number 99999999999". Nothing for any other.
std::optional<std::string> civOptionError(std::string_view text);

// Picks the civilization that text (see readCivText) names among civs
// (nameCivs' list). A name is matched without regard to case against each
// civilization's name, noun, adjective and leader ("japan", "Japanese",
// "Tokugawa"; "civ 3" for one that nothing names). A name that matches two
// civilizations or more is an error that lists them.
CivChoice chooseCiv(const std::vector<CivName> &civs, std::string_view text);

// The civilization whose scores a chart of this save shows: civilization 1
// (the player of a single-player game) without a text, else the one the text
// names (chooseCiv). The installed game's rules are looked for only when the
// text is a name.
CivChoice civToChart(const uint8_t *image, size_t length, const history::ScoreSection &section,
                     const std::optional<std::string> &text);

// The table that opening the save in the window gives, for the
// civilization civToChart picks: nothing when the image is no save (it does
// not begin with "C"), has no score history or lacks that civilization.
// What the command line fits its scale to.
std::optional<chart::ScoreTable> chartedTableOf(const uint8_t *image, size_t length,
                                                const std::optional<std::string> &civText);

} // namespace civnames
