// How long the Histograph takes to draw a big game, and to answer a mouse
// move over it with the cursor and its read-out: 21 civilizations over 553
// turns at 1920x1080. The window is never shown: the application is
// headless, so no display is needed. Only the layer's interface is used, so
// the program builds with any backend.
#include "formhistograph/formhistograph.h"

#include "core/history_writer.h"

#include "vcl/forms.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

// A save of 21 civilizations and 553 turns, written once to a file of its own.
std::string bigSave()
{
    static const std::string name = [] {
        HistoryWriter writer;
        writer.raw("CIV3").hist(553);
        for (int turn = 0; turn < 553; ++turn) {
            HistoryWriter::List civs;
            for (int civ = 1; civ <= 21; ++civ)
                civs.push_back({civ, civ * 40 + turn * (civ % 7 + 3)});
            writer.entry(civs);
        }
        const std::vector<uint8_t> bytes = writer.done();
        const std::string path = (std::filesystem::temp_directory_path() / "vantorel-bench-21x553.SAV").string();
        std::FILE *file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }();
    return name;
}

void openHistograph()
{
    vcl::Application->CreateForm(FormHistograph);
    FormHistograph->SetClientSize(1920, 1080);
    FormHistograph->ShowSave(bigSave());
    vcl::Application->ProcessMessages();
}

void closeHistograph()
{
    delete FormHistograph;
}

// A whole paint: the surface cleared, the scene built and drawn.
void BM_HistographPaint(benchmark::State &state)
{
    openHistograph();
    for (auto _ : state) {
        FormHistograph->Invalidate();
        vcl::Application->ProcessMessages();
    }
    closeHistograph();
}
BENCHMARK(BM_HistographPaint)->Unit(benchmark::kMillisecond);

// One mouse move to the next turn: the old read-out taken away, the new one
// drawn, nothing else.
void BM_HistographMouseMove(benchmark::State &state)
{
    openHistograph();
    FormHistograph->FormMouseMove(FormHistograph, 960, 540);
    int x = 960;
    for (auto _ : state) {
        x = x == 960 ? 964 : 960;
        FormHistograph->FormMouseMove(FormHistograph, x, 540);
    }
    closeHistograph();
}
BENCHMARK(BM_HistographMouseMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vcl::TApplication application(argc, argv);
    application.Headless = true;
    application.Initialize();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(bigSave());
    return 0;
}
