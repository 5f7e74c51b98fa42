// vantorel-cli civs, and the names in history, run as a process in a home
// folder of its own: the real saves, a scenario-like save of names a CSV must
// quote, the installed game's rules, history --civ by name and --all's name
// column, and the exit codes.
#include "run_cli.h"

#include "core/civs_writer.h"
#include "core/implode_writer.h"
#include "core/wine_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// googletest finds this overload by argument-dependent lookup and prints a failing QByteArray as
// quoted text rather than as raw bytes.
void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

using civs::Bytes;
using civs::RaceRecord;

// The trailing slash lets tests append a save's file name directly.
const QString SavesDir = QStringLiteral(VANTOREL_TEST_DATA "/saves/");

QByteArray bytesOf(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A scenario whose names need quoting in a CSV, and a name two civilizations
// share: slot 1 plays Japan, 2 Russia, 3 Rome, 4 nobody the save names, and
// 5 a second Japan, under another leader.
std::vector<RaceRecord> scenarioRaces()
{
    // The save chooses among these ten race slots. Slots left default-constructed are races that
    // no civilization uses.
    std::vector<RaceRecord> races(10);
    races[0] = civs::barbarians();
    races[1] = {"Rome, the Eternal", "Romans", "Roman", "Caesar \"the Great\"", 1};
    races[5] = {"Russia", "Russians", "Russian", "Catherine", 9};
    races[8] = {"Japan", "Japanese", "Japanese", "Tokugawa", 4};
    races[9] = {"Japan", "Japanese", "Japanese", "Meiji", 11};
    return races;
}

// Fields holding a comma are quoted, and inner quotes are doubled. Civ 4 has no race, so it gets
// the placeholder name "civ 4", empty fields and source none. The barbarians in slot 0 get no
// line.
const QByteArray ScenarioCivs = "civ,name,noun,adjective,leader,colour,source\n"
                                "1,Japan,Japanese,Japanese,Tokugawa,4,save\n"
                                "2,Russia,Russians,Russian,Catherine,9,save\n"
                                "3,\"Rome, the Eternal\",Romans,Roman,\"Caesar \"\"the Great\"\"\",1,save\n"
                                "4,civ 4,,,,,none\n"
                                "5,Japan,Japanese,Japanese,Meiji,11,save\n";

class CliCivs : public ::testing::Test {
protected:
    // A failed temporary directory stops the test here, before any run could write elsewhere.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_scratch.isValid());
    }

    // vantorel-cli with this home and no WINEPREFIX, so that no game
    // installed on the machine running the tests lends its names.
    CliRun run(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        // Without this, a WINEPREFIX in the test runner's environment would pass through to the
        // child.
        environment.remove(QStringLiteral("WINEPREFIX"));
        return runCli(arguments, QString(), environment);
    }

    QString write(const QString &name, const Bytes &bytes)
    {
        // Saves go in m_scratch, apart from the home folder that the CLI is given as HOME.
        const QString path = m_scratch.filePath(name);
        writeAll(path, bytesOf(bytes));
        return path;
    }

    QString scenarioSave(bool compressed = false)
    {
        // The race list maps civ to race slot: civ 0 to 0 (barbarians), 1 to 8 (Japan, Tokugawa),
        // 2 to 5 (Russia), 3 to 1 (Rome), 4 to -1 (none), and 5 to 9 (Japan, Meiji). This is what
        // ScenarioCivs expects.
        const Bytes image = civs::saveImage(civs::rulesCopy(civs::raceSection(scenarioRaces())),
                                            {0, 8, 5, 1, -1, 9}, civs::scoreHistory(5, 4));
        // The two forms get different file names, and implodeImage produces the compressed one
        // from the same image.
        return write(compressed ? "scenario.SAV" : "scenario-plain.SAV", compressed ? implodeImage(image) : image);
    }

    // The Steam edition's Conquests folder in this home.
    QString steamConquests() const
    {
        // InstalledGameNamesAGameOnTheStandardRules puts conquests.biq here and expects source
        // "game", so the CLI finds installations under HOME at this path.
        return m_home.path()
            + "/.local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete/Conquests";
    }

    QTemporaryDir m_home;
    QTemporaryDir m_scratch;
};

