// vantorel [--max N] [SAVE...]: how the arguments are read, and what the
// window does with them, set as a user would set it.
#include "app_commandline.h"
#include "support/window_fixture.h"

#include "core/chart.h"
#include "core/history_writer.h"
#include "core/implode_writer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString Saves = QStringLiteral(VANTOREL_TEST_DATA "/saves/");
const QString Cotm162 = Saves + "COTM162_C3C122_01.SAV";
const QString Cotm163 = Saves + "COTM163_C3C122_01.SAV";
const QString Unc = Saves + "unc-test.sav";

struct Parsed {
    app::CommandLine line;
    QString out;
    QString err;
};

Parsed parse(const QStringList &arguments)
{
    Parsed parsed;
    QTextStream out(&parsed.out), err(&parsed.err);
    parsed.line = app::parseCommandLine(QStringList{QStringLiteral("/usr/bin/vantorel")} + arguments, out, err);
    return parsed;
}

TEST(CommandLine, ArgumentsInAnyOrder)
{
    const QStringList both{Cotm162, Cotm163};
    struct Case {
        const char *name;
        QStringList arguments;
        std::optional<QString> max;
        QStringList saves;
    } cases[] = {
        {"nothing", {}, std::nullopt, {}},
        {"--max first", {"--max", "3000", Cotm162, Cotm163}, "3000", both},
        {"--max between", {Cotm162, "--max", "3000", Cotm163}, "3000", both},
        {"--max=N last", {Cotm162, Cotm163, "--max=3000"}, "3000", both},
        {"saves alone", {Cotm162, Cotm163}, std::nullopt, both},
        {"--max alone", {"--max", "7125"}, "7125", {}},
        {"--max takes any text, as the box does", {"--max", " 12abc"}, " 12abc", {}},
        {"--max empty", {"--max", ""}, "", {}},
        {"-- ends the options", {"--", "-odd.SAV", "--max"}, std::nullopt, {"-odd.SAV", "--max"}},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.arguments);
        EXPECT_EQ(p.line.exitCode, std::nullopt) << c.name;
        EXPECT_EQ(p.line.maxText, c.max) << c.name;
        EXPECT_EQ(p.line.saves, c.saves) << c.name;
        EXPECT_EQ(p.out, "") << c.name;
        EXPECT_EQ(p.err, "") << c.name;
    }
}

TEST(CommandLine, HelpVersionAndWrongUsageEndTheProgram)
{
    const QString usage = QStringLiteral("Usage: vantorel [--max N] [SAVE...]\n");
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString outStart;  // what stdout begins with
        QString err;       // all of stderr
    } cases[] = {
        {"--help", {"--help", Cotm162}, 0, usage, ""},
        {"-h", {"-h"}, 0, usage, ""},
        {"--version", {"--version"}, 0, "vantorel " VANTOREL_VERSION "\n", ""},
        {"unknown option", {Cotm162, "--colour", "red"}, 2, "", "vantorel: Unknown option 'colour'.\n" + usage},
        {"--max without N", {"--max"}, 2, "", "vantorel: Missing value after '--max'.\n" + usage},
        {"Qt's --help-all is not ours", {"--help-all"}, 2, "", "vantorel: Unknown option 'help-all'.\n" + usage},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.arguments);
        EXPECT_EQ(p.line.exitCode, c.exitCode) << c.name;
        if (c.outStart.isEmpty())
            EXPECT_EQ(p.out, "") << c.name;
        else
            EXPECT_TRUE(p.out.startsWith(c.outStart)) << c.name << ": " << p.out.toStdString();
        EXPECT_TRUE(p.out.isEmpty() || p.out.endsWith('\n')) << c.name;
        EXPECT_EQ(p.err, c.err) << c.name;
    }
    EXPECT_TRUE(parse({"--help"}).out.contains("--max <N>"));
}

class CommandLineWindow : public WindowTest {
protected:
    void apply(const QStringList &arguments)
    {
        const Parsed p = parse(arguments);
        ASSERT_EQ(p.line.exitCode, std::nullopt);
        app::applyCommandLine(form(), p.line);
        settle();
    }
    chart::ScoreTable tableOf(const QString &save)
    {
        const chart::ScoreTable before = history();
        form().OpenSaveFile(save);
        const chart::ScoreTable table = history();
        history() = before;
        return table;
    }
};

TEST_F(CommandLineWindow, NoArgumentsLeaveTheWindowAsItStarts)
{
    const QImage before = form().ClientImage();
    const int nextDraw = (std::srand(5), std::rand());
    std::srand(5);
    apply({});
    EXPECT_EQ(std::rand(), nextDraw) << "no colour drawn";
    EXPECT_EQ(form().MemoMaxScore->Text(), "");
    EXPECT_EQ(form().LabelMax->Caption(), "");
    EXPECT_EQ(maxScore(), 0);
    EXPECT_EQ(form().OpenDialog->FileName, "");
    EXPECT_EQ(form().ClientImage(), before);
}

