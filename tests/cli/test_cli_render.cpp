// vantorel-cli render, run as a process: the picture is the window's client
// area after the actions, pixel for pixel.
#include "run_cli.h"

#include "core/history_writer.h"
#include "core/implode_writer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString Saves = QStringLiteral(VANTOREL_TEST_DATA "/saves/");

bool isBlack(const QImage &image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

// Black rows of the chart square at column x.
std::vector<int> blackRows(const QImage &image, int x)
{
    std::vector<int> rows;
    for (int y = 41; y <= 498; ++y)
        if (isBlack(image, x, y))
            rows.push_back(y);
    return rows;
}

class Render : public ::testing::Test {
protected:
    QString out(const char *name) { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Render, DrawsTheGridOfTheTypedMaximum)
{
    const CliRun run = runCli({"render", "--max", "7125", "-o", out("grid.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QImage image(out("grid.png"));
    ASSERT_EQ(image.size(), QSize(540, 540));
    EXPECT_EQ(blackRows(image, 300), (std::vector<int>{56, 119, 182, 245, 308, 371, 434, 497}));
    // The strips hide the lines outside the chart square.
    EXPECT_FALSE(isBlack(image, 20, 497));
}

TEST_F(Render, ACompressedSaveIsDrawnOverAPlainOne)
{
    const QString both = out("both.png");
    ASSERT_EQ(runCli({"render", "--max", "1000", "-o", both, Saves + "unc-test.sav",
                      Saves + "COTM162_C3C122_01.SAV"}).exitCode, 0);
    const QString plain = out("plain.png");
    ASSERT_EQ(runCli({"render", "--max", "1000", "-o", plain, Saves + "unc-test.sav"}).exitCode, 0);
    const QString compressed = out("compressed.png");
    ASSERT_EQ(runCli({"render", "--max", "1000", "-o", compressed, Saves + "COTM162_C3C122_01.SAV"}).exitCode, 0);

    // Every curve pixel of the plain save's picture is still there under
    // the compressed save's curve.
    const QImage a(plain), b(both), c(compressed);
    const QRgb face = a.pixel(300, 300);
    int plainPixels = 0, kept = 0, added = 0;
    for (int y = 42; y < 497; ++y) {
        for (int x = 42; x < 498; ++x) {
            if (isBlack(a, x, y) || a.pixel(x, y) == face)
                continue;
            ++plainPixels;
            kept += b.pixel(x, y) != face;
        }
        for (int x = 42; x < 498; ++x)
            added += b.pixel(x, y) != face && a.pixel(x, y) == face && !isBlack(b, x, y);
    }
    EXPECT_GT(plainPixels, 100);
    EXPECT_EQ(kept, plainPixels);
    EXPECT_GT(added, 100);
    EXPECT_NE(b, c);
}

// Opened after typing N, a compressed save is drawn over the reference curve
// the box drew: every pixel of that curve is still there.
TEST_F(Render, ACompressedSaveIsDrawnOverTheReferenceCurve)
{
    ASSERT_EQ(runCli({"render", "--max", "1000", "-o", out("typed.png")}).exitCode, 0);
    ASSERT_EQ(runCli({"render", "--max", "1000", "-o", out("opened.png"), Saves + "COTM162_C3C122_01.SAV"}).exitCode, 0);
    const QImage typed(out("typed.png")), opened(out("opened.png"));
    const QRgb face = typed.pixel(300, 300);
    int curvePixels = 0, kept = 0;
    for (int y = 42; y < 497; ++y) {
        for (int x = 42; x < 498; ++x) {
            if (isBlack(typed, x, y) || typed.pixel(x, y) == face)
                continue;
            ++curvePixels;
            kept += opened.pixel(x, y) == typed.pixel(x, y);
        }
    }
    EXPECT_GT(curvePixels, 300);
    EXPECT_EQ(kept, curvePixels);
    EXPECT_NE(opened, typed);
}

// Each side is set, whichever the other is: one side left at the designed
// 540 still gets the other one its size.
TEST_F(Render, SizeSetsTheClientArea)
{
    for (const QSize size : {QSize(800, 600), QSize(800, 540), QSize(540, 800), QSize(540, 540), QSize(541, 539)}) {
        const QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(runCli({"render", "--size", text, "--max", "1000", "-o", out("sized.png")}).exitCode, 0);
        const QImage image(out("sized.png"));
        ASSERT_EQ(image.size(), size);
        // The chart fills what it is given: the baseline moves with the
        // height, the maximum's line stays at the top.
        EXPECT_TRUE(isBlack(image, size.width() / 2, size.height() - 43));
        EXPECT_TRUE(isBlack(image, size.width() / 2, 41));
    }
}

TEST_F(Render, WritesChartPngByDefault)
{
    const CliRun run = runCli({"render"}, m_dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(QFile::exists(out("chart.png")));
}

TEST_F(Render, BadInputWritesNoPicture)
{
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *message;
    } cases[] = {
        {"missing save", {Saves + "unc-test.sav", m_dir.filePath("missing.SAV")}, 1, "missing.SAV: "},
        {"a folder", {m_dir.path()}, 1, "is a directory"},
        {"bad size", {"--size", "0x10"}, 2, "--size"},
        {"size not a size", {"--size", "big"}, 2, "--size"},
        {"size with more after it", {"--size", "800x600px"}, 2, "--size"},
        {"size with more before it", {"--size", "w800x600"}, 2, "--size"},
        {"unknown option", {"--colour", "red"}, 2, "Usage: vantorel-cli render"},
    };
    for (const Case &c : cases) {
        const QString png = out("bad.png");
        const CliRun run = runCli(QStringList{"render", "-o", png} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.constData();
        EXPECT_FALSE(QFile::exists(png)) << c.name;
    }
}

// The sides' limits are sizes a user may ask for. An accepted size is drawn
// and then fails only at the write into a folder that is not there, which
// spares encoding a picture of 8192 by 8192 pixels.
TEST_F(Render, SizeLimitsAreInclusive)
{
    const struct {
        const char *size;
        int exitCode;
        const char *message;
    } cases[] = {
        {"1x1", 1, "cannot write the picture"},
        {"8192x8192", 1, "cannot write the picture"},
        {"08192x00001", 1, "cannot write the picture"},
        {"8193x1", 2, "--size takes WIDTHxHEIGHT, each from 1 to 8192"},
        {"1x8193", 2, "--size takes WIDTHxHEIGHT, each from 1 to 8192"},
        {"10x0", 2, "--size takes WIDTHxHEIGHT, each from 1 to 8192"},
        {"0x10", 2, "--size takes WIDTHxHEIGHT, each from 1 to 8192"},
        {"0x0", 2, "--size takes WIDTHxHEIGHT, each from 1 to 8192"},
    };
    const QString png = out("no-such-folder/chart.png");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const CliRun run = runCli({"render", "--size", c.size, "-o", png});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    }
}

// Clear after typing N puts the reference curve back in white: the same
// curve, every pixel of its colour now white, and nothing else changed in
// the chart square.
TEST_F(Render, ClearRedrawsTheReferenceCurveInWhite)
{
    ASSERT_EQ(runCli({"render", "--max", "3000", "-o", out("typed.png")}).exitCode, 0);
    const CliRun run = runCli({"render", "--max", "3000", "--clear", "-o", out("cleared.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.err, QByteArray());
    const QImage typed(out("typed.png")), cleared(out("cleared.png"));
    std::optional<QRgb> curve;  // the colour typing drew the curve in
    int whitened = 0, otherwise = 0;
    for (int y = 41; y <= 498; ++y) {
        for (int x = 41; x <= 498; ++x) {
            const QRgb before = typed.pixel(x, y) & 0xFFFFFF, after = cleared.pixel(x, y) & 0xFFFFFF;
            if (before == after)
                continue;
            if (after == 0xFFFFFF && (!curve || *curve == before)) {
                curve = before;
                ++whitened;
            } else {
                ++otherwise;
            }
        }
    }
    EXPECT_GT(whitened, 300);
    EXPECT_EQ(otherwise, 0);

    // A compressed save opened after Clear is drawn over the white curve;
    // only the grid, drawn again with it, crosses the curve.
    ASSERT_EQ(runCli({"render", "--max", "3000", "--clear", "-o", out("opened.png"), Saves + "COTM162_C3C122_01.SAV"}).exitCode, 0);
    const QImage opened(out("opened.png"));
    int white = 0, keptWhite = 0;
    for (int y = 41; y <= 498; ++y) {
        for (int x = 41; x <= 498; ++x) {
            if ((cleared.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                continue;
            ++white;
            keptWhite += (opened.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF || isBlack(opened, x, y);
        }
    }
    EXPECT_GT(white, 300);
    EXPECT_EQ(keptWhite, white);
    EXPECT_NE(opened, cleared);
}

// A compressed save whose image does not begin with "C" is no save to the
// window, which leaves its history unread; the scale fitted without --max
// leaves it out as well.
TEST_F(Render, TheFittedScaleLeavesOutAnImageNotBeginningWithC)
{
    for (const char first : {'C', 'D'}) {
        SCOPED_TRACE(first);
        HistoryWriter writer;
        writer.raw(std::string(1, first) + "IV3").hist(3).entry({{1, 7500}}).entry({{1, 7600}}).entry({{1, 7700}});
        const std::vector<uint8_t> save = implodeImage(writer.done());
        const QString path = out(first == 'C' ? "c.SAV" : "d.SAV");
        writeAll(path, QByteArray(reinterpret_cast<const char *>(save.data()), qsizetype(save.size())));

        const CliRun run = runCli({"render", "-o", out("fitted.png"), path});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, first == 'C' ? "vantorel-cli: --max 8000\n" : "vantorel-cli: --max 1000\n");
    }
}

// A picture that cannot be written whole leaves no part of itself behind.
// The file size limit stops the write after a few bytes; the signal it
// would raise is ignored, so the write fails as it does on a full disk.
TEST_F(Render, APictureCutShortLeavesNoFile)
{
    const QString png = out("cut.png");
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(VANTOREL_CLI), {"render", "--max", "3000", "-o", png});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "vantorel-cli: " + png.toStdString() + ": cannot write the picture\n");
    EXPECT_FALSE(QFile::exists(png));
}

// An OUT the user may not write is not theirs to replace, nor to remove:
// it is left as it was. Root may write any file, so there the command runs
// as user 65534, who may still remove files from the open folder.
TEST_F(Render, AnOutThatCannotBeOpenedIsLeftAlone)
{
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)));
    const QString png = out("theirs.png");
    writeAll(png, "someone else's picture");
    ASSERT_TRUE(QFile::setPermissions(png, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setChildProcessModifier([] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
    });
    process.start(QStringLiteral(VANTOREL_CLI), {"render", "--max", "3000", "-o", png});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains(": cannot write the picture\n"));
    EXPECT_EQ(readAll(png), "someone else's picture");
}
