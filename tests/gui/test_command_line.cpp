// vantorel [--max N] [SAVE...]: how the arguments are read, and what the
// window does with them, set as a user would set it.
#include "app_commandline.h"
#include "support/window_fixture.h"

#include "core/chart.h"
#include "core/civnames.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "core/civs_writer.h"
#include "core/history_writer.h"
#include "core/implode_writer.h"
#include "core/wine_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Ends in a slash so that save names can be appended directly; the follow tests chop the slash off
// to name the folder itself.
const QString Saves = QStringLiteral(VANTOREL_TEST_DATA "/saves/");
const QString Cotm162 = Saves + "COTM162_C3C122_01.SAV";
const QString Cotm163 = Saves + "COTM163_C3C122_01.SAV";
const QString Unc = Saves + "unc-test.sav";

// The command line as parseCommandLine reads it, with all it wrote to standard output and standard
// error kept as text, so tests can compare the messages without the process's own streams.
struct Parsed {
    app::CommandLine line;
    QString out;
    QString err;
};

// Builds the argument list the program would receive, a program path first and then each argument
// through fromQFileName so file names keep their encoding, and runs the parser with two strings as
// its output and error sinks.
Parsed parse(const QStringList &arguments)
{
    Parsed parsed;
    // Slot 0 stands for the program's own path, as in argv; the parser is given the arguments
    // after it as well as it.
    vcl::TStrings line{"/usr/bin/vantorel"};
    for (const QString &argument : arguments)
        line.push_back(vcl::qt::fromQFileName(argument));
    std::string out, err;
    parsed.line = app::parseCommandLine(line, out, err);
    parsed.out = QString::fromStdString(out);
    parsed.err = QString::fromStdString(err);
    return parsed;
}

// Every case here goes on to the window: no exit code, no text printed, the --max text exactly as
// typed (unparsed, so " 12abc" and "" survive), and the saves in the order given wherever --max
// stands among them.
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
        // maxText is mapped to an optional QString so that no --max (nullopt) and an empty --max
        // ("") stay apart, as the "--max empty" case needs.
        EXPECT_EQ(p.line.maxText ? std::optional(vcl::qt::toQString(*p.line.maxText)) : std::nullopt, c.max) << c.name;
        QStringList saves;
        for (const vcl::String &save : p.line.saves)
            saves << vcl::qt::toQFileName(save);
        EXPECT_EQ(saves, c.saves) << c.name;
        EXPECT_EQ(p.out, "") << c.name;
        EXPECT_EQ(p.err, "") << c.name;
    }
}

