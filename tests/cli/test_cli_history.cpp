// vantorel-cli history, run as a process: the table of the real saves, the
// running mean as the chart computes it, every civilization's rows with
// --all, synthetic saves of both shapes, and the exit codes.
#include "run_cli.h"

#include "core/chart.h"
#include "core/history_writer.h"
#include "core/implode_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <vector>

namespace {

// The name is appended as it is to the shared test data folder.
QString savePath(const QString &name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/saves/") + name;
}

// A civilization's score by turn, from a walked history.
std::map<int, int32_t> playerScores(const QString &csvPath, const QByteArray &civ = "1")
{
    // Keyed by turn: a turn listed twice for the civilization keeps its last score, and a turn
    // that does not list it has no key. CivGivesThatCivilizationsTable relies on that absence
    // through count.
    std::map<int, int32_t> scores;
    const QList<QByteArray> lines = readAll(csvPath).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {  // after turn,date,civ_id,power,score,culture
        const QList<QByteArray> row = lines[i].split(',');
        // The civilization is matched as text, so "1" does not match "01". Field 0 is the turn and
        // field 4 the score. The trailing empty line has a single field and is skipped.
        if (row.size() >= 5 && row[2] == civ)
            scores[row[0].toInt()] = row[4].toInt();
    }
    return scores;
}

const QByteArray AllHeader = "turn,year,civ,power,score,culture,victory_points,name\n";

// One parsed line of the default table. The mean stays text so that its exact spelling is
// compared, not a value near it.
struct Row {
    int entry;
    int32_t score;
    std::string mean;
};

// The CSV's lines after the header; an empty result if the header is wrong.
std::vector<Row> rows(const QByteArray &csv)
{
    QList<QByteArray> lines = csv.split('\n');
    // The isEmpty check comes first so that takeFirst has a line to take. takeLast requires the
    // text to end with a newline, since split then leaves an empty last piece; any other ending
    // gives an empty table.
    if (lines.isEmpty() || lines.takeFirst() != "entry,score,mean" || lines.takeLast() != "")
        return {};
    std::vector<Row> result;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(',');
        // A line without exactly three fields rejects the whole table, so the size assertion that
        // follows fails instead of comparing partial rows.
        if (fields.size() != 3)
            return {};
        result.push_back({fields[0].toInt(), fields[1].toInt(), fields[2].toStdString()});
    }
    return result;
}

std::string shortest(double value)
{
    char text[64];
    // ptr points just past the last character written; 64 bytes hold any double in this form.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A save in the test data, paired with the CSV of its history walked in advance.
struct RealSave {
    const char *name;
    const char *history;
    // The last turn in the walked history is entries - 1, as AllGivesEveryCivilizationsRows
    // checks. The default table's entry i holds turn i - 1 only while i < entries, so that newest
    // turn appears in --all's rows but not in the table.
    int entries;       // N in the section
    // Split on spaces and indexed by civ - 1, so each name must be a single word, as all four
    // lists are.
    const char *civs;  // the names of civilizations 1, 2, ..., as vantorel-cli civs gives them
};

// vantorel-cli in a home folder of its own, so that no game installed on the
// machine running the tests lends its names.
CliRun runAtHome(const QStringList &arguments)
{
    // The folder lives until the function returns, after runCli has given back the finished run,
    // and is removed then.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The machine's WINEPREFIX is dropped for the same reason as HOME: it cannot lead the program
    // to a game installed there.
    environment.remove(QStringLiteral("WINEPREFIX"));
    return runCli(arguments, QString(), environment);
}

class CliHistoryRealSave : public testing::TestWithParam<RealSave> {};

TEST_P(CliHistoryRealSave, PrintsThePlayersScoresAndTheirRunningMean)
{
    const RealSave &save = GetParam();
    const CliRun run = runCli({QStringLiteral("history"), savePath(QString::fromLatin1(save.name))});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.err, QByteArray());

    const std::vector<Row> table = rows(run.out);
    // The table always has chart::Entries rows, however long the save's history is; entries past
    // it are zero.
    ASSERT_EQ(table.size(), size_t(chart::Entries));
    const std::map<int, int32_t> scores = playerScores(savePath(QString::fromLatin1(save.history)));
    // Fed the expected scores in order, as the chart is, so the mean it gives, spelled by
    // shortest, must match the program's text byte for byte.
    chart::RunningMean mean;
    for (int i = 1; i <= chart::Entries; ++i) {
        const Row &row = table[size_t(i - 1)];
        // For COTM162, with 239 entries, entries 1 to 238 hold turns 0 to 237 and every later
        // entry wants 0. at() throws if a turn is missing, and gtest reports the throw as a
        // failure.
        const int32_t want = i < save.entries ? scores.at(i - 1) : 0;
        ASSERT_EQ(row.entry, i);
        ASSERT_EQ(row.score, want) << "entry " << i;
        ASSERT_EQ(row.mean, shortest(mean.add(want))) << "entry " << i;
    }
}