// The real saves: the scenarios named by their own rules, the games on the
// standard rules by the standard civilizations.
TEST_F(CliCivs, RealSavesNameEveryCivilization)
{
    // For these saves every expected line is known, source column included.
    const struct {
        const char *save;
        QByteArray csv;
    } cases[] = {
        {"COTM163_C3C122_01.SAV", "civ,name,noun,adjective,leader,colour,source\n"
                                  "1,Japan,Japanese,Japanese,Tokugawa,4,save\n"
                                  "2,Germany,Germans,German,Bismarck,6,save\n"
                                  "3,China,Chinese,Chinese,Mao,5,save\n"
                                  "4,Iroquois,Iroquois,Iroquois,Hiawatha,8,save\n"
                                  "5,Scandinavia,Vikings,Viking,Ragnar Lodbrok,8,save\n"
                                  "6,Zululand,Zulu,Zulu,Shaka,3,save\n"
                                  "7,Persia,Persians,Persian,Xerxes,10,save\n"
                                  "8,Egypt,Egyptians,Egyptian,Cleopatra,3,save\n"},
        {"unc-test.sav", "civ,name,noun,adjective,leader,colour,source\n"
                         "1,England,English,English,Elizabeth,2,standard\n"
                         "2,Celts,Celts,Celtic,Brennus,4,standard\n"
                         "3,Mongols,Mongols,Mongol,Temujin,3,standard\n"
                         "4,Korea,Koreans,Korean,Wang Kon,6,standard\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.save);
        const CliRun result = run({QStringLiteral("civs"), SavesDir + c.save});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, QByteArray());
        EXPECT_EQ(result.out, c.csv);
    }
    // For these saves, only the shape of the CSV and the civ count are checked.
    const struct {
        const char *save;
        int civs;
    } others[] = {{"COTM162_C3C122_01.SAV", 9}, {"space-race-victory.SAV", 8}};
    for (const auto &c : others) {
        SCOPED_TRACE(c.save);
        const CliRun result = run({QStringLiteral("civs"), SavesDir + c.save});
        EXPECT_EQ(result.exitCode, 0);
        // The output ends with a newline, so split leaves an empty last element; takeLast checks
        // for it and removes it, leaving the header plus one line per civilization.
        QList<QByteArray> lines = result.out.split('\n');
        ASSERT_EQ(lines.takeLast(), "");
        ASSERT_EQ(lines.size(), 1 + c.civs);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Splitting on bare commas assumes these saves have no quoted names; any quoted comma
            // would give more than seven fields and fail the assert.
            const QList<QByteArray> fields = lines[i].split(',');
            ASSERT_EQ(fields.size(), 7) << lines[i].constData();
            // Civ numbers must run 1, 2, 3... in line order.
            EXPECT_EQ(fields[0].toInt(), i);
            EXPECT_FALSE(fields[1].isEmpty());
            EXPECT_TRUE(fields[6] == "save" || fields[6] == "standard") << lines[i].constData();
        }
    }
}

TEST_F(CliCivs, ScenarioSaveInBothForms)
{
    // The plain image and the imploded save must give identical output and no stderr.
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        const CliRun result = run({QStringLiteral("civs"), scenarioSave(compressed)});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, QByteArray());
        EXPECT_EQ(result.out, ScenarioCivs);
    }
}

// A game on the standard rules takes the installed game's names where its
// conquests.biq has them: here race 9 only.
TEST_F(CliCivs, InstalledGameNamesAGameOnTheStandardRules)
{
    ASSERT_TRUE(QDir().mkpath(steamConquests() + "/Saves"));
    std::vector<RaceRecord> races(10);
    // Only race 9 carries names in the installed rules; the other slots stay default.
    races[9] = {"Nippon", "Nihonjin", "Nihon", "Ieyasu", 14};
    writeAll(steamConquests() + "/conquests.biq",
             bytesOf(implodeImage(civs::rulesCopy(civs::raceSection(races), "BICX"))));
    // The race list {0, 9, 6} gives civ 1 race 9, which takes Nippon from the installed game, and
    // civ 2 race 6, which keeps the standard Russia.
    const QString save = write("standard.SAV", civs::saveImage(civs::rulesCopy(), {0, 9, 6}, civs::scoreHistory(2, 3)));

    const CliRun result = run({QStringLiteral("civs"), save});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "civ,name,noun,adjective,leader,colour,source\n"
                          "1,Nippon,Nihonjin,Nihon,Ieyasu,14,game\n"
                          "2,Russia,Russians,Russian,Catherine,9,standard\n");
}

