// What the real window shows after a user's actions equals what
// vantorel-cli render draws for the same actions offscreen: the chart square
// pixel for pixel, and the rest of the client area (strips, labels, box and
// buttons) as well, but for the box's blinking text cursor and, where one
// control has the keyboard focus on the display, that control.
//
// render sets the box's text as one change, as a paste does; typing runs the
// box's handler once per character, each with a new colour. So maxima of
// more than one character are pasted here. Saves opened through the dialog
// come one at a time, which render does with --one-by-one; dropped ones come
// together, as render opens them by default.
#include "desktop.h"

#include <gtest/gtest.h>

#include <functional>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

using e2e::save;

struct PictureCase {
    const char *name;
    std::function<bool(Vantorel &)> actions;
    QStringList renderArguments;  // the same actions for vantorel-cli render
    bool focusOnAControl;         // a control shows the focus: mask box and Clear
    bool together = false;        // the saves come together (a drop), not one by one through the dialog
};

const PictureCase Cases[] = {
    {"TypingOneCharacter", [](Vantorel &app) { return app.clickBox() && app.type(QStringLiteral("9")); },
     {QStringLiteral("--max"), QStringLiteral("9")}, false},
    {"PastingAMaximum", [](Vantorel &app) { return app.clickBox() && app.paste(QStringLiteral("3000")); },
     {QStringLiteral("--max"), QStringLiteral("3000")}, false},
    {"CompressedSaveOverTheReferenceCurve",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("3000")) && app.menuOpen()
             && app.dialogChoose(save("COTM162_C3C122_01.SAV"));
     },
     {QStringLiteral("--max"), QStringLiteral("3000"), save("COTM162_C3C122_01.SAV")}, false},
    {"TwoCompressedSavesOverlaid",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("3000")) && app.menuOpen()
             && app.dialogChoose(save("COTM162_C3C122_01.SAV")) && app.clickOpenButton()
             && app.dialogChoose(save("COTM163_C3C122_01.SAV"));
     },
     {QStringLiteral("--max"), QStringLiteral("3000"), save("COTM162_C3C122_01.SAV"), save("COTM163_C3C122_01.SAV")},
     false},
    {"PlainSaveRepaintsTheWindow",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("5000")) && app.menuOpen()
             && app.dialogChoose(save("COTM163_C3C122_01.SAV")) && app.clickOpenButton()
             && app.dialogChoose(save("unc-test.sav"));
     },
     {QStringLiteral("--max"), QStringLiteral("5000"), save("COTM163_C3C122_01.SAV"), save("unc-test.sav")}, false},
    // Dropped from a file manager, the saves open together, as render opens
    // them, and the box stays as it is.
    {"TwoSavesDropped",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("3000"))
             && app.drop({save("COTM162_C3C122_01.SAV"), save("COTM163_C3C122_01.SAV")}, 270, 270);
     },
     {QStringLiteral("--max"), QStringLiteral("3000"), save("COTM162_C3C122_01.SAV"), save("COTM163_C3C122_01.SAV")},
     false, true},
    // With the focus in the box, Clear runs the box's handler first: the
    // label ends empty and the curve white, not the other way round.
    {"ClearAfterTheBox",
     [](Vantorel &app) { return app.clickBox() && app.paste(QStringLiteral("3000")) && app.clickClear(); },
     {QStringLiteral("--max"), QStringLiteral("3000"), QStringLiteral("--clear")}, true},
    {"SaveAfterClearTakesTheWhitePen",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("2000")) && app.clickClear() && app.menuOpen()
             && app.dialogChoose(save("COTM163_C3C122_01.SAV"));
     },
     {QStringLiteral("--max"), QStringLiteral("2000"), QStringLiteral("--clear"), save("COTM163_C3C122_01.SAV")},
     true},
    // Tab goes from the box to Clear and back, and nowhere else: "1", Tab,
    // Tab, "2" leaves 12 in the box, and Tab, space then presses Clear.
    {"TabMovesBetweenTheBoxAndClearOnly",
     [](Vantorel &app) {
         return app.clickBox() && app.type(QStringLiteral("1")) && app.key(QStringLiteral("Tab Tab"))
             && app.type(QStringLiteral("2")) && app.key(QStringLiteral("Tab space"));
     },
     {QStringLiteral("--max"), QStringLiteral("12"), QStringLiteral("--clear")}, true},
};

class Pictures : public ::testing::TestWithParam<int> {};

TEST_P(Pictures, MatchTheRender)
{
    const PictureCase &c = Cases[GetParam()];
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();

    ASSERT_TRUE(c.actions(app)) << app.failure().toStdString();
    std::vector<e2e::Mask> masks = e2e::cursorMask();
    if (c.focusOnAControl)
        masks = e2e::focusMasks();
    const QStringList road = c.together ? QStringList{} : QStringList{QStringLiteral("--one-by-one")};
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(app.clientSize(), road + c.renderArguments), masks,
                                  QString::fromLatin1(c.name)));

    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

INSTANTIATE_TEST_SUITE_P(RealDisplay, Pictures, ::testing::Range(0, int(std::size(Cases))),
                         [](const auto &info) { return std::string(Cases[info.param].name); });

// Maximized, the strips keep their widths and the chart grows: the picture
// at the maximized size equals the render at that size; restored, the
// window is back at 540 x 540 and shows what a repaint of the same state
// shows there.
TEST(MaximizedWindow, MatchesTheRenderAtItsSize)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();

    ASSERT_TRUE(app.maximize() && app.clickBox() && app.paste(QStringLiteral("3000")) && app.menuOpen()
                && app.dialogChoose(save("COTM162_C3C122_01.SAV")))
        << app.failure().toStdString();
    const QSize maximized = app.clientSize();
    EXPECT_GT(maximized.height(), 540);
    EXPECT_TRUE(e2e::showsPicture(
        app, e2e::render(maximized, {QStringLiteral("--max"), QStringLiteral("3000"), save("COTM162_C3C122_01.SAV")}),
        e2e::cursorMask(), QStringLiteral("Maximized")));

    // Restoring repaints the window whole: the reference curve the
    // compressed save was drawn over is gone, and the save's curve shows in
    // the colour Open picked, as after opening the same image as a plain save.
    ASSERT_TRUE(app.restore()) << app.failure().toStdString();
    const QString plain = desktop.home() + QStringLiteral("/COTM162-plain.SAV");
    ASSERT_EQ(QProcess::execute(QStringLiteral(VANTOREL_CLI),
                                {QStringLiteral("decompress"), save("COTM162_C3C122_01.SAV"), plain}),
              0);
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render({540, 540}, {QStringLiteral("--max"), QStringLiteral("3000"), plain}),
                                  e2e::cursorMask(), QStringLiteral("Restored")));

    ASSERT_TRUE(app.closeBox()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

} // namespace
