// The Histograph and the main chart's tooltip on a real display, used as a
// player uses them: opened from the command line and from View, read with the
// mouse and the keys, a civilization hidden from its legend entry, each
// measure from its menu, the picture and the table saved through the real
// dialog, closed, and the program ended. Each picture on the screen equals
// vantorel-cli render --histograph after the same choices.
#include "desktop.h"
#include "histograph_probe.h"


#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

const QString HistographTitle = QStringLiteral("^Histograph - ");
const QSize HistographClient(960, 600);
const QString SaveAs = QStringLiteral("^Save As$");

// What vantorel-cli prints on stdout for these arguments; the test fails
// when it does not end with 0.
QByteArray cli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VANTOREL_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(QLatin1Char(' ')).toStdString();
    return process.readAllStandardOutput();
}

QImage renderHistograph(QSize size, const QString &saveFile, const QStringList &choices = {})
{
    return e2e::render(size, QStringList{QStringLiteral("--histograph")} + choices + QStringList{saveFile});
}

// The rows of history --all, its header left out.
QList<QByteArray> historyRows(const QString &saveFile)
{
    QList<QByteArray> rows = cli({QStringLiteral("history"), QStringLiteral("--all"), saveFile}).split('\n');
    rows.removeFirst();
    rows.removeAll(QByteArray());
    return rows;
}

// The first and the last turn of a save's history.
std::pair<int, int> turnSpan(const QString &saveFile)
{
    int first = INT32_MAX, last = INT32_MIN;
    for (const QByteArray &row : historyRows(saveFile)) {
        const int turn = row.left(row.indexOf(',')).toInt();
        first = std::min(first, turn);
        last = std::max(last, turn);
    }
    return {first, last};
}

// Waits until the screen differs from `plain`: the cursor is drawn.
bool showsSomethingElse(Vantorel &app, const QImage &plain)
{
    return e2e::pollUntil(10000, [&] { return e2e::differingPixels(app.screenshot(), plain, {}) > 0; });
}

// ---------------------------------------------------------------------------

struct CommandLineCase {
    const char *name;
    const char *save;
    QStringList choices;  // what the command line and render both take
};

class HistographOnScreen : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(HistographOnScreen, OpensFromTheCommandLineAsRenderDrawsIt)
{
    const CommandLineCase &c = GetParam();
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, QStringList{QStringLiteral("--histograph"), e2e::save(c.save)} + c.choices);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    ASSERT_TRUE(app.attach(HistographTitle, 20000, HistographClient)) << app.failure().toStdString();
    EXPECT_EQ(app.title(), QStringLiteral("Histograph - ") + QString::fromLatin1(c.save));
    const QSize size = app.clientSize();
    EXPECT_EQ(size, HistographClient);
    EXPECT_TRUE(e2e::showsPicture(app, renderHistograph(size, e2e::save(c.save), c.choices), {},
                                  QStringLiteral("Histograph") + QString::fromLatin1(c.name)));

    // The window manager's close box ends the Histograph alone.
    ASSERT_TRUE(app.closeBox()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return !app.shows(HistographTitle); }));
    ASSERT_TRUE(app.attach(QStringLiteral("^Vantorel v.01$"))) << app.failure().toStdString();
    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

