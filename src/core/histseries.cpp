// The Histograph's series, from a save's score history, its civilizations'
// names and its leaders' records.
//
// The game score is the main chart's arithmetic applied to one civilization's
// own rows: chart::RunningMean over its scores from its first row on. For a
// civilization that every entry lists from turn 0, as the history command's
// table does for it, the game score at turn t is that table's mean at entry
// t + 1, bit for bit.
#include "core/histseries.h"

#include "core/chart.h"
#include "core/numbertext.h"
#include "core/palette.h"

#include <algorithm>
#include <cmath>

namespace histseries {

namespace {

struct MeasureText {
    Measure measure;
    std::string_view name;
    std::string_view key;
};
constexpr std::array<MeasureText, 5> MeasureTexts = {{
    {Measure::Score, "Score", "score"},
    {Measure::GameScore, "Game score", "game-score"},
    {Measure::Power, "Power", "power"},
    {Measure::Culture, "Culture", "culture"},
    {Measure::VictoryPoints, "Victory points", "vp"},
}};

const MeasureText &textOf(Measure measure)
{
    for (const MeasureText &text : MeasureTexts)
        if (text.measure == measure)
            return text;
    return MeasureTexts[0];
}

bool inSlots(int32_t civ)
{
    return civ >= 0 && civ < leaders::Slots;
}

bool hasBit(std::optional<uint32_t> bits, int32_t civ)
{
    return bits && inSlots(civ) && (*bits >> civ & 1) != 0;
}

}  // namespace

std::string_view measureName(Measure measure)
{
    return textOf(measure).name;
}

std::string_view measureKey(Measure measure)
{
    return textOf(measure).key;
}

std::optional<Measure> measureFromKey(std::string_view key)
{
    for (const MeasureText &text : MeasureTexts)
        if (text.key == key)
            return text.measure;
    return std::nullopt;
}

bool wholeNumbers(Measure measure)
{
    return measure != Measure::GameScore;
}

double valueOf(const Row &row, Measure measure)
{
    switch (measure) {
    case Measure::Score: return row.score;
    case Measure::GameScore: return row.gameScore;
    case Measure::Power: return row.power;
    case Measure::Culture: return row.culture;
    case Measure::VictoryPoints: return row.victoryPoints.value_or(0);
    }
    return 0;
}

std::optional<int32_t> Model::yearOf(int32_t turn) const
{
    if (turn < 0 || size_t(turn) >= years.size())
        return std::nullopt;
    return years[size_t(turn)];
}

const Civ *Model::find(int32_t civ) const
{
    const auto it = std::lower_bound(civs.begin(), civs.end(), civ,
                                     [](const Civ &c, int32_t number) { return c.civ < number; });
    return it != civs.end() && it->civ == civ ? &*it : nullptr;
}

Model buildModel(const history::ScoreSection &section, const std::vector<civnames::CivName> &names,
                 const leaders::Leaders &leaders)
{
    Model model;
    model.victoryPoints = section.arraysPerCiv == 5;
    model.years.reserve(section.entries.size());
    for (const history::Entry &entry : section.entries)
        model.years.push_back(entry.year);

    // The humans: as the header marks them, else the single player's slot.
    uint32_t humans = leaders.humans.value_or(0) & ~uint32_t(1);
    if (humans == 0)
        humans = uint32_t(1) << history::PlayerCiv;
    std::optional<uint32_t> met;
    for (int32_t slot = 1; slot < leaders::Slots; ++slot) {
        const std::optional<uint32_t> &contacts = leaders.inSlot[size_t(slot)].contacts;
        if ((humans >> slot & 1) && contacts)
            met = met.value_or(0) | *contacts;
    }
    model.contactsKnown = met.has_value();

    model.civs.reserve(names.size());
    for (const civnames::CivName &name : names) {
        Civ civ;
        civ.civ = name.civ;
        civ.name = name.name;
        civ.human = hasBit(humans, name.civ);
        civ.met = civ.human || hasBit(met, name.civ);
        civ.gameColour = inSlots(name.civ) ? leaders.inSlot[size_t(name.civ)].colour : std::nullopt;
        if (!civ.gameColour)
            civ.gameColour = name.colour;
        model.civs.push_back(std::move(civ));
    }
    std::sort(model.civs.begin(), model.civs.end(), [](const Civ &a, const Civ &b) { return a.civ < b.civ; });

    // Each civilization's rows, and its running mean as the chart takes it.
    std::vector<chart::RunningMean> means(model.civs.size());
    for (const history::Entry &entry : section.entries) {
        for (const history::CivRecord &record : entry.civs) {
            const auto it = std::lower_bound(model.civs.begin(), model.civs.end(), record.id,
                                             [](const Civ &c, int32_t number) { return c.civ < number; });
            if (it == model.civs.end() || it->civ != record.id)
                continue;
            // An entry that lists a civilization twice keeps the first.
            if (!it->rows.empty() && it->rows.back().turn == entry.turn)
                continue;
            const double mean = means[size_t(it - model.civs.begin())].add(record.score);
            it->rows.push_back(
                {entry.turn, record.power, record.score, record.culture, record.victoryPoints, mean});
        }
    }

    // Colours: every player of the game asks for its own, in the order of
    // the slots, whether the history lists it or not, so that a civilization
    // keeps its colour from save to save; then any civilization the history
    // lists outside the slots.
    std::vector<std::optional<int32_t>> wanted;
    std::vector<int32_t> owners;
    for (int32_t slot = 0; slot < leaders::Slots; ++slot) {
        const leaders::Leader &leader = leaders.inSlot[size_t(slot)];
        const Civ *civ = model.find(slot);
        if (civ)
            wanted.push_back(civ->gameColour);
        else if (leader.found && leader.race >= 0)
            wanted.push_back(leader.colour);
        else
            continue;
        owners.push_back(slot);
    }
    for (const Civ &civ : model.civs) {
        if (!inSlots(civ.civ)) {
            wanted.push_back(civ.gameColour);
            owners.push_back(civ.civ);
        }
    }
    const std::vector<int> entries = palette::assignEntries(wanted);
    for (size_t i = 0; i < owners.size(); ++i) {
        const auto it = std::lower_bound(model.civs.begin(), model.civs.end(), owners[i],
                                         [](const Civ &c, int32_t number) { return c.civ < number; });
        if (it != model.civs.end() && it->civ == owners[i]) {
            it->paletteEntry = entries[i];
            it->colour = palette::Colours[size_t(entries[i])];
        }
    }
    return model;
}

Read readModel(const uint8_t *image, size_t length, const civnames::RulesLoader &gameRules)
{
    Read read;
    const std::optional<history::ScoreSection> section = history::readScoreSection(image, length);
    if (!section) {
        read.error = "no score history found";
        return read;
    }
    const std::vector<civnames::CivName> names = civnames::nameCivs(image, length, *section, gameRules);
    read.model = buildModel(*section, names, leaders::readLeaders(image, length));
    if (read.model.empty())
        read.error = NoHistoryText;
    return read;
}

std::string measureError(const Model &model, Measure measure)
{
    if (measure == Measure::VictoryPoints && !model.victoryPoints)
        return "the save keeps no victory points";
    return {};
}

bool listed(const Civ &civ, const Choice &choice)
{
    return !choice.onlyMet || civ.met;
}

bool shown(const Civ &civ, const Choice &choice)
{
    return listed(civ, choice) && !choice.hidden.contains(civ.civ);
}

std::vector<Line> linesOf(const Model &model, const Choice &choice)
{
    std::vector<Line> lines;
    for (size_t i = 0; i < model.civs.size(); ++i) {
        const Civ &civ = model.civs[i];
        if (!shown(civ, choice))
            continue;
        Line line{i, {}, {}};
        line.turns.reserve(civ.rows.size());
        line.values.reserve(civ.rows.size());
        for (const Row &row : civ.rows) {
            line.turns.push_back(row.turn);
            line.values.push_back(valueOf(row, choice.measure));
        }
        lines.push_back(std::move(line));
    }
    if (!choice.share)
        return lines;

    // The totals in the order of the civilizations, so that a share is the
    // same number however it is asked for.
    std::vector<double> totals(model.years.size(), 0.0);
    std::vector<int> counts(model.years.size(), 0);
    for (const Line &line : lines) {
        for (size_t k = 0; k < line.turns.size(); ++k) {
            const auto turn = size_t(line.turns[k]);  // an entry's turn is its place
            totals[turn] += line.values[k];
            ++counts[turn];
        }
    }
    for (Line &line : lines) {
        for (size_t k = 0; k < line.turns.size(); ++k) {
            const auto turn = size_t(line.turns[k]);
            line.values[k] = totals[turn] == 0 ? 100.0 / counts[turn] : 100.0 * line.values[k] / totals[turn];
        }
    }
    return lines;
}

std::string valueText(double value)
{
    if (value == 0)
        return "0";  // and never "-0"
    if (std::nearbyint(value) == value && std::abs(value) < 9007199254740992.0)
        return std::to_string(static_cast<int64_t>(value));
    return numbertext::shortestFixed(value);
}

}  // namespace histseries