// Help and version end with status 0 and only the start of standard output is checked; wrong usage
// ends with 2, prints nothing to standard output, and standard error must be exactly the message
// followed by the usage.
TEST(CommandLine, HelpVersionAndWrongUsageEndTheProgram)
{
    const QString usage = QStringLiteral("Usage: vantorel [--max N] [--civ N|NAME] [--histograph SAVE [--met]] [SAVE...]\n"
                                         "       vantorel [--max N] --follow [FOLDER]\n");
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
        {"--met without the Histograph", {"--met", Cotm162}, 2, "",
         "vantorel: --met shows in the Histograph alone: add --histograph SAVE\n" + usage},
        {"the Histograph of a followed game", {"--follow", "--histograph", Cotm162}, 2, "",
         "vantorel: --histograph and --follow cannot be used together\n" + usage},
        {"--histograph without its save", {"--histograph"}, 2, "", "vantorel: Missing value after '--histograph'.\n" + usage},
        // Following charts whatever civilization 1 of the save the game
        // writes next is: there is no save to find a civilization in.
        {"--civ with --follow", {"--follow", "--civ", "3"}, 2, "",
         "vantorel: --civ and --follow cannot be used together\n" + usage},
        {"--civ by name with --follow", {"--civ", "zulu", "--follow", Saves}, 2, "",
         "vantorel: --civ and --follow cannot be used together\n" + usage},
        {"--follow with two folders", {"--follow", Saves, Saves}, 2, "",
         "vantorel: --follow takes one folder at most\n" + usage},
        {"--follow with a save", {"--follow", Cotm162}, 2, "", "vantorel: " + Cotm162 + ": no such folder\n" + usage},
        {"--follow with a folder that is not there", {"--max", "3000", "--follow", Saves + "none"}, 2, "",
         "vantorel: " + Saves + "none: no such folder\n" + usage},
        {"--civ with a number no civilization has", {"--civ", "99999999999", Cotm162}, 2, "",
         "vantorel: --civ takes a civilization's number or name; no civilization has the number 99999999999\n"
             + usage},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.arguments);
        EXPECT_EQ(p.line.exitCode, c.exitCode) << c.name;
        // An empty outStart means standard output must stay empty, not merely start with nothing.
        if (c.outStart.isEmpty())
            EXPECT_EQ(p.out, "") << c.name;
        else
            EXPECT_TRUE(p.out.startsWith(c.outStart)) << c.name << ": " << p.out.toStdString();
        // Whatever does go to standard output must end in a newline.
        EXPECT_TRUE(p.out.isEmpty() || p.out.endsWith('\n')) << c.name;
        EXPECT_EQ(p.err, c.err) << c.name;
    }
    // The help text names the option with its value in angle brackets, unlike the "--max N" of the
    // usage line.
    EXPECT_TRUE(parse({"--help"}).out.contains("--max <N>"));
}

// What --follow asks of the window: the folder given, if any, and the
// maximum given, if any; the saves and --civ belong to the other use.
TEST(CommandLine, FollowTakesOneFolderAndTheMaximum)
{
    // chopped(1) drops the trailing slash of Saves, giving the folder as a user would type it.
    const QString folder = Saves.chopped(1);
    struct Case {
        const char *name;
        QStringList arguments;
        std::optional<QString> folder;
        std::optional<QString> max;
    } cases[] = {
        {"the game's folders", {"--follow"}, std::nullopt, std::nullopt},
        {"a folder", {"--follow", folder}, folder, std::nullopt},
        {"a folder before --follow", {folder, "--follow"}, folder, std::nullopt},
        {"a maximum", {"--max", "5000", "--follow"}, std::nullopt, "5000"},
        {"both", {"--follow", "--max=7000", folder}, folder, "7000"},
    };
    // --follow is found whether the folder stands before or after it, and the folder never lands
    // among the saves.
    for (const Case &c : cases) {
        const Parsed p = parse(c.arguments);
        EXPECT_EQ(p.line.exitCode, std::nullopt) << c.name;
        EXPECT_TRUE(p.line.follow) << c.name;
        EXPECT_EQ(p.line.followFolder ? std::optional(vcl::qt::toQFileName(*p.line.followFolder)) : std::nullopt,
                  c.folder)
            << c.name;
        EXPECT_EQ(p.line.maxText ? std::optional(vcl::qt::toQString(*p.line.maxText)) : std::nullopt, c.max)
            << c.name;
        EXPECT_TRUE(p.line.saves.empty()) << c.name << ": the folder is no save to open";
        EXPECT_EQ(p.err, "") << c.name;
    }
    EXPECT_FALSE(parse({Cotm162}).line.follow);
}

// Parses arguments as the program would, asserts they did not end the program, applies them to the
// fixture's form and settles, so each test looks at the window as the user would find it.
class CommandLineWindow : public WindowTest {
protected:
    void apply(const QStringList &arguments)
    {
        const Parsed p = parse(arguments);
        ASSERT_EQ(p.line.exitCode, std::nullopt);
        app::applyCommandLine(form(), p.line);
        settle();
    }
    // Learns a save's table by opening it through the form, then puts the previous table back, so
    // a test knows what to expect without that save's table being left in the window.
    chart::ScoreTable tableOf(const QString &save)
    {
        const chart::ScoreTable before = history();
        form().OpenSaveFile(vcl::qt::fromQFileName(save));
        const chart::ScoreTable table = history();
        history() = before;
        return table;
    }
};