INSTANTIATE_TEST_SUITE_P(
    RealDisplay, HistographOnScreen,
    ::testing::Values(CommandLineCase{"Score", "COTM162_C3C122_01.SAV", {}},
                      CommandLineCase{"OnlyMet", "COTM163_C3C122_01.SAV", {QStringLiteral("--met")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HistographOnScreen, ViewOpensItAndTheMouseTheKeysTheLegendAndTheMenusWork)
{
    const QString saveFile = e2e::save("COTM163_C3C122_01.SAV");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, {saveFile});
    ASSERT_TRUE(app.started()) << app.failure().toStdString();

    // View > Histograph, the View menu's first item, for the save charted.
    ASSERT_TRUE(app.openMenu(1) && app.key(QStringLiteral("Return"))) << app.failure().toStdString();
    ASSERT_TRUE(app.attach(HistographTitle, 20000, HistographClient)) << app.failure().toStdString();
    const QSize size = app.clientSize();
    const QImage plain = renderHistograph(size, saveFile);
    ASSERT_TRUE(e2e::showsPicture(app, plain, {}, QStringLiteral("HistographFromView")));

    // The mouse over the plot draws the cursor; off the window, it is gone.
    ASSERT_TRUE(app.mouseMove(size.width() / 3, size.height() / 2));
    EXPECT_TRUE(showsSomethingElse(app, plain)) << "no cursor under the mouse";
    EXPECT_TRUE(e2e::showsPicture(app, plain, {}, QStringLiteral("HistographMouseLeft")));

    // The keys put it where render puts it.
    const auto [first, last] = turnSpan(saveFile);
    const struct {
        const char *keys;
        int turn;
    } steps[] = {{"End", last}, {"Home", first}, {"Right Right", first + 2}, {"Left", first + 1}};
    for (const auto &step : steps) {
        ASSERT_TRUE(app.key(QString::fromLatin1(step.keys))) << app.failure().toStdString();
        EXPECT_TRUE(e2e::showsPicture(app,
                                      renderHistograph(size, saveFile,
                                                       {QStringLiteral("--cursor"), QString::number(step.turn)}),
                                      {}, QStringLiteral("HistographKeys") + QString::number(step.turn)))
            << step.keys;
    }
    ASSERT_TRUE(app.mouseMove(size.width() / 3, size.height() / 2) && app.parkPointer());
    EXPECT_TRUE(e2e::showsPicture(app, plain, {}, QStringLiteral("HistographAfterKeys")));

    // A click on civilization 1's legend entry hides its line; a second
    // click shows it again.
    const QImage hidden = renderHistograph(size, saveFile, {QStringLiteral("--hide"), QStringLiteral("1")});
    const std::optional<QPoint> entry = e2e::legendSwatchOf(plain, hidden);
    ASSERT_TRUE(entry) << "no legend swatch turns grey";
    ASSERT_TRUE(app.click(entry->x(), entry->y()));
    EXPECT_TRUE(e2e::showsPicture(app, hidden, {}, QStringLiteral("HistographHidden")));
    ASSERT_TRUE(app.click(entry->x(), entry->y()));
    EXPECT_TRUE(e2e::showsPicture(app, plain, {}, QStringLiteral("HistographShownAgain")));

    // Each measure from the Measure menu, whose first item the keys start
    // on; then Share of the total, the last item but one.
    const struct {
        const char *keys;
        QStringList choices;
    } measures[] = {
        {"Down Return", {QStringLiteral("--measure"), QStringLiteral("game-score")}},
        {"Down Down Return", {QStringLiteral("--measure"), QStringLiteral("power")}},
        {"Down Down Down Return", {QStringLiteral("--measure"), QStringLiteral("culture")}},
        {"Return", {}},
        {"Up Up Return", {QStringLiteral("--share")}},
    };
    for (const auto &measure : measures) {
        ASSERT_TRUE(app.openMenu(1) && app.key(QString::fromLatin1(measure.keys))) << app.failure().toStdString();
        EXPECT_TRUE(e2e::showsPicture(app, renderHistograph(size, saveFile, measure.choices), {},
                                      QStringLiteral("HistographMeasure") + measure.choices.join(QString())))
            << measure.keys;
    }

    // File > Save Picture... and Save Table..., through the real dialog: the
    // picture is what render draws, the table holds every row shown.
    const QString png = out.filePath(QStringLiteral("shown.png"));
    ASSERT_TRUE(app.openMenu(0) && app.key(QStringLiteral("Down Return"))) << app.failure().toStdString();
    ASSERT_TRUE(app.dialogChoose(png, SaveAs)) << app.failure().toStdString();
    ASSERT_TRUE(e2e::pollUntil(10000, [&] { return QFile::exists(png); }));
    EXPECT_TRUE(QImage(png).convertToFormat(QImage::Format_RGB32)
                == renderHistograph(size, saveFile, {QStringLiteral("--share")}));

    const QString svg = out.filePath(QStringLiteral("shown.svg"));
    ASSERT_TRUE(app.openMenu(0) && app.key(QStringLiteral("Down Return"))) << app.failure().toStdString();
    ASSERT_TRUE(app.dialogChoose(svg, SaveAs)) << app.failure().toStdString();
    ASSERT_TRUE(e2e::pollUntil(10000, [&] { return QFile::exists(svg); }));
    const QString rendered = out.filePath(QStringLiteral("render.svg"));
    cli({QStringLiteral("render"), QStringLiteral("--histograph"), QStringLiteral("--share"), QStringLiteral("--size"),
         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("-o"), rendered, saveFile});
    QFile saved(svg), expected(rendered);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), expected.readAll());

    const QString csv = out.filePath(QStringLiteral("shown.csv"));
    ASSERT_TRUE(app.openMenu(0) && app.key(QStringLiteral("Down Down Return"))) << app.failure().toStdString();
    ASSERT_TRUE(app.dialogChoose(csv, SaveAs)) << app.failure().toStdString();
    ASSERT_TRUE(e2e::pollUntil(10000, [&] { return QFile::exists(csv); }));
    QFile table(csv);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = table.readAll().split('\n');
    lines.removeAll(QByteArray());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QByteArray("turn,year,civ,name,value"));
    EXPECT_EQ(lines.size() - 1, historyRows(saveFile).size());

    // File > Close, the menu's last item, closes the Histograph alone; then
    // File > Exit ends the program with 0.
    ASSERT_TRUE(app.openMenu(0) && app.key(QStringLiteral("Up Return"))) << app.failure().toStdString();
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return !app.shows(HistographTitle); })) << "the Histograph stays";
    ASSERT_TRUE(app.attach(QStringLiteral("^Vantorel v.01$"))) << app.failure().toStdString();
    EXPECT_TRUE(app.running());
    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

