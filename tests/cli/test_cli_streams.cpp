// vantorel-cli's own streams and the scale it chooses: render without --max
// draws saves as vantorel draws them and says which maximum it took, and a
// successful run says nothing else on stderr.
#include "run_cli.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const QString Saves = QStringLiteral(VANTOREL_TEST_DATA "/saves/");

// As runCli, with XDG_RUNTIME_DIR unset, as under cron or in a container.
CliRun runBare(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return runCli(arguments, QString(), environment);
}

class Streams : public ::testing::Test {
protected:
    QString out(const char *name) { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(Streams, RenderWithoutMaxTakesTheScaleThatFitsAndSaysSo)
{
    struct Case {
        const char *name;
        QStringList saves;
        const char *chosen;
    } cases[] = {
        {"two compressed saves", {Saves + "COTM162_C3C122_01.SAV", Saves + "COTM163_C3C122_01.SAV"}, "2000"},
        {"a plain save", {Saves + "unc-test.sav"}, "1000"},
        // Not a save: nothing to fit, so the least scale.
        {"no score history", {Saves + "README.md"}, "1000"},
    };
    for (const Case &c : cases) {
        const CliRun fitted = runBare(QStringList{"render", "-o", out("fitted.png")} + c.saves);
        ASSERT_EQ(fitted.exitCode, 0) << c.name << ": " << fitted.err.constData();
        EXPECT_EQ(fitted.err.toStdString(), std::string("vantorel-cli: --max ") + c.chosen + "\n") << c.name;
        EXPECT_TRUE(fitted.out.isEmpty()) << c.name;

        // The same picture as typing that maximum, which says nothing.
        const CliRun typed = runBare(QStringList{"render", "--max", c.chosen, "-o", out("typed.png")} + c.saves);
        ASSERT_EQ(typed.exitCode, 0) << c.name;
        EXPECT_EQ(typed.err.toStdString(), "") << c.name;
        EXPECT_EQ(QImage(out("fitted.png")), QImage(out("typed.png"))) << c.name;
    }
}

// A plain save whose history holds the player's scores, one entry per turn
// listing civilization 1 alone: turn, year, count 1, then id, power, score
// and culture. N entries give N - 1 slots, so one more entry closes it.
QByteArray plainSave(const std::vector<int32_t> &scores)
{
    QByteArray save("CIV3");
    save += QByteArray(20, '\0');
    auto put = [&save](int32_t value) {
        for (int b = 0; b < 4; ++b)
            save += char((uint32_t(value) >> (8 * b)) & 0xFF);
    };
    save += "HIST";
    put(int32_t(scores.size()) + 1);
    put(1);  // the civilizations in the game
    std::vector<int32_t> entries = scores;
    entries.push_back(0);
    for (size_t turn = 0; turn < entries.size(); ++turn) {
        for (int32_t value : {int32_t(turn), -4000, 1, 1, 0, entries[turn], 0})
            put(value);
    }
    return save;
}

TEST_F(Streams, TheChosenMaximumAtItsLimits)
{
    struct Case {
        const char *name;
        std::vector<int32_t> values;
        const char *chosen;
    } cases[] = {
        {"highest mean exactly 3000", {3000, 3000, 3000}, "3000"},
        {"highest mean 3001", {3000, 3002}, "4000"},
        {"highest mean 0", {0, 0, 0}, "1000"},
        {"every mean negative", {-700, -20}, "1000"},
        {"the peak counts, not the last mean", {100, 9000, 0, 0}, "5000"},
    };
    for (const Case &c : cases) {
        const QString save = out("crafted.SAV");
        writeAll(save, plainSave(c.values));
        const CliRun run = runBare({"render", "-o", out("crafted.png"), save});
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.err.toStdString(), std::string("vantorel-cli: --max ") + c.chosen + "\n") << c.name;
    }
}

TEST_F(Streams, ASuccessfulRunWritesNothingToStderr)
{
    const QStringList runs[] = {
        {"render", "-o", out("empty.png")},
        {"render", "--max", "3000", "-o", out("max.png"), Saves + "unc-test.sav"},
        {"history", Saves + "unc-test.sav"},
        {"decompress", Saves + "COTM162_C3C122_01.SAV", out("plain.SAV")},
        {"--version"},
        {"--help"},
    };
    for (const QStringList &arguments : runs) {
        const CliRun run = runBare(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.toStdString(), "") << arguments.join(' ').toStdString();
    }
}

// A table or list that cannot be written is a failure, named on stderr,
// not a success that printed nothing.
TEST_F(Streams, AStdoutThatCannotBeWrittenIsAFailure)
{
    const QString game = m_dir.filePath("home/.local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete/Saves");
    ASSERT_TRUE(QDir().mkpath(game));
    ASSERT_TRUE(QFile::copy(Saves + "unc-test.sav", game + "/unc-test.SAV"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.filePath("home"));
    environment.remove(QStringLiteral("WINEPREFIX"));
    const struct {
        QStringList arguments;
        const char *err;
    } cases[] = {
        {{"history", Saves + "unc-test.sav"}, "vantorel-cli: stdout: cannot write the table\n"},
        {{"history", "--all", Saves + "unc-test.sav"}, "vantorel-cli: stdout: cannot write the table\n"},
        {{"saves"}, "vantorel-cli: stdout: cannot write the list\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(VANTOREL_CLI), c.arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardError().toStdString(), c.err);
    }
}

// Only render draws, so only render starts a window platform: with one
// named that does not exist, the other commands run all the same, and
// render, which honours the choice, cannot.
TEST_F(Streams, OnlyRenderNeedsAWindowPlatform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    const struct {
        QStringList arguments;
        bool runs;
    } cases[] = {
        {{"history", Saves + "unc-test.sav"}, true},
        {{"decompress", Saves + "COTM162_C3C122_01.SAV", out("plain.SAV")}, true},
        {{"saves"}, true},
        {{"--version"}, true},
        {{"render", "--max", "1000", "-o", out("chart.png")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments, m_dir.path(), environment);
        EXPECT_EQ(run.exitCode == 0, c.runs) << run.err.constData();
    }
    EXPECT_FALSE(QFile::exists(out("chart.png")));
}

TEST_F(Streams, EveryHelpEndsWithANewline)
{
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"render", "--help"},
                                         QStringList{"history", "--help"}, QStringList{"decompress", "--help"}}) {
        const CliRun run = runBare(arguments);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_FALSE(run.out.isEmpty());
        EXPECT_TRUE(run.out.endsWith('\n')) << arguments.join(' ').toStdString();
    }
}

} // namespace