TEST_F(CommandLineWindow, NoArgumentsLeaveTheWindowAsItStarts)
{
    const QImage before = vcl::qt::toQImage(form().ClientImage());
    // The comma expression seeds with 5 and takes the first draw; seeding with 5 again makes the
    // draw after apply equal that value only if apply drew no random number, that is, chose no
    // colour.
    const int nextDraw = (std::srand(5), std::rand());
    std::srand(5);
    apply({});
    EXPECT_EQ(std::rand(), nextDraw) << "no colour drawn";
    EXPECT_EQ(form().MemoMaxScore->Text(), "");
    EXPECT_EQ(form().LabelMax->Caption(), "");
    EXPECT_EQ(maxScore(), 0);
    EXPECT_EQ(form().OpenDialog->FileName, "");
    EXPECT_EQ(vcl::qt::toQImage(form().ClientImage()), before);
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

// --max stands between the saves yet the box takes 1000 and both saves are opened in their order,
// the later one's table staying in the window.
TEST_F(CommandLineWindow, MaxThenSavesOpenedInOrderAndKeptTogether)
{
    const chart::ScoreTable unc = tableOf(Unc);
    const chart::ScoreTable cotm162 = tableOf(Cotm162);
    const std::vector<vcl::TColor> colours = coloursFromStart(3);
    apply({Unc, "--max", "1000", Cotm162});
    EXPECT_EQ(form().MemoMaxScore->Text(), "1000");
    EXPECT_EQ(maxScore(), 1000);
    EXPECT_EQ(history(), cotm162) << "the last save's table";
    EXPECT_NE(history(), unc);
    EXPECT_EQ(vcl::qt::toQFileName(form().OpenDialog->FileName), Cotm162) << "the dialog offers the last save";
    // One colour for the box, then one per save.
    EXPECT_EQ(curveColor(), colours[2]);
    // The first save, a plain one, was opened as Open opens it and repainted
    // whole in the second colour; the compressed one took the third before
    // it was drawn over it. Both curves pass column 200 (both end near x 250).
    EXPECT_FALSE(rowsOfColour(200, colours[1]).empty()) << "the first save";
    EXPECT_FALSE(rowsOfColour(200, colours[2]).empty()) << "the second save, over the first";
    EXPECT_TRUE(rowsOfColour(200, colours[0]).empty()) << "the plain save's repaint cleared the box's curve";
}

// With no --max the box takes the scale that fits the saves, 2000 here, and both curves stay on
// the chart.
TEST_F(CommandLineWindow, SavesWithoutMaxGetTheScaleThatFitsAndOverlay)
{
    const std::vector<vcl::TColor> colours = coloursFromStart(3);
    apply({Cotm162, Cotm163});
    EXPECT_EQ(form().MemoMaxScore->Text(), "2000");
    EXPECT_EQ(form().LabelMax->Caption(), "2000");
    EXPECT_EQ(curveColor(), colours[2]);
    // Both compressed saves are drawn over the box's repaint: the first in
    // the box's colour, as Open draws it, the second in one of its own. Both
    // histories end near x 250.
    for (int column : {60, 150, 240}) {
        EXPECT_FALSE(rowsOfColour(column, colours[0]).empty()) << column;
        EXPECT_FALSE(rowsOfColour(column, colours[2]).empty()) << column;
    }

    // And the picture is what vantorel-cli render draws for the same saves.
    QTemporaryDir dir;
    QProcess cli;
    const QString png = dir.filePath("cli.png");
    // The command-line renderer gets the same saves and no --max; it reports on standard error the
    // maximum it chose, which must be the window's 2000.
    cli.start(QStringLiteral(VANTOREL_CLI), {"render", "-o", png, Cotm162, Cotm163});
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardError().toStdString(), "vantorel-cli: --max 2000\n");
    // The PNG is converted to RGB32 before the comparison, so the two images are compared in one
    // format, pixel for pixel.
    EXPECT_EQ(vcl::qt::toQImage(form().ClientImage()), QImage(png).convertToFormat(QImage::Format_RGB32));
}

