// The Histograph and the main chart's tooltip of vantorel.exe under Wine on
// a real display, as ../test_histograph.cpp drives the Linux program: opened
// from the command line and from View, read with the mouse and the keys, a
// civilization hidden from its legend entry, each measure from its menu,
// the picture and the table saved through the real save dialog, closed, and
// the program ended. Each picture on the screen equals what
// vantorel-cli.exe render --histograph draws under Wine after the same
// choices, pixel for pixel: both draw their text with the same GDI.
//
// The tooltip is a window of its own (TOOLTIPS_CLASS) whose title the
// window sets to its text: it is found by its name, as on Linux.
#include "wine.h"
#include "histograph_probe.h"


#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>

using e2e::Vantorel;
using e2e::windows::dosPath;
using e2e::windows::WineTest;

namespace {

const QString MainTitle = QStringLiteral("^Vantorel v.01$");
const QString HistographTitle = QStringLiteral("^Histograph - ");
const QSize HistographClient(960, 600);
// Wine's save dialog, which Windows titles Save As.
const QString SaveDialog = QStringLiteral("^Save$");

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a text, without their ends (\n or \r\n) and empty lines.
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    lines.removeAll(QByteArray());
    return lines;
}

class HistographTest : public WineTest {
protected:
    // vantorel-cli.exe under Wine; the test fails when it does not end
    // with 0.
    QByteArray cli(const QStringList &arguments)
    {
        const e2e::windows::WineRun run =
            wine(QStringList{e2e::windows::win64Program("src/cli/vantorel-cli.exe")} + arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                   << run.err.toStdString();
        return run.out;
    }

    QImage renderHistograph(QSize size, const QString &saveFile, const QStringList &choices = {})
    {
        return renderOnWindows(size, QStringList{QStringLiteral("--histograph")} + choices + QStringList{dosPath(saveFile)});
    }

    // The rows of history --all, its header left out.
    QList<QByteArray> historyRows(const QString &saveFile)
    {
        QList<QByteArray> rows = linesOf(cli({QStringLiteral("history"), QStringLiteral("--all"), dosPath(saveFile)}));
        if (!rows.isEmpty())
            rows.removeFirst();
        return rows;
    }

    // The first and the last turn of a save's history.
    std::pair<int, int> turnSpan(const QString &saveFile)
    {
        int first = INT_MAX, last = INT_MIN;
        for (const QByteArray &row : historyRows(saveFile)) {
            const int turn = row.left(row.indexOf(',')).toInt();
            first = std::min(first, turn);
            last = std::max(last, turn);
        }
        return {first, last};
    }
};

// ---------------------------------------------------------------------------

struct CommandLineCase {
    const char *name;
    const char *save;
    QStringList choices;  // what the command line and render both take
};

class HistographOnScreen : public HistographTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(HistographOnScreen, OpensFromTheCommandLineAsRenderDrawsIt)
{
    const CommandLineCase &c = GetParam();
    const QString saveFile = e2e::save(c.save);
    const auto app = start(QStringList{QStringLiteral("--histograph"), dosPath(saveFile)} + c.choices);
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    ASSERT_TRUE(app->attach(HistographTitle, 20000, HistographClient)) << app->failure().toStdString();
    EXPECT_EQ(app->title(), QStringLiteral("Histograph - ") + QString::fromLatin1(c.save));
    const QSize size = app->clientSize();
    EXPECT_EQ(size, HistographClient);
    EXPECT_TRUE(e2e::showsPicture(*app, renderHistograph(size, saveFile, c.choices), {},
                                  QStringLiteral("WindowsHistograph") + QString::fromLatin1(c.name)));

    // The close box ends the Histograph alone.
    ASSERT_TRUE(app->closeBox()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return !app->shows(HistographTitle); }));
    ASSERT_TRUE(app->attach(MainTitle)) << app->failure().toStdString();
    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

