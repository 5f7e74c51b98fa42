// Lays out save images with a score-history section for tests, as the game
// writes them: little-endian 32-bit numbers, each entry its turn, year and
// count, then 4 arrays of its civilizations (ids, power, score, culture) or 5
// (and victory points). The writer keeps every entry it wrote, so that a test
// can hold a reader's result against it.
//
//     HistoryWriter w;
//     w.raw("CIV3").hist(3).arrays(5);          // tag, N = 3, victory points
//     w.entry({{1, 10}, {2, 20}});              // turn 0: civilizations 1 and 2
//     w.turns(2, 1, 3);                         // turns 1 and 2, 2 civilizations
//     std::vector<uint8_t> image = w.done();
//     w.written();                              // the three entries, as a reader sees them
//
// Power, culture and victory points are made from the civilization and the
// turn, all different and far above any turn number, so that a reader taking
// the wrong array, turn or stride is caught.
#pragma once

#include "core/scorehistory.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

class HistoryWriter {
public:
    struct Civ {
        int32_t id;
        int32_t score;
    };
    using List = std::vector<Civ>;

    // Civilizations 1 to count in turn t, each with its own score.
    static List civs(int count, int t)
    {
        List list;
        for (int id = 1; id <= count; ++id)
            list.push_back({id, id * 1000 + t});
        return list;
    }
    // The same civilizations listed the other way round, civilization 1 last.
    static List civsPlayerLast(int count, int t)
    {
        List list = civs(count, t);
        return List(list.rbegin(), list.rend());
    }

    static int32_t power(int32_t id, int32_t turn) { return 100000 + 1000 * id + turn; }
    static int32_t culture(int32_t id, int32_t turn) { return 200000 + 1000 * id + turn; }
    static int32_t victoryPoints(int32_t id, int32_t turn) { return 300000 + 1000 * id + turn; }
    static int32_t year(int32_t turn) { return -4000 + 50 * turn; }

    HistoryWriter &raw(std::string_view text)
    {
        // One character at a time: GCC 12 at -O2 takes a range insert into
        // the still empty vector for an overflow (-Wstringop-overflow).
        for (char c : text)
            m_bytes.push_back(uint8_t(c));
        return *this;
    }
    HistoryWriter &bytes(std::initializer_list<uint8_t> list)
    {
        m_bytes.insert(m_bytes.end(), list);
        return *this;
    }
    HistoryWriter &int32(int64_t value)
    {
        const auto v = static_cast<uint32_t>(value);
        return bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    // The tag, the entry count and the bit set of civilizations.
    HistoryWriter &hist(int64_t count) { return raw("HIST").int32(count).int32(0x1FE); }
    // 4 or 5 arrays per civilization in the entries written from now on.
    HistoryWriter &arrays(int count)
    {
        m_arrays = count;
        return *this;
    }
    // The turn number the next entry carries; they count on from it.
    HistoryWriter &nextTurn(int32_t turn)
    {
        m_turn = turn;
        return *this;
    }
    // One entry; count overrides the number of civilizations it claims.
    HistoryWriter &entry(const List &list, std::optional<int32_t> count = std::nullopt)
    {
        const int32_t turn = m_turn++;
        int32(turn).int32(year(turn)).int32(count.value_or(int32_t(list.size())));
        history::Entry written{turn, year(turn), {}};
        for (const Civ &civ : list) {
            history::CivRecord record{civ.id, power(civ.id, turn), civ.score,
                                      culture(civ.id, turn), std::nullopt};
            if (m_arrays == 5)
                record.victoryPoints = victoryPoints(civ.id, turn);
            written.civs.push_back(record);
        }
        for (const history::CivRecord &c : written.civs)
            int32(c.id);
        for (const history::CivRecord &c : written.civs)
            int32(c.power);
        for (const history::CivRecord &c : written.civs)
            int32(c.score);
        for (const history::CivRecord &c : written.civs)
            int32(c.culture);
        for (const history::CivRecord &c : written.civs)
            if (c.victoryPoints)
                int32(*c.victoryPoints);
        m_written.push_back(written);
        return *this;
    }
    // Turns first to last - 1, each listing civilizations 1 to count.
    HistoryWriter &turns(int count, int first, int last)
    {
        for (int t = first; t < last; ++t)
            entry(civs(count, t));
        return *this;
    }
    // The same with civilization 1 listed last.
    HistoryWriter &turnsPlayerLast(int count, int first, int last)
    {
        for (int t = first; t < last; ++t)
            entry(civsPlayerLast(count, t));
        return *this;
    }
    HistoryWriter &cut(size_t drop)
    {
        m_bytes.resize(m_bytes.size() - drop);
        return *this;
    }

    std::vector<uint8_t> done() const { return m_bytes; }
    // Every entry written, in order, as a reader should give it back.
    const std::vector<history::Entry> &written() const { return m_written; }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<history::Entry> m_written;
    int32_t m_turn = 0;
    int m_arrays = 4;
};
