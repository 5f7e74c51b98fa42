// vantorel-cli's own streams and the scale it chooses: render without --max
// draws saves as vantorel draws them and says which maximum it took, a
// successful run says nothing else on stderr, and a temporary folder that
// cannot take a compressed save's image is named in the failure, not the
// save.
#include "run_cli.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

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

// A compressed save is decompressed into a private temporary file in TMPDIR
// before any command reads it. When that file cannot be written, the save
// is not at fault: every command that reads a save fails with status 1 on a
// line that names the temporary folder and why, and writes nothing else.
// The two ways the folder fails hold for root as for anyone: the file size
// limit stops the file's writes as a full disk does (the signal it would
// raise is ignored), and a folder the user may not write, which root may,
// is tried as user 65534.
TEST_F(Streams, ATemporaryFolderThatCannotTakeTheImageIsNamed)
{
    const QString save = Saves + "COTM163_C3C122_01.SAV";
    const QString tmp = out("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QStringList commands[] = {
        {"history", save},
        {"history", "--all", save},
        {"civs", save},
        {"decompress", save, out("plain.SAV")},
        {"render", "--max", "3000", "-o", out("chart.png"), save},
        {"render", "-o", out("chart.png"), save},
    };
    struct Failure {
        const char *name;
        std::function<void()> inChild;
        QString error;
    } failures[] = {
        {"a folder the user may not write",
         [] {
             if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                 _exit(99);
         },
         "cannot make a temporary file to decompress " + save + " into: Permission denied"},
        {"a full disk",
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "cannot write the temporary file to decompress " + save + " into: File too large"},
    };
    // Others may enter the test's folder (user 65534 must reach the files in
    // it), but nobody may write the temporary folder but root.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(QFile::setPermissions(tmp, QFileDevice::Permissions(0x5555)));
    // Qt's runtime folder, which render's Qt would otherwise make in TMPDIR.
    const QString runtime = out("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::Permissions(0x7700)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", tmp);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    for (const Failure &failure : failures) {
        for (const QStringList &command : commands) {
            SCOPED_TRACE(failure.name + (": " + command.join(' ').toStdString()));
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setChildProcessModifier(failure.inChild);
            process.start(QStringLiteral(VANTOREL_CLI), command);
            ASSERT_TRUE(process.waitForFinished(120000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 1);
            const std::string line = ("vantorel-cli: " + tmp + ": " + failure.error + "\n").toStdString();
            const std::string err = process.readAllStandardError().toStdString();
            if (command.first() == "render") {
                // Qt, which render starts first, may say on its own that
                // user 65534 has no runtime folder of theirs.
                EXPECT_TRUE(err.ends_with(line)) << err;
                EXPECT_EQ(err.find("vantorel-cli: "), err.size() - line.size()) << err;
            } else {
                EXPECT_EQ(err, line);
            }
            EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
            EXPECT_FALSE(QFile::exists(out("plain.SAV")));
            EXPECT_FALSE(QFile::exists(out("chart.png")));
            EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
        // The full disk is tried in a folder the user may write.
        ASSERT_TRUE(QFile::setPermissions(tmp, QFileDevice::Permissions(0x7755)));
    }
}

} // namespace
