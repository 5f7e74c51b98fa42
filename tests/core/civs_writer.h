// Lays out the parts of a save that name its civilizations, for tests, as the
// real saves hold them (see the notes at the top of src/core/civnames.cpp):
// the "BIC " header and the copy of the rules it measures, RACE records in
// Conquests' layout, one LEAD record per player slot, then whatever follows
// (a score-history section, say).
//
//     const civs::Bytes rules = civs::rulesCopy(civs::raceSection({civs::barbarians(), japan}));
//     const civs::Bytes image = civs::saveImage(rules, {0, 1}, history);  // slot 1 plays race 1
//
// A test damages a part by writing over the bytes these give: every place a
// reader looks at has its own function here, so that a case can name it.
#pragma once

#include "core/history_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace civs {

using Bytes = std::vector<uint8_t>;

struct RaceRecord {
    std::string name;  // Windows-1252 bytes, cut at the field's size; no NUL when it fills it
    std::string noun;
    std::string adjective;
    std::string leader;
    int32_t colour = 0;        // the default colour
    int32_t cities = 3;        // names of 24 bytes before the texts
    int32_t greatLeaders = 2;  // names of 32 bytes before the texts
    int32_t scientists = 1;    // names of 32 bytes at the record's end
};

inline RaceRecord barbarians()
{
    return {"A Barbarian Chiefdom", "Barbarians", "Barbarian", "", 0};
}