// --all is the walked history itself, row for row, with an empty
// victory_points column (none of these games keeps victory points), and the
// civilization's name.
TEST_P(CliHistoryRealSave, AllGivesEveryCivilizationsRows)
{
    const RealSave &save = GetParam();
    const QByteArray walked = readAll(savePath(QString::fromLatin1(save.history)));
    // The header is checked here so that the loop below, starting at index 1, compares only data
    // rows.
    ASSERT_TRUE(walked.startsWith("turn,date,civ_id,power,score,culture\n"));

    const CliRun run = runAtHome({QStringLiteral("history"), QStringLiteral("--all"),
                                  savePath(QString::fromLatin1(save.name))});
    const QList<QByteArray> names = QByteArray(save.civs).split(' ');
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.err, QByteArray());
    ASSERT_TRUE(run.out.startsWith(AllHeader)) << run.out.left(100).constData();

    QList<QByteArray> want = walked.split('\n');
    QList<QByteArray> got = run.out.split('\n');
    // Both outputs must end with a newline; dropping the empty last piece leaves the same count of
    // lines, header included, on each side.
    ASSERT_EQ(want.takeLast(), "");
    ASSERT_EQ(got.takeLast(), "");
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 1; i < want.size(); ++i) {
        const int civ = want[i].split(',')[2].toInt();
        ASSERT_TRUE(civ >= 1 && civ <= names.size()) << want[i].constData();
        // A --all line is the walked line plus an empty victory_points field and the name, e.g. a
        // COTM162 row of civilization 2 gains ",,Spain".
        ASSERT_EQ(got[i], want[i] + ",," + names[civ - 1]) << "line " << i + 1;
    }
    EXPECT_EQ(want.last().split(',').first().toInt(), save.entries - 1);  // the newest entry too
}

