// vantorel-cli decompress, run as a process: the image of compressed and plain
// saves, one clear line for each way a save can be unusable, no partial OUT
// behind, and the usage conventions.
#include "run_cli.h"

#include "core/implode_writer.h"
#include "core/explode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The trailing slash lets tests append a save's file name directly.
const QString Saves = QStringLiteral(VANTOREL_TEST_DATA "/saves/");


QByteArray bytesOf(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

class CliDecompress : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // What the folder holds besides the files the test put there: a failed
    // run must leave nothing, not even its temporary file.
    QStringList files() const
    {
        // Hidden files are included, so a dot-named temporary file left behind would show; sorting
        // by name keeps the list comparisons stable.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
};

TEST_F(CliDecompress, ACompressedSaveBecomesItsImage)
{
    const QString save = Saves + QStringLiteral("COTM162_C3C122_01.SAV");
    const CliRun run = runCli({QStringLiteral("decompress"), save, path(QStringLiteral("image"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_TRUE(run.out.isEmpty());

    const QString expected = path(QStringLiteral("expected"));
    // ExplodeFile writes the reference image to expected and returns 1 on success; the CLI's
    // output must match it byte for byte.
    ASSERT_EQ(ExplodeFile(QFile::encodeName(save).constData(), QFile::encodeName(expected).constData()), 1);
    const QByteArray image = readAll(path(QStringLiteral("image")));
    EXPECT_EQ(image.size(), 2664877);
    EXPECT_TRUE(image == readAll(expected));
    // Only the two images remain: no temporary file from the CLI is left behind.
    EXPECT_EQ(files(), QStringList({QStringLiteral("expected"), QStringLiteral("image")}));
}

TEST_F(CliDecompress, APlainSaveIsCopiedAsItIs)
{
    const QString save = Saves + QStringLiteral("unc-test.sav");
    const CliRun run = runCli({QStringLiteral("decompress"), save, path(QStringLiteral("image"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(readAll(path(QStringLiteral("image"))) == readAll(save));
}

TEST_F(CliDecompress, AnExistingOutIsReplacedOnlyByAWholeImage)
{
    const QString out = path(QStringLiteral("image"));
    writeAll(out, "the image of an earlier run");

    ImplodeWriter good(6);
    good.literals("Civ3 image");
    writeAll(path(QStringLiteral("good.SAV")), bytesOf(good.finish()));
    // Dropping the last 3 bytes leaves a stream without its end, so that run must fail with exit 1
    // and leave the earlier OUT untouched.
    std::vector<uint8_t> cut = ImplodeWriter(6).literals("Civ3 image that ends too soon").finish();
    cut.resize(cut.size() - 3);
    writeAll(path(QStringLiteral("cut.SAV")), bytesOf(cut));

    EXPECT_EQ(runCli({QStringLiteral("decompress"), path(QStringLiteral("cut.SAV")), out}).exitCode, 1);
    EXPECT_EQ(readAll(out), "the image of an earlier run");

    EXPECT_EQ(runCli({QStringLiteral("decompress"), path(QStringLiteral("good.SAV")), out}).exitCode, 0);
    EXPECT_EQ(readAll(out), "Civ3 image");
    // Neither the failed nor the successful run may leave a temporary file in the folder.
    EXPECT_EQ(files(), QStringList({QStringLiteral("cut.SAV"), QStringLiteral("good.SAV"), QStringLiteral("image")}));
}

// Replacing OUT keeps what its owner set: a private image stays private.
TEST_F(CliDecompress, AReplacedOutKeepsItsMode)
{
    const QString save = Saves + QStringLiteral("unc-test.sav");
    const struct {
        QFileDevice::Permissions mode;
        const char *what;
    } cases[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, "0600"},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, "0640"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = path(QStringLiteral("image"));
        writeAll(out, "the image of an earlier run");
        // ReadUser and WriteUser are added in both the set mode and the expected one, so the test
        // can still write and read the file; the CLI must keep the mode as set.
        ASSERT_TRUE(QFile::setPermissions(out, c.mode | QFileDevice::ReadUser | QFileDevice::WriteUser));
        const CliRun run = runCli({QStringLiteral("decompress"), save, out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(readAll(out) == readAll(save));
        EXPECT_EQ(QFile::permissions(out), c.mode | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
}

struct BadSave {
    const char *what;
    QByteArray content;  // the save's bytes; a null array: no file at all
    const char *reason;  // what follows "vantorel-cli: SAVE: "
};

TEST_F(CliDecompress, EachUnusableSaveGetsOneLineAndNoOut)
{
    ImplodeWriter reaching(6);
    // One literal byte, then a copy; the case below labels this as reaching before the first byte.
    reaching.literal('C').copy(10, 5);
    QByteArray truncated = readAll(Saves + QStringLiteral("COTM163_C3C122_01.SAV"));
    truncated.truncate(100000);

    const BadSave cases[] = {
        {"a missing file", QByteArray(), "cannot be read: No such file or directory"},
        {"an empty file", QByteArray(""), "not a saved game: the file is empty"},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n", 8), "not a compressed save"},
        {"coded literals", QByteArray("\x01\x06\x01\xff", 4), "not a compressed save"},
        {"a save cut short", truncated, "truncated stream: the file ends before the end code"},
        {"a copy before the first byte", bytesOf(reaching.finish()),
         "damaged stream: a copy reaches outside the decoded bytes"},
    };
    for (const BadSave &c : cases) {
        SCOPED_TRACE(c.what);
        const QString save = path(QStringLiteral("bad.SAV"));
        // All cases share bad.SAV, so it is removed first; the missing-file case then finds no
        // file.
        QFile::remove(save);
        // A null array means no file. QByteArray("") is empty but not null, so the empty-file case
        // does write a zero-byte file.
        if (!c.content.isNull())
            writeAll(save, c.content);
        const QString out = path(QStringLiteral("image"));

        const CliRun run = runCli({QStringLiteral("decompress"), save, out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), "vantorel-cli: " + save.toStdString() + ": " + c.reason + "\n");
        EXPECT_TRUE(run.out.isEmpty());
        // No case may create OUT, not even a partial one.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(files(), c.content.isNull() ? QStringList() : QStringList({QStringLiteral("bad.SAV")}));
    }

    // A folder given as SAVE gets its own reason text, unlike the errno wording above.
    const CliRun folder = runCli({QStringLiteral("decompress"), m_dir.path(), path(QStringLiteral("image"))});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err.toStdString(), "vantorel-cli: " + m_dir.path().toStdString() + ": cannot be read: it is a folder\n");
}

TEST_F(CliDecompress, AnOutThatCannotBeWrittenIsNamed)
{
    // OUT's parent folder does not exist, so the image cannot be written.
    const QString out = path(QStringLiteral("no-such-folder/image"));
    const CliRun run =
        runCli({QStringLiteral("decompress"), Saves + QStringLiteral("COTM162_C3C122_01.SAV"), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "vantorel-cli: " + out.toStdString() + ": cannot be written: No such file or directory\n");

    // A folder in OUT's place: the image is made, but cannot take its place.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    const CliRun onFolder = runCli(
        {QStringLiteral("decompress"), Saves + QStringLiteral("COTM162_C3C122_01.SAV"), path(QStringLiteral("folder"))});
    EXPECT_EQ(onFolder.exitCode, 1);
    EXPECT_TRUE(onFolder.err.startsWith("vantorel-cli: " + QFile::encodeName(path(QStringLiteral("folder"))) +
                                        ": cannot be written: "))
        << onFolder.err.toStdString();
    // The folder is not counted by files(); an empty list shows that no temporary image was left
    // beside it.
    EXPECT_EQ(files(), QStringList());
}

// A save that cannot be read is named first, even when OUT could not be
// written either: the save is what the user has to fix.
TEST_F(CliDecompress, AMissingSaveIsNamedBeforeABadOut)
{
    const QString save = path(QStringLiteral("missing.SAV"));
    // Both paths are bad, yet only the save's error is reported.
    const CliRun run = runCli({QStringLiteral("decompress"), save, path(QStringLiteral("no-such-folder/image"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "vantorel-cli: " + save.toStdString() + ": cannot be read: No such file or directory\n");
    EXPECT_EQ(files(), QStringList());
}

// An image the disk cuts short, whether the write itself fails (a large
// image) or only the close that writes the rest (a small one), is no image:
// OUT is not made, and the part written is gone. Plain saves, so that the
// only file written is OUT's.
TEST_F(CliDecompress, AnImageTheDiskCutsShortLeavesNoOut)
{
    writeAll(path(QStringLiteral("small.SAV")), "CIV3 a plain save of a few bytes");
    const struct {
        QString save;
        int limit;  // bytes a file may hold
    } cases[] = {
        {path(QStringLiteral("small.SAV")), 10},
        {Saves + QStringLiteral("unc-test.sav"), 100000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.save.toStdString());
        const QString out = path(QStringLiteral("image"));
        QProcess process;
        // This runs in the child before the CLI starts. Ignoring SIGXFSZ makes writes past
        // RLIMIT_FSIZE fail with an error instead of killing the process, so the CLI can report
        // it.
        process.setChildProcessModifier([limit = c.limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &size);
        });
        process.start(QStringLiteral(VANTOREL_CLI), {QStringLiteral("decompress"), c.save, out});
        // Unlike runCli, this asserts that the run finished within the wait.
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.startsWith(("vantorel-cli: " + out + ": cannot be written: ").toUtf8())) << err.constData();
        // unc-test.sav lives in the test data folder, so small.SAV must be the only file here.
        EXPECT_EQ(files(), QStringList({QStringLiteral("small.SAV")}));
    }
}

struct Usage {
    QStringList arguments;
    int exitCode;
    const char *error;  // first line on stderr, empty when none
};

TEST_F(CliDecompress, WrongArgumentsGiveTheUsageLine)
{
    const QString save = Saves + QStringLiteral("COTM162_C3C122_01.SAV");
    const Usage cases[] = {
        {{}, 2, "vantorel-cli: missing arguments"},
        {{save}, 2, "vantorel-cli: missing arguments"},
        {{save, path(QStringLiteral("a")), path(QStringLiteral("b"))}, 2, "vantorel-cli: too many arguments"},
        {{QStringLiteral("--frobnicate"), save, path(QStringLiteral("a"))}, 2,
         "vantorel-cli: Unknown option 'frobnicate'."},
    };
    for (const Usage &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Each case's arguments follow the decompress subcommand.
        const CliRun run = runCli(QStringList{QStringLiteral("decompress")} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const QList<QByteArray> lines = run.err.split('\n');
        // The error line and the usage line must both be present.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].toStdString(), c.error);
        EXPECT_EQ(lines[1].toStdString(), "Usage: vantorel-cli decompress [options] SAVE OUT");
    }
    // No usage error may create a file.
    EXPECT_EQ(files(), QStringList());

    // --help goes to stdout with exit 0, unlike the usage errors, which go to stderr.
    const CliRun help = runCli({QStringLiteral("decompress"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: vantorel-cli decompress [options] SAVE OUT\n")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
}

} // namespace
