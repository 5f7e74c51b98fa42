// libFuzzer target: the Histograph from any image, as a crafted save would
// hand it over: the players' records (human marks, colours, contacts), the
// series, the scene at a size the input chooses, and both exports. Besides
// the sanitizers' checks on every byte read, it holds them to what the window
// and the command line rely on: a model or a reason, never both; civilizations
// in order, each row a turn of the history; humans met; no two civilizations
// of the slots sharing a colour; finite values; every line's point on the
// plot; a cursor's turn within the history; one CSV row per point.
#include "core/histexport.h"
#include "core/leaders.h"
#include "core/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

histscene::TextSize font(std::string_view text)
{
    return {int32_t(text.size()) * 6, 13};
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const leaders::Leaders players = leaders::readLeaders(data, size);
    bool lost = false;
    for (const leaders::Leader &leader : players.inSlot) {
        check(leader.race >= -1);
        check(leader.found || (leader == leaders::Leader{}));
        check(!lost || !leader.found);  // the walk ends at the first slot it cannot find
        lost = !leader.found;
    }

    // The installed game names races 0 to 9.
    civnames::Races game;
    for (int i = 0; i < 10; ++i)
        game.push_back({"Race " + std::to_string(i), "Racers", "Racing", "Racer", i});
    const histseries::Read read =
        histseries::readModel(data, size, [&] { return std::optional<civnames::Races>(game); });
    const histseries::Model &model = read.model;
    check(read.error.empty() != model.empty());

    std::set<int> entries;
    bool allInSlots = true;
    for (size_t i = 0; i < model.civs.size(); ++i) {
        const histseries::Civ &civ = model.civs[i];
        check(i == 0 || model.civs[i - 1].civ < civ.civ);
        check(!civ.human || civ.met);
        check(civ.paletteEntry >= 0 && civ.paletteEntry < palette::Size);
        check(civ.colour == palette::Colours[size_t(civ.paletteEntry)]);
        entries.insert(civ.paletteEntry);
        allInSlots = allInSlots && civ.civ >= 0 && civ.civ < leaders::Slots;
        for (size_t k = 0; k < civ.rows.size(); ++k) {
            const histseries::Row &row = civ.rows[k];
            check(row.turn >= 0 && size_t(row.turn) < model.years.size());
            check(k == 0 || civ.rows[k - 1].turn < row.turn);
            check(std::isfinite(row.gameScore));
        }
    }
    if (allInSlots)
        check(entries.size() == model.civs.size());

    // A picture of a size the input's last bytes choose, the cursor at the
    // turn its first byte names, hiding the first civilization.
    const int32_t width = size >= 2 ? int32_t(data[size - 1]) * 8 : 640;
    const int32_t height = size >= 2 ? int32_t(data[size - 2]) * 5 : 480;
    for (const histseries::Measure measure : histseries::Measures) {
        if (!histseries::measureError(model, measure).empty())
            continue;
        for (const bool share : {false, true}) {
            histscene::State state;
            state.choice.measure = measure;
            state.choice.share = share;
            state.choice.onlyMet = size > 0 && (data[0] & 1);
            if (!model.civs.empty() && size > 0 && (data[0] & 2))
                state.choice.hidden.insert(model.civs.front().civ);
            state.cursor = size > 0 ? int32_t(data[0]) - 8 : 0;
            const histscene::Scene scene = histscene::buildScene(model, state, width, height, font);
            check(scene.plot.width() >= 1 && scene.plot.height() >= 1);
            size_t points = 0;
            for (const histscene::Polyline *line : scene.lines()) {
                check(line->points.size() == line->turns.size() && line->values.size() == line->turns.size());
                for (const double value : line->values)
                    check(std::isfinite(value));
                for (const histscene::Point &p : line->points)
                    check(scene.plot.contains(p.x, p.y));
                points += line->points.size();
            }
            if (const std::optional<int32_t> turn = scene.turnAt(int32_t(size % 4096) - 100))
                check(*turn >= 0 && size_t(*turn) < model.years.size());
            else
                check(model.empty());
            (void)histexport::svgOf(scene, true);
            const std::string csv = histexport::csvOf(scene);
            check(size_t(std::count(csv.begin(), csv.end(), '\n')) == points + 1);
        }
    }
    return 0;
}