// --civ 1 is the table without it; another civilization's table runs until
// the first turn that no longer lists it.
TEST_P(CliHistoryRealSave, CivGivesThatCivilizationsTable)
{
    const RealSave &save = GetParam();
    const QString path = savePath(QString::fromLatin1(save.name));
    const QString history = savePath(QString::fromLatin1(save.history));
    // The stdout of --civ 1 must equal that of the plain run, byte for byte.
    EXPECT_EQ(runCli({QStringLiteral("history"), QStringLiteral("--civ"), QStringLiteral("1"), path}).out,
              runCli({QStringLiteral("history"), path}).out);

    // Civilizations 2 and 4 are named in each of the four saves, whose lists hold at least four
    // names.
    for (const int civ : {2, 4}) {
        SCOPED_TRACE(civ);
        const CliRun run = runCli({QStringLiteral("history"), QStringLiteral("--civ"),
                                   QString::number(civ), path});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const std::vector<Row> table = rows(run.out);
        ASSERT_EQ(table.size(), size_t(chart::Entries));
        const std::map<int, int32_t> scores = playerScores(history, QByteArray::number(civ));
        bool listed = true;
        for (int i = 1; i <= chart::Entries; ++i) {
            // Once false, listed stays false: a civilization missing from one turn gets zeros for
            // that entry and every later one, even if a later turn lists it again.
            listed = listed && i < save.entries && scores.count(i - 1);
            ASSERT_EQ(table[size_t(i - 1)].score, listed ? scores.at(i - 1) : 0) << "entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, CliHistoryRealSave,
                         testing::Values(RealSave{"COTM162_C3C122_01.SAV", "COTM162_C3C122_01.hist.csv", 239,
                                                  "England Spain France Zululand Celts Japan Scandinavia Germany "
                                                  "Byzantines"},
                                         RealSave{"COTM163_C3C122_01.SAV", "COTM163_C3C122_01.hist.csv", 245,
                                                  "Japan Germany China Iroquois Scandinavia Zululand Persia Egypt"},
                                         RealSave{"unc-test.sav", "unc-test.hist.csv", 259,
                                                  "England Celts Mongols Korea"},
                                         RealSave{"space-race-victory.SAV", "space-race-victory.hist.csv", 434,
                                                  "Russia Arabia Inca Rome Spain Babylon Germany India"}),
                         [](const auto &info) {
                             // Cut at the first dot, with dashes as underscores, e.g.
                             // "unc-test.sav" becomes unc_test and "space-race-victory.SAV"
                             // becomes space_race_victory.
                             std::string name = info.param.name;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The first lines of COTM162 worked by hand: the player scored nothing for
// three turns, and the means are written without trailing digits.
TEST(CliHistory, FirstLinesOfCotm162)
{
    const CliRun run = runCli({QStringLiteral("history"), savePath(QStringLiteral("COTM162_C3C122_01.SAV"))});
    ASSERT_EQ(run.exitCode, 0);
    // The means in this text: 23/4 = 5.75, (23+35)/5 = 11.6 and (58+42)/6 = 16.666666666666668,
    // each written as shortest would.
    EXPECT_TRUE(run.out.startsWith("entry,score,mean\n"
                                   "1,0,0\n"
                                   "2,0,0\n"
                                   "3,0,0\n"
                                   "4,23,5.75\n"
                                   "5,35,11.6\n"
                                   "6,42,16.666666666666668\n"))
        << run.out.left(200).constData();
}

// A save cut near its end still holds the whole history: the window charts
// it, so the table is printed, with a warning that the save is damaged.
TEST(CliHistory, DamagedSaveWithItsHistoryIntactPrintsWithAWarning)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString whole = savePath(QStringLiteral("COTM162_C3C122_01.SAV"));
    const QByteArray save = readAll(whole);
    const QString cut = scratch.filePath(QStringLiteral("cut.SAV"));
    // The first 98% of the bytes, rounded down by integer division; the rest of the test requires
    // the history to lie before the cut.
    writeAll(cut, save.left(save.size() * 98 / 100));

    const CliRun run = runCli({QStringLiteral("history"), cut});
    EXPECT_EQ(run.exitCode, 0);
    // Only the prefix is fixed; the warning's own words come from the decoding.
    EXPECT_TRUE(run.err.startsWith(("vantorel-cli: " + cut + ": warning: ").toUtf8())) << run.err.constData();
    // The damaged save's table must equal the whole save's, so the cut costs no row.
    EXPECT_EQ(run.out, runCli({QStringLiteral("history"), whole}).out);
}

TEST(CliHistory, NothingToPrintExitsOne)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString noTag = scratch.filePath(QStringLiteral("plain.SAV"));
    // The text ends in letters split by a space, so no section is found and the exact "no score
    // history found" reason is expected.
    writeAll(noTag, QByteArray("CIV3 a plain save without the section, HIS T"));
    const QString empty = scratch.filePath(QStringLiteral("empty.SAV"));
    writeAll(empty, QByteArray());
    const QString rejected = scratch.filePath(QStringLiteral("coded.SAV"));
    // Four bytes that do not begin with 'C'; the reason is left to the decoder, so only the prefix
    // is checked.
    writeAll(rejected, QByteArray("\x01\x06\x00\x00", 4));
    const QString cutEarly = scratch.filePath(QStringLiteral("cut.SAV"));
    // The first 20000 bytes of COTM163, a cut too early to keep the history.
    writeAll(cutEarly, readAll(savePath(QStringLiteral("COTM163_C3C122_01.SAV"))).left(20000));

    const struct {
        QString path;
        QString reason;  // empty: any text the decoder gives
    } cases[] = {
        {noTag, QStringLiteral("no score history found")},
        {empty, QStringLiteral("empty file")},
        {scratch.path(), QStringLiteral("is a directory")},
        {scratch.filePath(QStringLiteral("missing.SAV")), QStringLiteral("No such file or directory")},
        {rejected, QString()},
        {cutEarly, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const CliRun run = runCli({QStringLiteral("history"), c.path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QByteArray());
        const QByteArray prefix = ("vantorel-cli: " + c.path + ": ").toUtf8();
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(run.err.startsWith(prefix)) << run.err.constData();
            // A failure of the decoding must not be reported as a missing section; this line keeps
            // the two messages apart.
            EXPECT_FALSE(run.err.contains("no score history")) << run.err.constData();
        } else {
            EXPECT_EQ(run.err, prefix + c.reason.toUtf8() + '\n');
        }
    }
}

TEST(CliHistory, UsageErrorsExitTwo)
{
    const QString save = savePath(QStringLiteral("unc-test.sav"));
    const QString civ = QStringLiteral("--civ");
    // The cases cover no save, two saves, an unknown option, a --civ without its value, values
    // past the int range on either side, and --civ combined with --all. The last is refused with a
    // name and with a number alike.
    const QStringList cases[] = {
        {QStringLiteral("history")},
        {QStringLiteral("history"), save, save},
        {QStringLiteral("history"), QStringLiteral("--frobnicate"), save},
        {QStringLiteral("history"), save, civ},
        {QStringLiteral("history"), civ, QStringLiteral("99999999999"), save},
        {QStringLiteral("history"), civ, QStringLiteral("-2147483649"), save},
        {QStringLiteral("history"), civ, QStringLiteral("japan"), QStringLiteral("--all"), save},
        {QStringLiteral("history"), civ, QStringLiteral("2"), QStringLiteral("--all"), save},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun run = runCli(arguments);
        // Usage errors exit 2, unlike the exit 1 of a save with nothing to print, and print
        // nothing on stdout.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_TRUE(run.err.startsWith("vantorel-cli: ")) << run.err.constData();
    }
}

TEST(CliHistory, HelpNamesTheSave)
{
    const CliRun run = runCli({QStringLiteral("history"), QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("SAVE")) << run.out.constData();
    EXPECT_TRUE(run.out.contains("--civ <N|NAME>")) << run.out.constData();
    EXPECT_TRUE(run.out.contains("--all")) << run.out.constData();
    EXPECT_TRUE(run.out.contains("victory_points")) << run.out.constData();
}

// Saves written here, in both shapes, plain and compressed: a game of 60
// turns whose 8 civilizations, civilization 1 listed last, fall to 5 at turn
// 20 and to 2 at turn 45.
struct SyntheticSave {
    const char *name;
    // The count passed to HistoryWriter::arrays. The cases use 4, and 5 in the cases named for
    // victory points.
    int arrays;
    // When set, the finished image goes through implodeImage before it is written.
    bool compressed;
};

class CliHistorySynthetic : public testing::TestWithParam<SyntheticSave> {
protected:
    static constexpr int Turns = 60;

    // Runs before each test, so each test gets its own save in its own scratch folder. m_writer
    // keeps what it wrote, which lets allRows rebuild the expected output.
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_writer.raw("CIV3 a synthetic game ").arrays(GetParam().arrays).hist(Turns)
            .turnsPlayerLast(8, 0, 20).turnsPlayerLast(5, 20, 45).turns(2, 45, Turns);
        std::vector<uint8_t> image = m_writer.done();
        // Compression is applied to the finished image, so both shapes carry the same history and
        // must print the same rows.
        if (GetParam().compressed)
            image = implodeImage(image);
        m_save = m_scratch.filePath(QStringLiteral("game.SAV"));
        writeAll(m_save, QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())));
    }

    // The rows --all should print: every entry the writer wrote.
    QByteArray allRows() const
    {
        QByteArray csv = AllHeader;
        for (const history::Entry &entry : m_writer.written()) {
            for (const history::CivRecord &civ : entry.civs) {
                csv += QByteArray::number(entry.turn) + ',' + QByteArray::number(entry.year) + ','
                    + QByteArray::number(civ.id) + ',' + QByteArray::number(civ.power) + ','
                    + QByteArray::number(civ.score) + ',' + QByteArray::number(civ.culture) + ',';
                // The comma after culture is always written; victory points fill the column only
                // when the entry holds them, and the column is empty otherwise.
                if (civ.victoryPoints)
                    csv += QByteArray::number(*civ.victoryPoints);
                // A save of no rules and no leaders names nobody.
                csv += ",civ " + QByteArray::number(civ.id) + '\n';
            }
        }
        return csv;
    }

    // Declared before m_save and kept for the whole test, so the save's folder exists for every
    // run in it.
    QTemporaryDir m_scratch;
    HistoryWriter m_writer;
    QString m_save;
};

TEST_P(CliHistorySynthetic, AllGivesEveryCivilizationsTrueRows)
{
    const CliRun run = runCli({QStringLiteral("history"), QStringLiteral("--all"), m_save});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.err, QByteArray());
    // The whole stdout is compared, header and final newline included.
    EXPECT_EQ(run.out, allRows());
}

