// Names the civilizations of a Civilization III: Conquests save.
//
// The score history numbers each civilization by its player slot, 1 to 31
// (0 is the barbarians). Who plays in a slot is in the save's LEAD records,
// and what that civilization is called is in the rules: the rules the save
// carries, or, for a game on the standard rules, which carries none, the
// installed game's conquests.biq, or the standard civilizations built in
// (civrules.h and gamerules.h read them).
#include "core/civnames.h"

#include <algorithm>

namespace civnames {

std::string_view sourceTag(Source source)
{
    switch (source) {
    case Source::Save: return "save";
    case Source::Game: return "game";
    case Source::Standard: return "standard";
    case Source::None: return "none";
    }
    return {};
}

std::string civLabel(int32_t civ)
{
    return "civ " + std::to_string(civ);
}

std::vector<CivName> nameCivs(const uint8_t *image, size_t length, const history::ScoreSection &section,
                              const RulesLoader &gameRules)
{
    std::vector<int32_t> ids;
    for (const history::Entry &entry : section.entries)
        for (const history::CivRecord &civ : entry.civs)
            ids.push_back(civ.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    const SaveRules own = readSaveRules(image, length);
    const std::array<int32_t, saveformat::PlayerSlots> slots = readPlayerRaces(image, length);
    std::optional<Races> game;
    bool gameAsked = false;

    std::vector<CivName> civs;
    for (const int32_t id : ids) {
        CivName civ;
        civ.civ = id;
        civ.race = id >= 0 && id < saveformat::PlayerSlots ? slots[size_t(id)] : -1;
        // The first source that gives the race a name, and which one it is.
        const auto take = [&](const Races &races, Source source) {
            if (civ.race < 0 || size_t(civ.race) >= races.size() || races[size_t(civ.race)].name.empty())
                return false;
            const Race &race = races[size_t(civ.race)];
            civ.name = race.name;
            civ.noun = race.noun;
            civ.adjective = race.adjective;
            civ.leader = race.leader;
            civ.colour = race.colour;
            civ.source = source;
            return true;
        };
        bool named = false;
        if (own.carried) {
            named = take(own.races, Source::Save);
        } else if (civ.race >= 0) {
            if (!gameAsked && gameRules) {
                game = gameRules();
                gameAsked = true;
            }
            named = (game && take(*game, Source::Game)) || take(standardRaces(), Source::Standard);
        }
        if (!named)
            civ.name = civLabel(id);
        civs.push_back(std::move(civ));
    }
    return civs;
}

} // namespace civnames
