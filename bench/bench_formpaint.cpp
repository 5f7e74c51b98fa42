// How long the window takes to draw the chart and to answer a keystroke in
// the "MaxScore:" box, at the designed size and on a 4K screen. The window
// is never shown: the application is headless, so no display is needed.
// Only the layer's interface is used, so the program builds with any
// backend.
#include "formchart/formchart.h"

#include "vcl/forms.h"

#include <benchmark/benchmark.h>

namespace {

void openWindow(int width, int height, const char *maxScore)
{
    vcl::Application->CreateForm(FormMain);
    FormMain->SetClientSize(width, height);
    FormMain->SetMaxScoreText(maxScore);  // the reference curve
    vcl::Application->ProcessMessages();
}

void closeWindow()
{
    delete FormMain;
    FormMain = nullptr;
}

// A million points puts a grid line on every other row of a 4K chart.
void BM_FormPaint(benchmark::State &state)
{
    openWindow(int(state.range(0)), int(state.range(1)), "1000000");
    for (auto _ : state)
        FormMain->FormPaint(FormMain);
    closeWindow();
}
BENCHMARK(BM_FormPaint)->Args({540, 540})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// One keystroke: read the box, rebuild the reference curve, draw at once.
void BM_MemoMaxScoreChange(benchmark::State &state)
{
    openWindow(int(state.range(0)), int(state.range(1)), "1000000");
    for (auto _ : state)
        FormMain->MemoMaxScoreChange(FormMain->MemoMaxScore);
    closeWindow();
}
BENCHMARK(BM_MemoMaxScoreChange)->Args({540, 540})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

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
    return 0;
}