INSTANTIATE_TEST_SUITE_P(
    UnderWine, HistographOnScreen,
    ::testing::Values(CommandLineCase{"Score", "COTM162_C3C122_01.SAV", {}},
                      CommandLineCase{"OnlyMet", "COTM163_C3C122_01.SAV", {QStringLiteral("--met")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HistographTest, ViewOpensItAndTheMouseTheKeysTheLegendAndTheMenusWork)
{
    const QString saveFile = e2e::save("COTM163_C3C122_01.SAV");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const auto app = start({dosPath(saveFile)});
    ASSERT_TRUE(app->started()) << app->failure().toStdString();

    // View > Histograph, the View menu's first item, for the save charted.
    ASSERT_TRUE(app->openMenu(1) && app->key(QStringLiteral("Return"))) << app->failure().toStdString();
    ASSERT_TRUE(app->attach(HistographTitle, 20000, HistographClient)) << app->failure().toStdString();
    const QSize size = app->clientSize();
    const QImage plain = renderHistograph(size, saveFile);
    ASSERT_TRUE(e2e::showsPicture(*app, plain, {}, QStringLiteral("WindowsHistographFromView")));

    // The mouse over the plot draws the cursor; off the window, it is gone.
    ASSERT_TRUE(app->mouseMove(size.width() / 3, size.height() / 2));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return e2e::differingPixels(app->screenshot(), plain, {}) > 0; }))
        << "no cursor under the mouse";
    EXPECT_TRUE(e2e::showsPicture(*app, plain, {}, QStringLiteral("WindowsHistographMouseLeft")));

    // The keys put it where render puts it.
    const auto [first, last] = turnSpan(saveFile);
    ASSERT_LT(first + 2, last);
    const struct {
        const char *keys;
        int turn;
    } steps[] = {{"End", last}, {"Home", first}, {"Right Right", first + 2}, {"Left", first + 1}};
    for (const auto &step : steps) {
        ASSERT_TRUE(app->key(QString::fromLatin1(step.keys))) << app->failure().toStdString();
        EXPECT_TRUE(e2e::showsPicture(*app,
                                      renderHistograph(size, saveFile,
                                                       {QStringLiteral("--cursor"), QString::number(step.turn)}),
                                      {}, QStringLiteral("WindowsHistographKeys") + QString::number(step.turn)))
            << step.keys;
    }
    // The mouse comes over the plot and leaves it: the cursor is gone. Wine
    // sees the pointer only over its own windows and drops a move to where
    // it last saw it, so the mouse comes to another point than before, and
    // leaves once it has put the cursor there.
    const QImage atKeys = renderHistograph(size, saveFile, {QStringLiteral("--cursor"), QString::number(first + 1)});
    ASSERT_TRUE(app->mouseMove(size.width() / 3 + 9, size.height() / 2 + 9));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return e2e::differingPixels(app->screenshot(), atKeys, {}) > 0; }))
        << "the mouse does not move the cursor";
    EXPECT_TRUE(e2e::showsPicture(*app, plain, {}, QStringLiteral("WindowsHistographAfterKeys")));

    // A click on civilization 1's legend entry hides its line; a second
    // click shows it again.
    const QImage hidden = renderHistograph(size, saveFile, {QStringLiteral("--hide"), QStringLiteral("1")});
    const std::optional<QPoint> entry = e2e::legendSwatchOf(plain, hidden);
    ASSERT_TRUE(entry) << "no legend swatch turns grey";
    ASSERT_TRUE(app->click(entry->x(), entry->y()));
    EXPECT_TRUE(e2e::showsPicture(*app, hidden, {}, QStringLiteral("WindowsHistographHidden")));
    ASSERT_TRUE(app->click(entry->x(), entry->y()));
    EXPECT_TRUE(e2e::showsPicture(*app, plain, {}, QStringLiteral("WindowsHistographShownAgain")));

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
        ASSERT_TRUE(app->openMenu(1) && app->key(QString::fromLatin1(measure.keys))) << app->failure().toStdString();
        EXPECT_TRUE(e2e::showsPicture(*app, renderHistograph(size, saveFile, measure.choices), {},
                                      QStringLiteral("WindowsHistographMeasure") + measure.choices.join(QString())))
            << measure.keys;
    }

    // File > Save Picture... and Save Table..., through the real dialog: the
    // picture is the file render writes, the table holds every row shown.
    const auto rendered = [&](const QString &name) {
        const QString file = out.filePath(name);
        cli({QStringLiteral("render"), QStringLiteral("--histograph"), QStringLiteral("--share"),
             QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
             QStringLiteral("-o"), dosPath(file), dosPath(saveFile)});
        return contentsOf(file);
    };
    // Wine's dialog gives the name typed the extension of the file type
    // chosen, whatever the name's own: SVG is chosen first, as a Windows
    // player chooses it, from the type list after the name (Tab, Down), and
    // the name then typed again (shift+Tab).
    const struct {
        const char *name;
        const char *typeKeys;
    } pictures[] = {{"shown.png", nullptr}, {"shown.svg", "Tab Down shift+Tab"}};
    for (const auto &[name, typeKeys] : pictures) {
        const QString picture = out.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(app->openMenu(0) && app->key(QStringLiteral("Down Return"))) << app->failure().toStdString();
        if (typeKeys) {
            ASSERT_TRUE(app->dialogKeys(QString::fromLatin1(typeKeys), SaveDialog)) << app->failure().toStdString();
        }
        ASSERT_TRUE(app->dialogChoose(dosPath(picture), SaveDialog)) << app->failure().toStdString();
        ASSERT_TRUE(e2e::pollUntil(10000, [&] { return QFile::exists(picture); }))
            << name << " is not there; the folder holds "
            << QDir(out.path()).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString();
        const QByteArray expected = rendered(QStringLiteral("render-") + QString::fromLatin1(name));
        ASSERT_FALSE(expected.isEmpty()) << name;
        EXPECT_TRUE(contentsOf(picture) == expected) << name << " is not the file render writes";
    }

    const QString csv = out.filePath(QStringLiteral("shown.csv"));
    ASSERT_TRUE(app->openMenu(0) && app->key(QStringLiteral("Down Down Return"))) << app->failure().toStdString();
    ASSERT_TRUE(app->dialogChoose(dosPath(csv), SaveDialog)) << app->failure().toStdString();
    ASSERT_TRUE(e2e::pollUntil(10000, [&] { return QFile::exists(csv); }));
    const QList<QByteArray> lines = contentsOf(csv).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QByteArray("turn,year,civ,name,value"));
    EXPECT_EQ(linesOf(contentsOf(csv)).size() - 1, historyRows(saveFile).size());

    // File > Close, the menu's last item, closes the Histograph alone; then
    // File > Exit ends the program with 0.
    ASSERT_TRUE(app->openMenu(0) && app->key(QStringLiteral("Up Return"))) << app->failure().toStdString();
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return !app->shows(HistographTitle); })) << "the Histograph stays";
    ASSERT_TRUE(app->attach(MainTitle)) << app->failure().toStdString();
    EXPECT_TRUE(app->running());
    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// ---------------------------------------------------------------------------