// Conquests installed in a Wine prefix, whose conquests.biq renames race 6
// (Russia in the standard rules) to Muscovy: for a game on the standard
// rules every command takes the installed game's names. civs and history
// --all name civilization 2 Muscovy, and history --civ and render --civ take
// its names, and no longer the standard one.
TEST_F(CliCivs, AWinePrefixsConquestsNamesTheCivilizationsOfEveryCommand)
{
    // The prefix lies inside the temporary home, so nothing outside the test's folders is used.
    const QString prefix = m_home.path() + "/prefix";
    const Bytes rules = civs::renamingRules();
    fake::installConquests(prefix.toStdString(), std::string(rules.begin(), rules.end()));
    const QString save = write("standard.SAV", civs::standardRulesSave());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("WINEPREFIX"), prefix);
    // Unlike run(), this passes WINEPREFIX through, so the CLI sees the fake installation.
    const auto cli = [&](const QStringList &arguments) { return runCli(arguments, QString(), environment); };

    const CliRun civs = cli({QStringLiteral("civs"), save});
    EXPECT_EQ(civs.exitCode, 0) << civs.err.constData();
    const QList<QByteArray> lines = civs.out.split('\n');
    // Four elements: the header, civs 1 and 2, and the empty element after the final newline.
    ASSERT_EQ(lines.size(), 4) << civs.out.constData();
    EXPECT_TRUE(lines[1].startsWith("1,Japan,") && lines[1].endsWith(",standard")) << lines[1].constData();
    EXPECT_EQ(lines[2], "2,Muscovy,Muscovites,Muscovite,Ivan,9,game");

    const CliRun all = cli({QStringLiteral("history"), QStringLiteral("--all"), save});
    EXPECT_EQ(all.exitCode, 0) << all.err.constData();
    QList<QByteArray> rows = all.out.split('\n');
    ASSERT_EQ(rows.takeLast(), "");
    // The header plus 2 * 3 data rows. The third field is the civ number, and each row ends with
    // that civ's name.
    ASSERT_EQ(rows.size(), 1 + 2 * 3);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QByteArray civ = rows[i].split(',')[2];
        EXPECT_TRUE(rows[i].endsWith(civ == "2" ? ",Muscovy" : ",Japan")) << rows[i].constData();
    }

    // This output is the reference that each lookup by name below must reproduce.
    const CliRun byNumber = cli({QStringLiteral("history"), QStringLiteral("--civ"), QStringLiteral("2"), save});
    ASSERT_EQ(byNumber.exitCode, 0);
    const QString first = m_scratch.filePath(QStringLiteral("first.png"));
    const QString second = m_scratch.filePath(QStringLiteral("second.png"));
    // One chart without --civ and one with civ 2 selected; the two images must differ.
    ASSERT_EQ(cli({QStringLiteral("render"), QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("-o"),
                   first, save})
                  .exitCode,
              0);
    ASSERT_EQ(cli({QStringLiteral("render"), QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("--civ"),
                   QStringLiteral("2"), QStringLiteral("-o"), second, save})
                  .exitCode,
              0);
    // Civilization 7 is not in the save: opening it leaves the chart as the
    // box left it.
    const QString none = m_scratch.filePath(QStringLiteral("none.png"));
    // An absent civ still renders with exit 0, and the chart is left as the box leaves it; that
    // image is the reference for unmatched names.
    ASSERT_EQ(cli({QStringLiteral("render"), QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("--civ"),
                   QStringLiteral("7"), QStringLiteral("-o"), none, save})
                  .exitCode,
              0);
    ASSERT_NE(QImage(first), QImage(second));
    ASSERT_NE(QImage(none), QImage(second));
    // The installed game's name, noun, adjective and leader each select civ 2, in any letter case.
    for (const char *name : {"Muscovy", "muscovites", "MUSCOVITE", "ivan"}) {
        SCOPED_TRACE(name);
        const CliRun history = cli({QStringLiteral("history"), QStringLiteral("--civ"), name, save});
        EXPECT_EQ(history.exitCode, 0) << history.err.constData();
        EXPECT_EQ(history.out, byNumber.out);
        const QString png = m_scratch.filePath(QStringLiteral("named.png"));
        const CliRun render = cli({QStringLiteral("render"), QStringLiteral("--max"), QStringLiteral("1000"),
                                   QStringLiteral("--civ"), name, QStringLiteral("-o"), png, save});
        EXPECT_EQ(render.exitCode, 0) << render.err.constData();
        EXPECT_EQ(QImage(png), QImage(second));
    }
    // Russia and Catherine are the standard rules' names for race 6. Once the installed game
    // renames it, history rejects them with exit 1, while render exits 0 and draws the same image
    // as civ 7.
    for (const char *name : {"Russia", "catherine"}) {
        SCOPED_TRACE(name);
        // The expected message carries the program name and the save's path ahead of the reason.
        const QString error = "vantorel-cli: " + save + ": no civilization of the score history is called '" + name
            + "'";
        const CliRun history = cli({QStringLiteral("history"), QStringLiteral("--civ"), name, save});
        EXPECT_EQ(history.exitCode, 1);
        EXPECT_EQ(history.err, (error + "; vantorel-cli civs SAVE lists the names\n").toUtf8());
        // render draws what the window shows: the save lacks that
        // civilization, as it lacks civilization 7.
        const QString png = m_scratch.filePath(QStringLiteral("unnamed.png"));
        const CliRun render = cli({QStringLiteral("render"), QStringLiteral("--max"), QStringLiteral("1000"),
                                   QStringLiteral("--civ"), name, QStringLiteral("-o"), png, save});
        EXPECT_EQ(render.exitCode, 0) << render.err.constData();
        EXPECT_EQ(QImage(png), QImage(none));
    }
}

