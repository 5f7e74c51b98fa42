// The layer's conformance suite (tests/vcl/conformance), built with the
// Win32 backend, under Wine on a real display: the same cases the Qt
// backend passes offscreen in the suite. And what the command line's
// picture needs of it: any size asked for, exactly.
#include "wine.h"

#include <gtest/gtest.h>

using e2e::windows::WineTest;

namespace {

class Conformance : public WineTest {};

TEST_F(Conformance, TheWin32BackendPassesEveryCase)
{
    const e2e::windows::WineRun run =
        wine({e2e::windows::win64Program("tests/vcl/conformance/test_conformance.exe")}, 600000);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("[  PASSED  ]")) << run.out.toStdString();
}

} // namespace

namespace {

// vantorel-cli.exe render draws exactly the size asked, from one pixel to
// the largest and past the screen's size, and the chart in it lights the
// same pixels as the Linux render's.
class RenderSize : public WineTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(RenderSize, IsExactlyTheSizeAskedAndLightsTheLinuxPixels)
{
    const QSize size = GetParam();
    const QStringList arguments{QStringLiteral("--max"), QStringLiteral("3000"),
                                e2e::windows::dosPath(e2e::savePath(QStringLiteral("COTM162_C3C122_01.SAV")))};
    const QImage windows = renderOnWindows(size, arguments);
    ASSERT_FALSE(windows.isNull());
    EXPECT_EQ(windows.size(), size);
    const QImage linux = e2e::render(size, {QStringLiteral("--max"), QStringLiteral("3000"),
                                            e2e::savePath(QStringLiteral("COTM162_C3C122_01.SAV"))});
    ASSERT_EQ(linux.size(), size);
    if (size.width() > 2 * 41 && size.height() > 2 * 41) {
        EXPECT_TRUE(e2e::windows::lightTheSamePixels(windows, linux,
                                                     QStringLiteral("render-%1x%2").arg(size.width()).arg(size.height())));
    }
}

INSTANTIATE_TEST_SUITE_P(UnderWine, RenderSize,
                         ::testing::Values(QSize(1920, 1200), QSize(4000, 3000), QSize(8192, 16), QSize(1, 1),
                                           QSize(100, 100)),
                         [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