inline void appendInt32(Bytes &bytes, int64_t value)
{
    const auto v = static_cast<uint32_t>(value);
    bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

inline void appendText(Bytes &bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// text in a field of size bytes, NUL-padded.
inline void appendField(Bytes &bytes, std::string_view text, size_t size)
{
    const size_t kept = std::min(text.size(), size);
    bytes.insert(bytes.end(), text.begin(), text.begin() + std::ptrdiff_t(kept));
    bytes.insert(bytes.end(), size - kept, 0);
}

inline void putInt32(Bytes &bytes, size_t at, int64_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(at + size_t(i)) = uint8_t(v >> (8 * i));
}

inline void append(Bytes &bytes, const Bytes &more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// Offsets in a record that raceRecord() writes, from its length field.
inline size_t citiesCountAt()
{
    return 4;
}
inline size_t greatLeadersCountAt(const RaceRecord &r)
{
    return 8 + 24 * size_t(r.cities);
}
inline size_t textsAt(const RaceRecord &r)
{
    return greatLeadersCountAt(r) + 4 + 32 * size_t(r.greatLeaders);
}
inline size_t nameAt(const RaceRecord &r)
{
    return textsAt(r) + 128;
}
inline size_t colourAt(const RaceRecord &r)
{
    return textsAt(r) + 208 + 4 * 520 + 28;
}
inline size_t scientistsAt(const RaceRecord &r)
{
    return textsAt(r) + 208 + 4 * 520 + 88;
}

// One RACE record: its length, city names, great leaders, the six texts
// (title and civilopedia key made up), the eras' file names, the numbers
// around the colour (each a value a reader taking the wrong one would show),
// and the scientific leaders.
inline Bytes raceRecord(const RaceRecord &r)
{
    Bytes body;
    appendInt32(body, r.cities);
    for (int32_t i = 0; i < r.cities; ++i)
        appendField(body, "City " + std::to_string(i), 24);
    appendInt32(body, r.greatLeaders);
    for (int32_t i = 0; i < r.greatLeaders; ++i)
        appendField(body, "General " + std::to_string(i), 32);
    appendField(body, r.leader, 32);
    appendField(body, "Title", 24);
    appendField(body, "RACE_" + r.noun, 32);
    appendField(body, r.adjective, 40);
    appendField(body, r.name, 40);
    appendField(body, r.noun, 40);
    for (int era = 0; era < 4; ++era) {
        appendField(body, "Art\\Leaderheads\\forward.pcx", 260);
        appendField(body, "Art\\Leaderheads\\reverse.pcx", 260);
    }
    for (int32_t value : {1, 0, 0, 0, 7, 2, 3})  // culture group ... favourite government
        appendInt32(body, value);
    appendInt32(body, r.colour);
    appendInt32(body, r.colour + 100);  // the unique colour
    for (int i = 0; i < 4; ++i)
        appendInt32(body, 50 + i);         // free techs
    body.insert(body.end(), 16, 0);        // flags
    for (int32_t value : {0, 5, 0, 0, 9})  // plurality, king unit, flavours, unknown, diplomacy
        appendInt32(body, value);
    appendInt32(body, r.scientists);
    for (int32_t i = 0; i < r.scientists; ++i)
        appendField(body, "Scientist " + std::to_string(i), 32);

    Bytes record;
    appendInt32(record, int64_t(body.size()));
    append(record, body);
    return record;
}

inline Bytes raceSection(const std::vector<RaceRecord> &races)
{
    Bytes section;
    appendText(section, "RACE");
    appendInt32(section, int64_t(races.size()));
    for (const RaceRecord &race : races)
        append(section, raceRecord(race));
    return section;
}

// Where record i of raceSection(races) begins.
inline size_t recordAt(const std::vector<RaceRecord> &races, size_t i)
{
    size_t at = 8;
    for (size_t k = 0; k < i; ++k)
        at += raceRecord(races[k]).size();
    return at;
}

// A section of one record, as "VER#" and "GAME" are.
inline Bytes oneRecordSection(std::string_view tag, size_t length)
{
    Bytes section;
    appendText(section, tag);
    appendInt32(section, 1);
    appendInt32(section, int64_t(length));
    section.insert(section.end(), length, 0x11);
    return section;
}

// A copy of the rules as a save or a .biq file holds it: "BICQ", VER#, the
// sections given (none: a game on the standard rules), then GAME.
inline Bytes rulesCopy(const Bytes &sections = {}, std::string_view tag = "BICQ")
{
    Bytes rules;
    appendText(rules, tag);
    append(rules, oneRecordSection("VER#", 720));
    append(rules, sections);
    append(rules, oneRecordSection("GAME", 300));
    return rules;
}

// Slots 0 to 31, each the race it plays (-1 empty); races[slot] for each
// slot given, -1 after them.
inline Bytes leadRecords(const std::vector<int32_t> &races)
{
    constexpr int32_t Length = 120;  // the record's first part, as its length says
    Bytes bytes;
    for (int32_t slot = 0; slot < 32; ++slot) {
        appendText(bytes, "LEAD");
        appendInt32(bytes, Length);
        appendInt32(bytes, slot);
        appendInt32(bytes, size_t(slot) < races.size() ? races[size_t(slot)] : -1);
        bytes.insert(bytes.end(), Length - 8, 0x22);
        // More of the record follows what its length covers.
        appendText(bytes, "CULT");
        bytes.insert(bytes.end(), 60, 0x33);
    }
    return bytes;
}

// Where slot's LEAD tag lies in leadRecords().
inline size_t leadAt(int32_t slot)
{
    return size_t(slot) * (8 + 120 + 64);
}

constexpr size_t BicAt = 30;     // where the "BIC " tag lies in saveImage()
constexpr size_t RulesAt = 562;  // where the rules' copy begins

// A save image: "CIV3" and its header, "BIC " with the length of the rules,
// the rules, the game's own GAME section, the LEAD records of the slots'
// races, then tail.
inline Bytes saveImage(const Bytes &rules, const std::vector<int32_t> &races, const Bytes &tail = {})
{
    Bytes image;
    appendText(image, "CIV3");
    image.insert(image.end(), BicAt - 4, 0x01);
    appendText(image, "BIC ");
    appendInt32(image, 524);
    appendInt32(image, int64_t(rules.size()));
    appendField(image, "Scenarios\\", 260);
    appendField(image, "Scenarios\\test.biq", 260);
    append(image, rules);
    append(image, oneRecordSection("GAME", 400));
    append(image, leadRecords(races));
    append(image, tail);
    return image;
}

// Where the LEAD records begin in saveImage(rules, ...).
inline size_t leadsAt(const Bytes &rules)
{
    return RulesAt + rules.size() + 12 + 400;
}

// A score-history section in which civilizations 1 to civs play turns
// turns, as the game writes it.
inline Bytes scoreHistory(int civs, int turns)
{
    return HistoryWriter().hist(turns).turns(civs, 0, turns).done();
}

// The rules of an installed game that renames a race: race 6, Russia in the
// standard rules, is Muscovy here. The other races are unnamed, so the
// standard names stand for them. As a .biq holds them.
inline Bytes renamingRules()
{
    std::vector<RaceRecord> races(10);
    races[6] = {"Muscovy", "Muscovites", "Muscovite", "Ivan", 9};
    return rulesCopy(raceSection(races), "BICX");
}

// A plain save of a game on the standard rules, which carries none of its
// own: slot 1 plays race 9 (Japan), slot 2 race 6, which renamingRules()
// renames; each with scores of its own.
inline Bytes standardRulesSave()
{
    return saveImage(rulesCopy(), {0, 9, 6}, scoreHistory(2, 3));
}

} // namespace civs
