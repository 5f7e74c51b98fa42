// Saves opened together on vantorel's command line stay together on a real
// display, plain saves too, as a file manager opens a player's autosaves:
// the window equals vantorel-cli render of the same saves, and each save's
// own curve is there in it. Render opens saves through the same code as the
// window, so only the second check sees a window that keeps the last curve
// alone.
#include "desktop.h"

#include <gtest/gtest.h>

#include <QHash>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

using e2e::save;

// The colour most of the picture has: the chart's background.
QRgb background(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) & 0xFFFFFF];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return most;
}

// A save's own curve: the pixels that its picture alone at this scale draws
// over the chart's background, where the chart without it shows the
// background (the grid, the box and the labels are in both).
std::vector<QPoint> curveOf(const QImage &alone, const QImage &withoutIt)
{
    const QRgb ground = background(alone);
    std::vector<QPoint> curve;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if ((alone.pixel(x, y) & 0xFFFFFF) != ground && (withoutIt.pixel(x, y) & 0xFFFFFF) == ground)
                curve.emplace_back(x, y);
    return curve;
}

TEST(OpenedTogether, ThreePlainSavesShowThreeCurves)
{
    QTemporaryDir plain;
    ASSERT_TRUE(plain.isValid());
    // The game's own form, as its autosaves are: two real plain saves and a
    // real compressed one unpacked.
    const QStringList saves{save("unc-test.sav"), save("space-race-victory.SAV"),
                            e2e::decompressed(save("COTM163_C3C122_01.SAV"), plain.path())};
    ASSERT_FALSE(saves.back().isEmpty());
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, saves);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    const QSize size = app.clientSize();
    ASSERT_TRUE(e2e::showsPicture(app, e2e::render(size, saves), e2e::cursorMask(),
                                  QStringLiteral("ThreePlainSavesTogether")));

    // The scale that fits the three, as both chose it: the last one needs
    // 2000.
    const QStringList scale{QStringLiteral("--max"), QStringLiteral("2000")};
    const QImage withoutAny = e2e::render(size, scale);
    const QImage shown = app.screenshot();
    for (const QString &save : saves) {
        const std::vector<QPoint> curve = curveOf(e2e::render(size, scale + QStringList{save}), withoutAny);
        EXPECT_GT(curve.size(), 200u) << save.toStdString();
        const QRgb ground = background(shown);
        int missing = 0;
        for (const QPoint &point : curve)
            missing += (shown.pixel(point) & 0xFFFFFF) == ground;
        EXPECT_EQ(missing, 0) << "of the " << curve.size() << " pixels of the curve of " << save.toStdString();
    }

    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
    EXPECT_FALSE(app.standardError().contains("vantorel:")) << app.standardError().toStdString();
}

}  // namespace