// Civilization 1's table, as the window charts it, and civilization 4's,
// which ends when it is eliminated: the scores the writer gave them
// (HistoryWriter::civs), turn by turn.
TEST_P(CliHistorySynthetic, TableGivesTheCivilizationsTrueScores)
{
    const struct {
        QStringList options;
        int32_t civ;
        // Civilization 1 ends at Turns - 1 = 59, so entry 60 is 0. Civilization 4, among the five
        // left, ends at 45, and civilization 7, gone after the first twenty turns, ends at 20.
        int lastEntry;  // entries 1 to it hold the scores, 0 after
    } cases[] = {
        {{}, 1, Turns - 1},
        {{QStringLiteral("--civ"), QStringLiteral("1")}, 1, Turns - 1},
        {{QStringLiteral("--civ"), QStringLiteral("4")}, 4, 45},
        {{QStringLiteral("--civ"), QStringLiteral("7")}, 7, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.civ);
        const CliRun run = runCli(QStringList{QStringLiteral("history")} + c.options + QStringList{m_save});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.err, QByteArray());
        const std::vector<Row> table = rows(run.out);
        ASSERT_EQ(table.size(), size_t(chart::Entries));
        chart::RunningMean mean;
        for (int i = 1; i <= chart::Entries; ++i) {
            // The writer gives civ * 1000 + turn, and entry i holds turn i - 1: civilization 4's
            // entry 10 wants 4009.
            const int32_t want = i <= c.lastEntry ? c.civ * 1000 + (i - 1) : 0;
            ASSERT_EQ(table[size_t(i - 1)].score, want) << "entry " << i;
            ASSERT_EQ(table[size_t(i - 1)].mean, shortest(mean.add(want))) << "entry " << i;
        }
    }
}