TEST_F(CliCivs, HistoryCivTakesANameInAnyCase)
{
    const QString save = scenarioSave();
    const auto table = [&](const QString &civ) {
        const CliRun result = run({QStringLiteral("history"), QStringLiteral("--civ"), civ, save});
        EXPECT_EQ(result.exitCode, 0) << civ.toStdString() << ": " << result.err.constData();
        return result.out;
    };
    // Name, noun and leader match regardless of case, quotes in the leader included. The
    // placeholder "civ 4" matches too.
    EXPECT_EQ(table(QStringLiteral("russia")), table(QStringLiteral("2")));
    EXPECT_EQ(table(QStringLiteral("ROMANS")), table(QStringLiteral("3")));
    EXPECT_EQ(table(QStringLiteral("caesar \"THE GREAT\"")), table(QStringLiteral("3")));
    EXPECT_EQ(table(QStringLiteral("meiji")), table(QStringLiteral("5")));
    EXPECT_EQ(table(QStringLiteral("Civ 4")), table(QStringLiteral("4")));
    // Checks that different civs give different tables, so the equalities above cannot pass on
    // identical output.
    EXPECT_NE(table(QStringLiteral("2")), table(QStringLiteral("3")));
}

TEST_F(CliCivs, HistoryCivByNameOnRealSaves)
{
    const struct {
        const char *save;
        const char *name;
        const char *number;
    } cases[] = {
        {"COTM162_C3C122_01.SAV", "zulu", "4"},
        {"COTM163_C3C122_01.SAV", "Tokugawa", "1"},
        {"space-race-victory.SAV", "INCA", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString save = SavesDir + c.save;
        const CliRun byName = run({QStringLiteral("history"), QStringLiteral("--civ"), c.name, save});
        EXPECT_EQ(byName.exitCode, 0) << byName.err.constData();
        // A name must select the same table as the civ number it stands for in that save.
        EXPECT_EQ(byName.out, run({QStringLiteral("history"), QStringLiteral("--civ"), c.number, save}).out);
    }
}

TEST_F(CliCivs, HistoryCivNameThatIsNotThereOrShared)
{
    const QString save = scenarioSave();
    const QString prefix = "vantorel-cli: " + save + ": ";
    const struct {
        QString civ;
        QString error;
    } cases[] = {
        {QStringLiteral("japan"), QStringLiteral("'japan' names more than one civilization: civ 1 (Japan) and civ 5 "
                                                 "(Japan); give its number")},
        {QStringLiteral("Japanese"), QStringLiteral("'Japanese' names more than one civilization: civ 1 (Japan) and "
                                                    "civ 5 (Japan); give its number")},
        {QStringLiteral("two"), QStringLiteral("no civilization of the score history is called 'two'; "
                                               "vantorel-cli civs SAVE lists the names")},
        {QStringLiteral("1.5"), QStringLiteral("no civilization of the score history is called '1.5'; "
                                               "vantorel-cli civs SAVE lists the names")},
        {QStringLiteral("6"), QStringLiteral("civilization 6 does not appear in the score history")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.civ.toStdString());
        const CliRun result = run({QStringLiteral("history"), QStringLiteral("--civ"), c.civ, save});
        EXPECT_EQ(result.exitCode, 1);
        // A failed lookup writes nothing to stdout; the one error line goes to stderr.
        EXPECT_EQ(result.out, QByteArray());
        EXPECT_EQ(result.err, (prefix + c.error + '\n').toUtf8());
    }
}

TEST_F(CliCivs, HistoryAllEndsEachRowWithTheName)
{
    const CliRun result = run({QStringLiteral("history"), QStringLiteral("--all"), scenarioSave(true)});
    EXPECT_EQ(result.exitCode, 0);
    QList<QByteArray> lines = result.out.split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    // The header plus 4 * 5 = 20 data rows, each for one of civs 1 to 5.
    ASSERT_EQ(lines.size(), 1 + 4 * 5);
    EXPECT_EQ(lines[0], "turn,year,civ,power,score,culture,victory_points,name");
    const QByteArray names[] = {"Japan", "Russia", "\"Rome, the Eternal\"", "civ 4", "Japan"};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int civ = lines[i].split(',')[2].toInt();
        ASSERT_TRUE(civ >= 1 && civ <= 5) << lines[i].constData();
        // The victory_points column is empty in these rows, hence the ",," before the name. The
        // Rome name keeps its CSV quoting.
        EXPECT_TRUE(lines[i].endsWith(",," + names[civ - 1])) << lines[i].constData();
    }
}

