// The Histograph's data: every civilization the score history of a save
// lists, with its name, its colour, whether a human plays it and whether the
// human player has met it, and its history turn by turn; and the lines a
// choice of measure, share and hidden civilizations shows of them.
// Built once from the save; what the user changes afterwards is a Choice.
#pragma once

#include "core/civnames.h"
#include "core/leaders.h"
#include "core/scorehistory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace histseries {

enum class Measure {
    Score,      // the score column of `history --all`
    GameScore,  // the running mean of the score, as the main chart draws it
    Power,
    Culture,
    VictoryPoints,  // only in a game that keeps them
};
inline constexpr std::array<Measure, 5> Measures = {Measure::Score, Measure::GameScore, Measure::Power,
                                                    Measure::Culture, Measure::VictoryPoints};

// "Score", "Game score", "Power", "Culture", "Victory points".
std::string_view measureName(Measure measure);
// "score", "game-score", "power", "culture", "vp": the command line's words.
std::string_view measureKey(Measure measure);
std::optional<Measure> measureFromKey(std::string_view key);
// Whether its values are whole numbers (every measure but the game score).
bool wholeNumbers(Measure measure);

// One turn of one civilization.
struct Row {
    int32_t turn;
    int32_t power;
    int32_t score;
    int32_t culture;
    std::optional<int32_t> victoryPoints;
    double gameScore;  // chart::RunningMean of the civilization's scores in its rows up to this one

    bool operator==(const Row &) const = default;
};

double valueOf(const Row &row, Measure measure);  // victory points as 0 where there are none

struct Civ {
    int32_t civ = 0;                    // its number in the history: the player's slot
    std::string name;                   // as `vantorel-cli civs` gives it
    int paletteEntry = 0;               // its colour: palette::Colours[paletteEntry]
    uint32_t colour = 0;                // that colour, 0x00BBGGRR
    std::optional<int32_t> gameColour;  // the colour the save gives it, when it gives one
    bool human = false;
    bool met = false;       // a human player, or met by one
    std::vector<Row> rows;  // the entries that list it, in turn order

    bool operator==(const Civ &) const = default;
};

struct Model {
    std::vector<Civ> civs;       // in the order of their numbers
    std::vector<int32_t> years;  // the year of turn t is years[t], for every entry read
    bool victoryPoints = false;  // the save keeps victory points
    bool contactsKnown = false;  // whether `met` comes from the save (else only humans are met)

    bool empty() const { return civs.empty(); }
    // The year of a turn of the history; nothing past it.
    std::optional<int32_t> yearOf(int32_t turn) const;
    const Civ *find(int32_t civ) const;

    bool operator==(const Model &) const = default;
};

// The text an empty history gives, in the plot and as a command's reason.
inline constexpr std::string_view NoHistoryText = "This save has no history yet.";

// What a save's image gives.
struct Read {
    Model model;
    std::string error;  // empty when the model can be shown; else why not, for "SAVE: ..."
};

// Builds the model from what was read of a save. The human players are those
// the save's header marks (barbarians never), or civilization 1 when it marks
// none; a civilization is met when it is human or a human player's contacts
// hold it. When no human's contacts can be read (contactsKnown false), only
// the humans count as met: a choice of only the met civilizations then shows
// less than the game would, never more.
Model buildModel(const history::ScoreSection &section, const std::vector<civnames::CivName> &names,
                 const leaders::Leaders &leaders);

// Reads everything from a save's image. The error is "no score history found"
// for an image without the section, NoHistoryText when no entry of it lists a
// civilization.
Read readModel(const uint8_t *image, size_t length,
               const civnames::RulesLoader &gameRules = civnames::installedGameRules);

// Empty when the model keeps measure; else the reason, naming it ("the save
// keeps no victory points").
std::string measureError(const Model &model, Measure measure);

// What the user has chosen to see.
struct Choice {
    Measure measure = Measure::Score;
    bool share = false;        // each value as a percent of the shown civilizations' total at its turn
    bool onlyMet = false;      // only human players and civilizations they have met
    std::set<int32_t> hidden;  // civilizations hidden from the lines (still in the legend)

    bool operator==(const Choice &) const = default;
};

// Whether the legend lists civ under choice (every civilization, or only the
// met ones), and whether its line is shown.
bool listed(const Civ &civ, const Choice &choice);
bool shown(const Civ &civ, const Choice &choice);

// One shown civilization's line: its turns and values.
struct Line {
    size_t civ;                  // index into Model::civs
    std::vector<int32_t> turns;  // ascending
    std::vector<double> values;  // one per turn

    bool operator==(const Line &) const = default;
};

// The lines choice shows, in the order of the civilizations. With share, a
// value is 100 * value / total, the total being the sum of the shown lines'
// values at that turn. A turn whose total is 0 (turn 0, where everyone has 0)
// gives each line there an equal share, 100 / the lines there: nothing tells
// them apart, and the lines start level instead of leaping up from 0.
std::vector<Line> linesOf(const Model &model, const Choice &choice);

// A value as the CSV and the SVG write it: a whole number in full; any other
// as the shortest decimal that reads back to the same double, without an
// exponent, so that both files agree and a reader loses nothing.
std::string valueText(double value);

}  // namespace histseries