TEST_P(CliHistorySynthetic, CivilizationNeverListedExitsOne)
{
    // 9 is outside the game's eight. 0 and -1 parse as numbers, so they are refused with exit 1 as
    // absent from the history, not with exit 2 as usage errors.
    for (const char *civ : {"9", "0", "-1"}) {
        SCOPED_TRACE(civ);
        const CliRun run = runCli({QStringLiteral("history"), QStringLiteral("--civ"),
                                   QString::fromLatin1(civ), m_save});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QByteArray());
        // The value is quoted as it was given.
        EXPECT_EQ(run.err, ("vantorel-cli: " + m_save + ": civilization " + civ
                            + " does not appear in the score history\n")
                               .toUtf8());
    }
}

// The names are already valid gtest names, so they are used as they stand.
INSTANTIATE_TEST_SUITE_P(Shapes, CliHistorySynthetic,
                         testing::Values(SyntheticSave{"FourArraysPlain", 4, false},
                                         SyntheticSave{"FourArraysCompressed", 4, true},
                                         SyntheticSave{"VictoryPointsPlain", 5, false},
                                         SyntheticSave{"VictoryPointsCompressed", 5, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Like the window, the history is searched only in an image that begins with
// "C": the same compressed history behind another first byte is no save.
TEST(CliHistory, OnlyAnImageBeginningWithCIsSearched)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const char first : {'C', 'D'}) {
        SCOPED_TRACE(first);
        HistoryWriter writer;
        // Three entries of civilization 1 alone, scoring 7500, 7600 and 7700; only the first byte
        // of the image differs between the two runs.
        writer.raw(std::string(1, first) + "IV3").hist(3).entry({{1, 7500}}).entry({{1, 7600}}).entry({{1, 7700}});
        // Both images are compressed, so the first byte is not visible in the file as written.
        const std::vector<uint8_t> save = implodeImage(writer.done());
        const QString path = scratch.filePath(QStringLiteral("%1.SAV").arg(first));
        writeAll(path, QByteArray(reinterpret_cast<const char *>(save.data()), qsizetype(save.size())));

        const CliRun run = runCli({QStringLiteral("history"), path});
        if (first == 'C') {
            EXPECT_EQ(run.exitCode, 0) << run.err.constData();
            // Entry 3 is 0, so its mean is (7500+7600+0)/3 and only "3,0," is checked.
            EXPECT_TRUE(run.out.startsWith("entry,score,mean\n1,7500,7500\n2,7600,7550\n3,0,")) << run.out.left(100).constData();
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, QByteArray());
            // A compressed image with another first byte gets the same message as a save without
            // the section.
            EXPECT_EQ(run.err, ("vantorel-cli: " + path + ": no score history found\n").toUtf8());
        }
    }
}