TEST_F(CommandLineWindow, MaxAloneIsOneChangeOfTheBox)
{
    const std::vector<vcl::TColor> colours = coloursFromStart(2);
    apply({"--max", "3000"});
    EXPECT_EQ(form().MemoMaxScore->Text(), "3000");
    EXPECT_EQ(form().LabelMax->Caption(), "3000");
    EXPECT_EQ(maxScore(), 3000);
    // One run of the box's handler: the first colour, not the fourth that
    // typing 3, 0, 0, 0 would give.
    EXPECT_EQ(curveColor(), colours[0]);
    EXPECT_EQ(history()[540], 8316) << "the reference curve for 3000";
    EXPECT_EQ(form().OpenDialog->FileName, "");
}

TEST_F(CommandLineWindow, MaxThenSavesOpenedInOrderAsOpenDoes)
{
    const chart::ScoreTable unc = tableOf(Unc);
    const chart::ScoreTable cotm162 = tableOf(Cotm162);
    const std::vector<vcl::TColor> colours = coloursFromStart(3);
    apply({Unc, "--max", "1000", Cotm162});
    EXPECT_EQ(form().MemoMaxScore->Text(), "1000");
    EXPECT_EQ(maxScore(), 1000);
    EXPECT_EQ(history(), cotm162) << "the last save's table";
    EXPECT_NE(history(), unc);
    EXPECT_EQ(form().OpenDialog->FileName, Cotm162) << "the dialog offers the last save";
    // One colour for the box, then one per save.
    EXPECT_EQ(curveColor(), colours[2]);
    // The plain save was repainted whole in the second colour before the
    // compressed one was drawn over it in that same colour: two separate
    // runs of it in a column where both curves pass (both end near x 250).
    const std::vector<int> rows = rowsOfColour(200, colours[1]);
    int runs = rows.empty() ? 0 : 1;
    for (size_t i = 1; i < rows.size(); ++i)
        runs += rows[i] != rows[i - 1] + 1;
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(rowsOfColour(200, colours[0]).empty()) << "the plain save's repaint cleared the box's curve";
}

TEST_F(CommandLineWindow, SavesWithoutMaxGetTheScaleThatFitsAndOverlay)
{
    const std::vector<vcl::TColor> colours = coloursFromStart(3);
    apply({Cotm162, Cotm163});
    EXPECT_EQ(form().MemoMaxScore->Text(), "2000");
    EXPECT_EQ(form().LabelMax->Caption(), "2000");
    EXPECT_EQ(curveColor(), colours[2]);
    // Both compressed saves are drawn over the box's repaint: the first in
    // the box's colour, the second in the colour the first Open drew. Both
    // histories end near x 250.
    for (int column : {60, 150, 240}) {
        EXPECT_FALSE(rowsOfColour(column, colours[0]).empty()) << column;
        EXPECT_FALSE(rowsOfColour(column, colours[1]).empty()) << column;
    }

    // And the picture is what vantorel-cli render draws for the same saves.
    QTemporaryDir dir;
    QProcess cli;
    const QString png = dir.filePath("cli.png");
    cli.start(QStringLiteral(VANTOREL_CLI), {"render", "-o", png, Cotm162, Cotm163});
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardError().toStdString(), "vantorel-cli: --max 2000\n");
    EXPECT_EQ(form().ClientImage(), QImage(png).convertToFormat(QImage::Format_RGB32));
}

TEST_F(CommandLineWindow, AnUnreadableSaveIsNamedAndTheWindowGoesOn)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.SAV");
    const chart::ScoreTable cotm162 = tableOf(Cotm162);
    const std::vector<vcl::TColor> colours = coloursFromStart(4);
    testing::internal::CaptureStderr();
    apply({missing, Cotm162, dir.path()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vantorel: " + missing.toStdString() + ": cannot be read: No such file or directory\n"
                   "vantorel: " + dir.path().toStdString() + ": cannot be read: it is a folder\n");
    // The readable save set the scale and its curve; the others were
    // opened as a confirmed name is, silently, each drawing its colour.
    EXPECT_EQ(form().MemoMaxScore->Text(), "2000");
    EXPECT_EQ(history(), cotm162);
    EXPECT_EQ(form().OpenDialog->FileName, dir.path());
    EXPECT_EQ(curveColor(), colours[3]);
    EXPECT_TRUE(m_boxes.empty()) << "no message box";
}

// Open leaves the history of a compressed save unread when its image does
// not begin with "C"; the scale fitted to the saves leaves it out as well.
TEST_F(CommandLineWindow, TheScaleLeavesOutAnImageNotBeginningWithC)
{
    QTemporaryDir dir;
    for (const char first : {'D', 'C'}) {
        SCOPED_TRACE(first);
        HistoryWriter writer;
        writer.raw(std::string(1, first) + "IV3").hist(3).entry({{1, 7500}}).entry({{1, 7600}}).entry({{1, 7700}});
        const std::vector<uint8_t> bytes = implodeImage(writer.done());
        const QString save = dir.filePath(QStringLiteral("%1.SAV").arg(first));
        QFile file(save);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        file.close();

        apply({save});
        EXPECT_EQ(form().MemoMaxScore->Text(), first == 'C' ? "8000" : "1000");
    }
}

TEST_F(CommandLineWindow, OnlyUnreadableSavesGiveTheLeastScale)
{
    testing::internal::CaptureStderr();
    apply({Saves + "no-such.SAV"});
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(form().MemoMaxScore->Text(), "1000");
}

} // namespace