TEST_F(CommandLineWindow, PlainSavesOpenedTogetherAreAllSeen)
{
    // Three plain saves, as the game writes its autosaves: each stays on
    // the chart in a colour of its own, the last one's table in the window.
    QTemporaryDir dir;
    // Writes COTM163's image, as openSaveImage returns its bytes, to a new file: the same game as
    // a plain save, so that all three saves are plain.
    const QString cotm163Plain = dir.filePath("COTM163-plain.SAV");
    {
        const save::SaveImage image = save::openSaveImage(vcl::qt::fromQFileName(Cotm163));
        QFile file(cotm163Plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(image.bytes.data()), qint64(image.bytes.size()));
    }
    const QString spaceRace = Saves + "space-race-victory.SAV";
    const QStringList saves{Unc, spaceRace, cotm163Plain};
    const chart::ScoreTable last = tableOf(cotm163Plain);
    const std::vector<vcl::TColor> colours = coloursFromStart(4);
    apply(QStringList{"--max", "9000"} + saves);
    EXPECT_EQ(history(), last);
    EXPECT_EQ(curveColor(), colours[3]);
    // Each save's colour is on the chart square, and the box's is gone with
    // the first save's repaint.
    const QImage client = vcl::qt::toQImage(form().ClientImage());
    // The chart square between the 41-pixel strips of the 540 by 540 client area: 540 - 82 = 458
    // pixels each way.
    const QImage shown = client.copy(41, 41, 458, 458);
    // Compares only the red, green and blue bytes, masking off the alpha of each pixel.
    const auto shows = [&](vcl::TColor colour) {
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFF) == (vcl::qt::toQRgb(colour) & 0xFFFFFF))
                    return true;
        return false;
    };
    EXPECT_FALSE(shows(colours[0])) << "the box's reference curve";
    EXPECT_TRUE(shows(colours[1])) << "the first save";
    EXPECT_TRUE(shows(colours[2])) << "the second save";
    EXPECT_TRUE(shows(colours[3])) << "the third save";

    // vantorel-cli render draws the same picture.
    QProcess cli;
    const QString png = dir.filePath("cli.png");
    cli.start(QStringLiteral(VANTOREL_CLI), QStringList{"render", "--max", "9000", "-o", png} + saves);
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(client, QImage(png).convertToFormat(QImage::Format_RGB32));

    // A repaint shows the last alone, as a plain save shows.
    form().Invalidate();
    settle();
    const QImage repainted = vcl::qt::toQImage(form().ClientImage()).copy(41, 41, 458, 458);
    bool others = false;
    for (int y = 0; y < repainted.height(); ++y)
        for (int x = 0; x < repainted.width(); ++x)
            others = others || (repainted.pixel(x, y) & 0xFFFFFF) == (vcl::qt::toQRgb(colours[1]) & 0xFFFFFF);
    EXPECT_FALSE(others);
}

// The third civilization the save names is charted by its number, by its name in upper case, by
// its leader's name, and a name no civilization has leaves the save uncharted.
TEST_F(CommandLineWindow, CivChartsAnotherCivilizationByNumberOrName)
{
    // COTM163 names its civilizations in its own rules.
    const save::SaveImage image = save::openSaveImage(vcl::qt::fromQFileName(Cotm163));
    const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size());
    ASSERT_TRUE(section);
    const std::vector<civnames::CivName> civs = civnames::nameCivs(image.bytes.data(), image.bytes.size(), *section);
    ASSERT_GE(civs.size(), 3u);
    const civnames::CivName &rival = civs[2];
    chart::ScoreTable expected{};
    history::fillScoreTable(*section, expected, rival.civ);

    struct Case {
        QString civ;
        bool charted;
    } cases[] = {
        {QString::number(rival.civ), true},
        {QString::fromStdString(rival.name).toUpper(), true},
        {QString::fromStdString(rival.leader), true},
        {"Atlantis", false},
    };
    for (const Case &c : cases) {
        // Zeroing the table before each case keeps a table left by the previous case from passing
        // this one.
        history().fill(0);
        testing::internal::CaptureStderr();
        apply({"--max", "3000", "--civ", c.civ, Cotm163});
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.charted) {
            EXPECT_EQ(history(), expected) << c.civ.toStdString();
            EXPECT_EQ(err, "") << c.civ.toStdString();
        } else {
            chart::ScoreTable reference{};
            chart::fillReferenceCurve(3000, reference);
            // The box's handler filled the reference curve for 3000; an unknown --civ keeps the
            // save from replacing it and explains why on standard error.
            EXPECT_EQ(history(), reference) << "a save without it leaves the table as the box left it";
            EXPECT_NE(err.find("no civilization of the score history is called 'Atlantis'"), std::string::npos) << err;
        }
    }
}

