// Lays out the parts of a save that leaders::readLeaders reads, for tests, as
// the real saves hold them (see the notes at the top of src/core/leaders.cpp):
// the "BIC " header and its rules (civs_writer.h), the game's GAME section
// with its human players, one LEAD record per slot in Conquests' layout, then
// whatever follows (a score-history section, say).
//
//     leads::Player england{1, 16, 2, {2, 3}};   // slot 1, race 16, colour 2, has met slots 2 and 3
//     const civs::Bytes image = leads::saveImage({england, ...}, 0x2, history);
//
// Every byte the reader does not look at holds 0x5B, odd, so that a reader
// that takes the wrong place for a contact sees one where there is none.
#pragma once

#include "core/civs_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace leads {

using civs::Bytes;

constexpr int32_t ConquestsLength = 5532;
constexpr size_t ContactsAt = 3740;
constexpr size_t ColourAt = 4324;
constexpr size_t HumansAt = 80;
constexpr uint8_t Filler = 0x5B;

struct Player {
    int32_t slot = 0;
    int32_t race = -1;
    int32_t colour = 0;
    std::vector<int32_t> met = {};  // slots whose contact holds contactValue
    int32_t contactValue = 1;
    int32_t length = ConquestsLength;  // what the record's length says
};

// One LEAD record: its tag, length, slot and race, the contacts and colour at
// their places when the layout is Conquests', and the CULT tag that follows
// the fixed part in a real save.
inline Bytes leadRecord(const Player &player)
{
    Bytes record;
    civs::appendText(record, "LEAD");
    civs::appendInt32(record, player.length);
    civs::appendInt32(record, player.slot);
    civs::appendInt32(record, player.race);
    const size_t size = 8 + size_t(std::max(player.length, int32_t(8)));
    record.resize(std::max(size, record.size()), Filler);
    if (record.size() >= ColourAt + 4) {
        for (int32_t j = 0; j < 32; ++j)
            civs::putInt32(record, ContactsAt + 4 * size_t(j), 0);
        for (const int32_t j : player.met)
            civs::putInt32(record, ContactsAt + 4 * size_t(j), player.contactValue);
        civs::putInt32(record, ColourAt, player.colour);
    }
    civs::appendText(record, "CULT");
    record.insert(record.end(), 20, Filler);
    return record;
}

// The game's GAME section: its tag, its length, then the human players at
// +80 among filler.
inline Bytes gameSection(uint32_t humans, int32_t length = 848)
{
    Bytes section;
    civs::appendText(section, "GAME");
    civs::appendInt32(section, length);
    section.resize(8 + 848, Filler);
    civs::putInt32(section, HumansAt, humans);
    return section;
}

// Slots 0 to 31: the players given, and an empty slot for every other one
// (race -1, no contacts, colour 0).
inline Bytes leadRecords(const std::vector<Player> &players)
{
    Bytes bytes;
    for (int32_t slot = 0; slot < 32; ++slot) {
        Player player{slot};
        for (const Player &given : players)
            if (given.slot == slot)
                player = given;
        civs::append(bytes, leadRecord(player));
    }
    return bytes;
}

// A save image on the standard rules: "CIV3", the "BIC " header, a rules copy
// without races, the game's GAME section, the LEAD records, then tail.
inline Bytes saveImage(const std::vector<Player> &players, uint32_t humans, const Bytes &tail = {})
{
    const Bytes rules = civs::rulesCopy();
    Bytes image;
    civs::appendText(image, "CIV3");
    image.insert(image.end(), civs::BicAt - 4, 0x01);
    civs::appendText(image, "BIC ");
    civs::appendInt32(image, 524);
    civs::appendInt32(image, int64_t(rules.size()));
    civs::appendField(image, "Conquests\\", 260);
    civs::appendField(image, "", 260);
    civs::append(image, rules);
    civs::append(image, gameSection(humans));
    civs::append(image, leadRecords(players));
    civs::append(image, tail);
    return image;
}

// Where the game's GAME section and slot's LEAD record lie in saveImage(),
// when every record has Conquests' length.
inline size_t gameAt()
{
    return civs::RulesAt + civs::rulesCopy().size();
}
inline size_t leadAt(int32_t slot)
{
    return gameAt() + 8 + 848 + size_t(slot) * (8 + ConquestsLength + 24);
}

}  // namespace leads