// A history cut off right after its count still claims its entries: the
// table is all zeros, and the warning says that none could be read.
TEST(CliHistory, ACountThatEndsTheSaveIsWarnedOf)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    HistoryWriter writer;
    // The count of 50 is the last thing in the image, with no entry after it.
    writer.raw("CIV3 a game cut off after its count HIST").int32(50);
    const std::vector<uint8_t> image = writer.done();
    const QString save = scratch.filePath(QStringLiteral("cut.SAV"));
    writeAll(save, QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())));

    const CliRun run = runCli({QStringLiteral("history"), save});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, ("vantorel-cli: " + save + ": warning: the score history claims 50 entries, of which 0 could be read\n").toUtf8());
    const std::vector<Row> table = rows(run.out);
    ASSERT_EQ(table.size(), size_t(chart::Entries));
    // Every entry of the table is 0, not just those past the count.
    for (const Row &row : table)
        ASSERT_EQ(row.score, 0) << "entry " << row.entry;
}

// A section that stops before the count it claims is printed as far as it
// goes, with a warning, in every form.
TEST(CliHistory, HistoryEndingEarlyPrintsWithAWarning)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    HistoryWriter writer;
    writer.raw("CIV3").arrays(5).hist(50).turns(3, 0, 30).entry(HistoryWriter::civs(3, 30), 40);
    const std::vector<uint8_t> image = writer.done();
    const QString save = scratch.filePath(QStringLiteral("short.SAV"));
    writeAll(save, QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())));

    const QByteArray warning = ("vantorel-cli: " + save
                                + ": warning: the score history claims 50 entries, of which 30 "
                                  "could be read\n")
                                   .toUtf8();
    for (const QStringList &options : {QStringList{}, QStringList{QStringLiteral("--all")}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const CliRun run = runCli(QStringList{QStringLiteral("history")} + options + QStringList{save});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, warning);
        // The default table is always its header plus chart::Entries rows. --all prints its header
        // plus a row for each civilization of each read entry: 1 + 30 * 3 = 91 lines.
        EXPECT_EQ(run.out.count('\n'), options.isEmpty() ? chart::Entries + 1 : 1 + 30 * 3);
    }
}

} // namespace