// A game on the standard rules, with Conquests installed in a Wine prefix
// whose conquests.biq renames race 6 (Russia) to Muscovy: --civ takes the
// installed game's name for civilization 2, and no longer the standard one.
TEST_F(CommandLineWindow, CivTakesTheNamesOfTheInstalledGame)
{
    QTemporaryDir home;
    const fs::path prefix = fs::path(QFile::encodeName(home.path()).toStdString()) / "prefix";
    const civs::Bytes rules = civs::renamingRules();
    fake::installConquests(prefix, std::string(rules.begin(), rules.end()));
    // Both variables are set only for this test's scope, so the installed game is looked up in the
    // temporary home and prefix.
    support::ScopedEnv homeVariable{"HOME", QFile::encodeName(home.path()).toStdString()};
    support::ScopedEnv prefixVariable{"WINEPREFIX", prefix.string()};
    const civs::Bytes image = civs::standardRulesSave();
    const QString save = home.filePath("standard.SAV");
    {
        QFile file(save);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
    }
    const auto section = history::readScoreSection(image.data(), image.size());
    ASSERT_TRUE(section);
    chart::ScoreTable second{};
    history::fillScoreTable(*section, second, 2);
    chart::ScoreTable reference{};
    chart::fillReferenceCurve(1000, reference);

    struct Case {
        QString civ;
        bool charted;
    } cases[] = {{"Muscovy", true}, {"ivan", true}, {"MUSCOVITES", true}, {"Russia", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.civ.toStdString());
        history().fill(0);
        testing::internal::CaptureStderr();
        apply({"--max", "1000", "--civ", c.civ, save});
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.charted) {
            EXPECT_EQ(history(), second);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(history(), reference) << "a save without it leaves the table as the box left it";
            // The message names the save and repeats the --civ text exactly as given.
            EXPECT_EQ(err, "vantorel: " + save.toStdString() + ": no civilization of the score history is called '"
                               + c.civ.toStdString() + "'\n");
        }
    }
}

// Without --max, the scale fits the civilization --civ charts, not the
// player's.
TEST_F(CommandLineWindow, TheScaleFitsTheCivilizationCharted)
{
    const save::SaveImage image = save::openSaveImage(vcl::qt::fromQFileName(Cotm163));
    // The fitting scale for one table: the one --civ charts, or the player's with nullopt; the
    // table is dereferenced unchecked, so the civilization must be one the save has.
    const auto fitted = [&](std::optional<std::string> civ) {
        const std::vector<chart::ScoreTable> tables{
            *civnames::chartedTableOf(image.bytes.data(), image.bytes.size(), civ)};
        return chart::fittingMaxScore(tables);
    };
    // The two scales must differ, or the test could not tell which civilization the box was fitted
    // to.
    ASSERT_NE(fitted("8"), fitted(std::nullopt));
    apply({"--civ", "8", Cotm163});
    EXPECT_EQ(form().MemoMaxScore->Text(), std::to_string(fitted("8")));
    EXPECT_EQ(maxScore(), fitted("8"));
}