// ---------------------------------------------------------------------------
// The main chart's tooltip

TEST(MainChartTooltip, NamesTheCurveUnderTheMouseAfterTwoCompressedSavesAndAfterARepaint)
{
    const QString first = e2e::save("COTM162_C3C122_01.SAV");
    const QString second = e2e::save("COTM163_C3C122_01.SAV");
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, {QStringLiteral("--max"), QStringLiteral("6000"), first, second});
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    const QSize size = app.clientSize();
    const QPoint onFirst = e2e::vertexOf(first, 200, size, 6000);
    const QPoint onSecond = e2e::vertexOf(second, 200, size, 6000);
    ASSERT_GT(std::abs(onFirst.y() - onSecond.y()), 12);
    const QString firstTip = QStringLiteral("^COTM162_C3C122_01\\.SAV\nEntry ");
    const QString secondTip = QStringLiteral("^COTM163_C3C122_01\\.SAV\nEntry ");

    // Both compressed saves stay on the chart: each is named where it is.
    ASSERT_TRUE(app.mouseMove(onSecond.x(), onSecond.y()));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return app.shows(secondTip); })) << "no tooltip on the second save";
    ASSERT_TRUE(app.mouseMove(onFirst.x(), onFirst.y()));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return app.shows(firstTip) && !app.shows(secondTip); }))
        << "no tooltip on the first save";

    // A repaint (the window maximized and restored) shows the last save
    // alone: the first one's place says nothing any more.
    ASSERT_TRUE(app.maximize() && app.restore()) << app.failure().toStdString();
    ASSERT_EQ(app.clientSize(), size);
    ASSERT_TRUE(app.mouseMove(onSecond.x(), onSecond.y()));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return app.shows(secondTip); })) << "no tooltip on the last save";
    ASSERT_TRUE(app.mouseMove(onFirst.x(), onFirst.y()));
    // The move that would show the first save's tooltip hides the last one's.
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return !app.shows(secondTip); }));
    EXPECT_FALSE(app.shows(firstTip)) << "the first save is named after the repaint";

    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

} // namespace
