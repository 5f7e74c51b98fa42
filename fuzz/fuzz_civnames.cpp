// libFuzzer target: naming the civilizations of any image, as a crafted save
// or rules file would hand it over. Besides the sanitizers' checks on every
// byte read, it holds the reader to what the command line and the window rely
// on: one name per civilization of the history, in the order of their
// numbers; "civ N" and nothing else when nothing names it; texts that are UTF-8 and
// hold no control character, so that no name breaks a CSV row; a save that
// carries its own rules named by them alone; and every name found again by
// the choice of a civilization, unless another civilization shares it.
#include "core/civnames.h"
#include "core/utf.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Well-formed UTF-8 without C0 controls or DEL: what windows1252::toUtf8
// makes.
bool cleanText(const std::string &text)
{
    return utf::isUtf8(text)
        && std::none_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; });
}

// A history that lists civilizations 0 to 33, beyond the 32 slots, when the
// image holds none of its own.
history::ScoreSection everySlot()
{
    history::ScoreSection section;
    history::Entry entry{0, -4000, {}};
    for (int32_t id = 0; id < 34; ++id)
        entry.civs.push_back({id, 0, 0, 0, std::nullopt});
    section.entries.push_back(entry);
    section.claimedEntries = 1;
    return section;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The installed game names races 0 to 19 "Game 0" to "Game 19".
    civnames::Races game;
    for (int i = 0; i < 20; ++i)
        game.push_back({"Game " + std::to_string(i), "Gamers", "Gamish", "Gamer", i});

    const civnames::SaveRules own = civnames::readSaveRules(data, size);
    if (!own.carried && !own.races.empty())
        std::abort();
    for (const int32_t race : civnames::readPlayerRaces(data, size))
        if (race < -1)
            std::abort();
    if (const auto rules = civnames::readRulesImage(data, size); rules && rules->empty())
        std::abort();

    const std::optional<history::ScoreSection> read = history::readScoreSection(data, size);
    const history::ScoreSection section = read && !read->entries.empty() ? *read : everySlot();
    int asked = 0;
    const std::vector<civnames::CivName> civs = civnames::nameCivs(data, size, section, [&] {
        ++asked;
        return std::optional<civnames::Races>(game);
    });
    if (asked > 1 || (own.carried && asked > 0))
        std::abort();

    for (size_t i = 0; i < civs.size(); ++i) {
        const civnames::CivName &civ = civs[i];
        if (i > 0 && civs[i - 1].civ >= civ.civ)
            std::abort();
        if (civ.source == civnames::Source::None
            && (civ.name != "civ " + std::to_string(civ.civ) || !civ.noun.empty() || !civ.leader.empty()
                || civ.colour))
            std::abort();
        if (civ.source == civnames::Source::Save
            && (!own.carried || civ.race < 0 || size_t(civ.race) >= own.races.size()))
            std::abort();
        if (own.carried && (civ.source == civnames::Source::Game || civ.source == civnames::Source::Standard))
            std::abort();
        for (const std::string *text : {&civ.name, &civ.noun, &civ.adjective, &civ.leader})
            if (!cleanText(*text))
                std::abort();
        int32_t number = 0;
        const civnames::CivChoice choice = civnames::chooseCiv(civs, civ.name);
        const bool found = choice.outcome == civnames::CivChoice::Outcome::Found;
        const bool shared = choice.outcome == civnames::CivChoice::Outcome::Shared;
        if (!(found && choice.civ == civ.civ) && !shared
            && civnames::readCivText(civ.name, number) == civnames::CivText::Name)
            std::abort();
    }

    // The image's first bytes as a --civ text.
    const std::string text(reinterpret_cast<const char *>(data), std::min<size_t>(size, 24));
    const civnames::CivChoice choice = civnames::chooseCiv(civs, text);
    if ((choice.outcome == civnames::CivChoice::Outcome::Found) != choice.error.empty())
        std::abort();
    return 0;
}