TEST_F(CliCivs, NothingToNameExitsOne)
{
    // Without a score-history argument, the save has no history to take names from.
    const QString noHistory = write("no-history.SAV", civs::saveImage(civs::rulesCopy(), {0, 9}));
    const struct {
        QString path;
        QByteArray error;
    } cases[] = {
        {noHistory, "no score history found"},
        {m_scratch.filePath(QStringLiteral("missing.SAV")), "No such file or directory"},
        {m_scratch.path(), "is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const CliRun result = run({QStringLiteral("civs"), c.path});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, QByteArray());
        // Each failure is a single line: program, path, then the reason.
        EXPECT_EQ(result.err, "vantorel-cli: " + c.path.toUtf8() + ": " + c.error + '\n');
    }
}

// A real save cut near its end keeps its history, rules and leaders: the
// names are printed, with a warning that the save is damaged.
TEST_F(CliCivs, DamagedSaveNamesWithAWarning)
{
    const QString whole = SavesDir + "COTM162_C3C122_01.SAV";
    const QByteArray save = readAll(whole);
    const QString cut = m_scratch.filePath(QStringLiteral("cut.SAV"));
    // Keeps the first 98% of the bytes by integer arithmetic: a 1,000,000-byte save keeps 980,000.
    writeAll(cut, save.left(save.size() * 98 / 100));
    const CliRun result = run({QStringLiteral("civs"), cut});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.startsWith(("vantorel-cli: " + cut + ": warning: ").toUtf8())) << result.err.constData();
    // The cut save must name exactly what the whole save names.
    EXPECT_EQ(result.out, run({QStringLiteral("civs"), whole}).out);
}

TEST_F(CliCivs, UsageErrorsExitTwo)
{
    const QString save = SavesDir + "unc-test.sav";
    // Missing SAVE, two SAVEs, and an unknown option are each usage errors with exit 2.
    const QStringList cases[] = {
        {QStringLiteral("civs")},
        {QStringLiteral("civs"), save, save},
        {QStringLiteral("civs"), QStringLiteral("--frobnicate"), save},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, QByteArray());
        EXPECT_TRUE(result.err.startsWith("vantorel-cli: ")) << result.err.constData();
    }
}

TEST_F(CliCivs, HelpNamesTheColumns)
{
    const CliRun result = run({QStringLiteral("civs"), QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains("civ,name,noun,adjective,leader,colour,source")) << result.out.constData();
    EXPECT_TRUE(result.out.contains("SAVE")) << result.out.constData();
    // The top-level help must list the civs subcommand on its own indented line.
    EXPECT_TRUE(run({QStringLiteral("--help")}).out.contains("\n  civs ")) << "vantorel-cli --help";
}

} // namespace
