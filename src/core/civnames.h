// Who each civilization of a save is: its name, its people's noun, its
// adjective, its leader and its colour, from the save's own rules, the
// installed game's rules or the game's standard civilizations; and the
// civilization a user names on a command line ("--civ 3", "--civ Japan").
#pragma once

#include "core/savefolders.h"
#include "core/scorehistory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace civnames {

// A game has at most 32 players, barbarians (slot 0) included.
inline constexpr int32_t PlayerSlots = 32;

// Where a civilization's names came from, in the order they are tried.
enum class Source {
    Save,      // the rules the save carries (a scenario, or a game with custom rules)
    Game,      // the installed game's conquests.biq
    Standard,  // the game's standard civilizations, built in
    None,      // nothing names it: "civ N"
};

// "save", "game", "standard", "none": the source as the command line prints it.
std::string_view sourceTag(Source source);

// One civilization of a set of rules (a record of the RACE section), its
// texts in UTF-8.
struct Race {
    std::string name;               // "Japan"
    std::string noun;               // "Japanese": its people
    std::string adjective;          // "Japanese"
    std::string leader;             // "Tokugawa"
    std::optional<int32_t> colour;  // the default colour, where the record's layout is known

    bool operator==(const Race &) const = default;
};

// The civilizations of a set of rules, by race number: index 0 is the barbarians.
using Races = std::vector<Race>;

// The rules inside a save image.
struct SaveRules {
    bool carried = false;  // the save carries a civilization section of its own
    Races races;           // its records, up to the first that cannot be read
};

// The save's own civilizations: a scenario or a game with custom rules
// carries a copy of its rules, RACE section included; a game on the standard
// rules carries none (carried false). A section whose records cannot all be
// read gives those before the first bad one. Reads nothing outside the image.
SaveRules readSaveRules(const uint8_t *image, size_t length);

// The civilizations of a rules file's plain image (a .biq, see
// save::openRulesImage): its first readable RACE section, or nothing.
std::optional<Races> readRulesImage(const uint8_t *image, size_t length);

// The race of each player slot, from the save's LEAD records: -1 for a slot
// that is empty or cannot be read.
std::array<int32_t, PlayerSlots> readPlayerRaces(const uint8_t *image, size_t length);

// Conquests' standard civilizations, by race number.
const Races &standardRaces();

// The installed game's rules: conquests.biq in the Conquests folder that
// holds one of these save folders (the first that can be read), or nothing.
std::optional<Races> gameRulesNear(const std::vector<savefolders::SaveFolder> &folders);

// The same for the save folders this computer has (savefolders::findSaveFolders()).
std::optional<Races> installedGameRules();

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

// Texts of a rules record as UTF-8: Windows-1252 up to the first NUL or the
// field's end. Control characters and the code page's five unused bytes
// become U+FFFD, so a name never breaks a line or a CSV row.
std::string fromWindows1252(const uint8_t *text, size_t size);

// Whether two UTF-8 texts are equal without regard to case, for every letter
// that Windows-1252 can spell (ASCII, Latin-1, Š, Œ, Ž, Ÿ).
bool sameIgnoringCase(std::string_view a, std::string_view b);

} // namespace civnames