// The main chart's tooltip

TEST_F(HistographTest, MainChartTooltipNamesTheCurveUnderTheMouseAfterTwoCompressedSavesAndAfterARepaint)
{
    const QString first = e2e::save("COTM162_C3C122_01.SAV");
    const QString second = e2e::save("COTM163_C3C122_01.SAV");
    // The repaint comes from the window maximized and restored, through its
    // system menu.
    ASSERT_TRUE(drawOwnFrames());
    const auto app = start({QStringLiteral("--max"), QStringLiteral("6000"), dosPath(first), dosPath(second)});
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    const QSize size = app->clientSize();
    const QPoint onFirst = e2e::vertexOf(first, 200, size, 6000);
    const QPoint onSecond = e2e::vertexOf(second, 200, size, 6000);
    ASSERT_GT(std::abs(onFirst.y() - onSecond.y()), 12);
    const QString firstTip = QStringLiteral("^COTM162_C3C122_01\\.SAV\nEntry ");
    const QString secondTip = QStringLiteral("^COTM163_C3C122_01\\.SAV\nEntry ");

    // Both compressed saves stay on the chart: each is named where it is.
    ASSERT_TRUE(app->mouseMove(onSecond.x(), onSecond.y()));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return app->shows(secondTip); })) << "no tooltip on the second save";
    ASSERT_TRUE(app->mouseMove(onFirst.x(), onFirst.y()));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return app->shows(firstTip) && !app->shows(secondTip); }))
        << "no tooltip on the first save";

    // A repaint (the window maximized and restored) shows the last save
    // alone: the first one's place says nothing any more.
    ASSERT_TRUE(systemMenu(*app, QStringLiteral("x"), true)) << "the window did not grow";
    ASSERT_TRUE(systemMenu(*app, QStringLiteral("r"), false)) << "the window did not come back to 540x540";
    ASSERT_EQ(app->clientSize(), size);
    ASSERT_TRUE(app->mouseMove(onSecond.x(), onSecond.y()));
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return app->shows(secondTip); })) << "no tooltip on the last save";
    ASSERT_TRUE(app->mouseMove(onFirst.x(), onFirst.y()));
    // The move that would show the first save's tooltip hides the last one's.
    EXPECT_TRUE(e2e::pollUntil(10000, [&] { return !app->shows(secondTip); }));
    EXPECT_FALSE(app->shows(firstTip)) << "the first save is named after the repaint";

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

}  // namespace