// --follow charts the folder given, at the scale given or else at the one
// that fits the save, and names the save in the caption.
class FollowFromTheCommandLine : public CommandLineWindow {
protected:
    // Puts a plain copy of COTM163 in the followed folder as AUTOSAVE.SAV, with a modification
    // time an hour in the past.
    void SetUp() override
    {
        CommandLineWindow::SetUp();
        m_plain = save::openSaveImage(vcl::qt::fromQFileName(Cotm163)).bytes;
        QFile file(m_folder.filePath("AUTOSAVE.SAV"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(m_plain.data()), qint64(m_plain.size()));
        file.close();
        // An hour ago: a save the game is done writing.
        fs::last_write_time(QFile::encodeName(file.fileName()).toStdString(),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // Follows as the command line says, and has the timer look twice.
    void follow(const QStringList &arguments)
    {
        apply(arguments);
        // Two looks of the timer in a row, each settled, so the save is found unchanged from one
        // look to the next before the table and caption are checked.
        for (int look = 0; look < 2; ++look) {
            FormMainProbe::FollowTick(form());
            settle();
        }
        EXPECT_EQ(history(), table());
        const QFileInfo save(m_folder.filePath("AUTOSAVE.SAV"));
        // The caption gives the save's name and its modification time in local time, to the
        // minute.
        EXPECT_EQ(form().Caption(), "Vantorel v.01 - AUTOSAVE.SAV, saved "
                                        + save.lastModified().toString("yyyy-MM-dd HH:mm").toStdString());
    }
    // The expected table, read from the same bytes that were written to the folder.
    chart::ScoreTable table() const { return *history::scoreTableOf(m_plain.data(), m_plain.size()); }
    int32_t fitting() const
    {
        const std::vector<chart::ScoreTable> tables{table()};
        return chart::fittingMaxScore(tables);
    }

    QTemporaryDir m_folder;
    std::vector<uint8_t> m_plain;
};

TEST_F(FollowFromTheCommandLine, AtTheMaximumGiven)
{
    // The given maximum must differ from the fitting one, so the check below shows --max was taken
    // rather than fitted.
    ASSERT_NE(fitting(), 9000);
    follow({"--max", "9000", "--follow", m_folder.path()});
    EXPECT_EQ(maxScore(), 9000);
    EXPECT_EQ(form().MemoMaxScore->Text(), "9000");
}

TEST_F(FollowFromTheCommandLine, AtTheScaleThatFitsWithoutOne)
{
    follow({"--follow", m_folder.path()});
    EXPECT_EQ(maxScore(), fitting());
    EXPECT_EQ(form().MemoMaxScore->Text(), std::to_string(maxScore()));
}

// A missing file and a folder are reported on standard error with their reasons, while the one
// readable save between them is charted and no message box is shown.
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
    // The dialog keeps the last argument given, even though that folder could not be read.
    EXPECT_EQ(vcl::qt::toQFileName(form().OpenDialog->FileName), dir.path());
    // Four colours: one for the box's handler and one for each of the three arguments, readable or
    // not.
    EXPECT_EQ(curveColor(), colours[3]);
    EXPECT_TRUE(m_boxes.empty()) << "no message box";
}

// Open leaves the history of a compressed save unread when its image does
// not begin with "C"; the scale fitted to the saves leaves it out as well.
TEST_F(CommandLineWindow, TheScaleLeavesOutAnImageNotBeginningWithC)
{
    // Two compressed saves with the same history, one image starting "DIV3" and one "CIV3": only
    // the "C" image's scores, up to 7700, raise the fitted scale to 8000; the other leaves the
    // least scale, 1000.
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

// When no save can be read there is nothing to fit, and the box gets 1000, the scale an empty list
// of tables gives.
TEST_F(CommandLineWindow, OnlyUnreadableSavesGiveTheLeastScale)
{
    testing::internal::CaptureStderr();
    apply({Saves + "no-such.SAV"});
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(form().MemoMaxScore->Text(), "1000");
}

} // namespace
