// What the Histograph costs in the core, before the window draws anything:
// - ReadModel: the whole model from the largest real save's image (COTM163,
//   2.9 MB): the score history, the names, the players' records, the rows and
//   the colours. The image is decoded once, outside the timing.
// - BuildScene: the whole scene of a 21-civilization, 553-turn history at
//   1920 x 1080 (a synthetic one: no real save has that many), for the score
//   and for the share of the total. Part of drawing the window, whose target
//   is 50 ms in all.
// - MouseMove: the overlay for a new cursor turn from the built scene, what a
//   mouse move recomputes before it draws. Part of the 2 ms a mouse move
//   may take.
// - Svg and Csv: the exports of that scene.
// The text measures are a fixed 7 pixels a character: the window hands in
// its font's, which cost more.
#include "core/histexport.h"
#include "core/history_writer.h"
#include "core/savefile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string BigSave = std::string(VANTOREL_TEST_DATA) + "/saves/COTM163_C3C122_01.SAV";

constexpr int Civs = 21;
constexpr int Turns = 553;

histscene::TextSize font(std::string_view text)
{
    return {int32_t(text.size()) * 7, 15};
}

// Civilizations 1 to 21 over 553 turns, each score growing at a pace of its
// own, and one civilization gone halfway.
histseries::Model bigModel()
{
    HistoryWriter w;
    w.hist(Turns);
    for (int t = 0; t < Turns; ++t) {
        HistoryWriter::List list;
        for (int civ = 1; civ <= Civs; ++civ)
            if (civ != 7 || t < Turns / 2)
                list.push_back({civ, civ * t + (t * t) / (civ + 3)});
        w.entry(list);
    }
    const std::vector<uint8_t> image = w.done();
    std::vector<civnames::CivName> names;
    leaders::Leaders players;
    players.humans = 0x2;
    for (int civ = 1; civ <= Civs; ++civ) {
        civnames::CivName name;
        name.civ = civ;
        name.name = "Civilization " + std::to_string(civ);
        names.push_back(name);
        players.inSlot[size_t(civ)] = {true, civ, civ % 32, 0x3FFFFE};
    }
    return histseries::buildModel(*history::readScoreSection(image.data(), image.size()), names, players);
}

void ReadModel(benchmark::State &state)
{
    const save::SaveImage image = save::openSaveImage(BigSave);
    if (!image.complete) {
        state.SkipWithError(("cannot read " + BigSave).c_str());
        return;
    }
    for (auto _ : state) {
        histseries::Read read = histseries::readModel(image.bytes.data(), image.bytes.size(), {});
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.bytes.size()));
}
BENCHMARK(ReadModel)->Unit(benchmark::kMillisecond);

void BuildScene(benchmark::State &state)
{
    const histseries::Model model = bigModel();
    histscene::State choice;
    choice.choice.share = state.range(0) != 0;
    for (auto _ : state) {
        histscene::Scene scene = histscene::buildScene(model, choice, 1920, 1080, font);
        benchmark::DoNotOptimize(scene);
    }
    state.SetLabel(choice.choice.share ? "share" : "score");
}
BENCHMARK(BuildScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void MouseMove(benchmark::State &state)
{
    const histseries::Model model = bigModel();
    const histscene::Scene scene = histscene::buildScene(model, {}, 1920, 1080, font);
    int32_t x = scene.plot.left;
    for (auto _ : state) {
        const std::optional<int32_t> turn = scene.turnAt(x);
        std::vector<histscene::Primitive> overlay = histscene::overlayOf(scene, turn, font);
        benchmark::DoNotOptimize(overlay);
        x = x + 7 < scene.plot.right ? x + 7 : scene.plot.left;
    }
}
BENCHMARK(MouseMove)->Unit(benchmark::kMicrosecond);

void Svg(benchmark::State &state)
{
    const histscene::Scene scene = histscene::buildScene(bigModel(), {}, 1920, 1080, font);
    for (auto _ : state) {
        std::string svg = histexport::svgOf(scene);
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(Svg)->Unit(benchmark::kMillisecond);

void Csv(benchmark::State &state)
{
    const histscene::Scene scene = histscene::buildScene(bigModel(), {}, 1920, 1080, font);
    for (auto _ : state) {
        std::string csv = histexport::csvOf(scene);
        benchmark::DoNotOptimize(csv);
    }
}
BENCHMARK(Csv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
