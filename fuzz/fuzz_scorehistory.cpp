// libFuzzer target: the score-history reader on any image, as a crafted save
// would hand it over. Besides the sanitizers' checks on every byte read, it
// holds the reader to what the window and the command line rely on: slot 0 is
// never written, the table is left alone exactly when no tag lies at
// positions 0 to length - 5, and a section read is a chain of entries 0, 1,
// 2, ... of one shape, no more than the section claims, each listing 0 to 32
// civilizations.
#include "core/scorehistory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool wellFormed(const history::ScoreSection &section)
{
    if (section.arraysPerCiv != 4 && section.arraysPerCiv != 5)
        return false;
    if (section.claimedEntries < 0 ? !section.entries.empty()
                                   : section.entries.size() > size_t(section.claimedEntries))
        return false;
    for (size_t j = 0; j < section.entries.size(); ++j) {
        const history::Entry &entry = section.entries[j];
        if (entry.turn != int32_t(j) || entry.civs.size() > 32)
            return false;
        for (const history::CivRecord &civ : entry.civs)
            if (civ.victoryPoints.has_value() != (section.arraysPerCiv == 5))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int32_t Untouched = 0x5A5A5A5A;
    chart::ScoreTable slots;
    slots.fill(Untouched);

    const auto section = history::readScoreSection(data, size);
    const bool found = section.has_value();
    if (found) {
        if (!wellFormed(*section))
            std::abort();
        history::fillScoreTable(*section, slots);
    }

    static constexpr uint8_t Tag[] = {'H', 'I', 'S', 'T'};
    const bool tagInRange = size > 4 && std::search(data, data + size - 1, Tag, Tag + 4) != data + size - 1;
    if (found != tagInRange || slots[0] != Untouched)
        std::abort();
    if (!found && std::any_of(slots.begin(), slots.end(), [](int32_t s) { return s != Untouched; }))
        std::abort();
    return 0;
}
