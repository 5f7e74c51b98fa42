// Every way out of the program on a real display ends it with status 0,
// whatever the user did before: File > Exit, the close box and alt+F4,
// straight after start-up and after saves were opened through the real
// dialog, the window maximized and restored, a dialog cancelled. A display
// that goes away ends the program without a crash.
#include "desktop.h"

#include <gtest/gtest.h>

#include <functional>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

struct History {
    const char *name;
    std::function<bool(Vantorel &)> actions;
};

const History Histories[] = {
    {"Fresh", [](Vantorel &) { return true; }},
    // The road that once crashed on the way out: a maximum, then a save
    // through the real dialog, so the menu and the dialog have been used.
    {"AfterSaves",
     [](Vantorel &app) {
         return app.clickBox() && app.type(QStringLiteral("3000")) && app.menuOpen()
             && app.dialogChoose(e2e::savePath(QStringLiteral("COTM162_C3C122_01.SAV"))) && app.clickOpenButton()
             && app.dialogChoose(e2e::savePath(QStringLiteral("unc-test.sav")));
     }},
    {"AfterMaximizeCancelAndClear",
     [](Vantorel &app) {
         return app.maximize() && app.clickBox() && app.type(QStringLiteral("7")) && app.menuOpen()
             && app.dialogCancel() && app.clickClear() && app.restore();
     }},
};

struct Way {
    const char *name;
    std::function<bool(Vantorel &)> leave;
};

const Way Ways[] = {
    {"MenuExit", [](Vantorel &app) { return app.menuExit(); }},
    {"CloseBox", [](Vantorel &app) { return app.closeBox(); }},
    // The window manager closes the window that has the focus.
    {"AltF4", [](Vantorel &app) { return app.activate() && app.key(QStringLiteral("alt+F4")); }},
};

class WaysOut : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WaysOut, EndWithStatusZero)
{
    const History &history = Histories[std::get<0>(GetParam())];
    const Way &way = Ways[std::get<1>(GetParam())];
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();

    ASSERT_TRUE(history.actions(app)) << app.failure().toStdString();
    ASSERT_TRUE(way.leave(app)) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

INSTANTIATE_TEST_SUITE_P(RealDisplay, WaysOut,
                         ::testing::Combine(::testing::Range(0, int(std::size(Histories))),
                                            ::testing::Range(0, int(std::size(Ways)))),
                         [](const auto &info) {
                             return std::string(Ways[std::get<1>(info.param)].name) + "_"
                                  + Histories[std::get<0>(info.param)].name;
                         });

// A start-up that fails shows its one error box; OK ends the program with
// status 0 and no window was left behind to take down.
TEST(StartUp, FailureShowsTheErrorBoxAndEndsWithZero)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, {}, QStringLiteral(VANTOREL_BROKEN_START), QStringLiteral("^broken_start$"));
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    ASSERT_TRUE(app.key(QStringLiteral("Return")));
    EXPECT_TRUE(e2e::endsWithZero(app));
}

// When the X server goes away the program ends: with a non-zero status, as
// Qt decides, but never with a crash or a sanitizer report.
class LostDisplay : public ::testing::TestWithParam<bool> {};

TEST_P(LostDisplay, EndsWithoutACrash)
{
    const bool dialogOpen = GetParam();
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    ASSERT_TRUE(app.clickBox() && app.type(QStringLiteral("3000"))) << app.failure().toStdString();
    if (dialogOpen) {
        ASSERT_TRUE(app.menuOpen() && app.dialogChoose(e2e::savePath(QStringLiteral("COTM163_C3C122_01.SAV")))
                    && app.menuOpen())
            << app.failure().toStdString();
    }

    desktop.killServer();
    app.waitForExit();
    EXPECT_FALSE(app.running());
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << app.standardError().toStdString();
    const auto report = e2e::sanitizerReport(app.standardError());
    EXPECT_FALSE(report) << report.value_or(QString()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealDisplay, LostDisplay, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "WithTheDialogOpen" : "AfterTyping"; });

} // namespace
