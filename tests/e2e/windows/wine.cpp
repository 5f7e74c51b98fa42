/*
 * Runs the win64 Windows programs under Wine for the end-to-end tests and compares what they draw
 * with the Linux render. SetUp checks the build and the shared prefix, makes a Desktop and puts
 * Wine's variables into its environment. Tests then start vantorel.exe through start, run other
 * programs to their end through wine, and compare pictures through expectRenders, which uses
 * renderOnWindows and lightTheSamePixels. TearDown undoes drawOwnFrames' registry value, then ends
 * the wineserver before dropping the desktop, so the next test finds the shared prefix idle.
 */
#include "wine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace e2e::windows {

namespace {

const QString Wine = QStringLiteral(VANTOREL_WINE);
const QString Wineserver = QStringLiteral(VANTOREL_WINESERVER);
constexpr int Strip = 41;  // the width of each strip around the chart square
const QString X11Driver = QStringLiteral("HKCU\\Software\\Wine\\X11 Driver");

QString artifactFolder()
{
    const QString folder = QStringLiteral(VANTOREL_E2E_ARTIFACTS);
    // mkpath also succeeds when the folder already exists, so every call leaves it in place before
    // a picture is saved there.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString win64File(const QString &relativePath)
{
    // An empty variable counts as unset and falls back to the configured folder.
    QString folder = qEnvironmentVariable("VANTOREL_WIN64_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(VANTOREL_WIN64_DIR);
    return QDir(folder).filePath(relativePath);
}

QString missingWin64Programs()
{
    QStringList missing;
    // Every missing program is collected, so one message names all of them, joined by " and ".
    for (const char *program : {"src/vantorel.exe", "src/cli/vantorel-cli.exe", "tests/vcl/conformance/test_conformance.exe"})
        if (!QFileInfo(win64Program(program)).isFile())
            missing << win64Program(program);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("the Windows leg needs the win64 build, and %1 is missing: build it with "
                          "`cmake --preset win64 && cmake --build --preset win64` (scripts/windows-test.sh does), "
                          "or point VANTOREL_WIN64_DIR at a win64 build folder")
        .arg(missing.join(QStringLiteral(" and ")));
}

QString prefix()
{
    return QStringLiteral(VANTOREL_E2E_WINEPREFIX);
}

QString driveC()
{
    return prefix() + QStringLiteral("/drive_c");
}

QString dosPath(const QString &unixPath)
{
    // A relative path is first resolved against the current folder, then "/tmp/a/render.png"
    // becomes "Z:\tmp\a\render.png".
    QString path = QFileInfo(unixPath).absoluteFilePath();
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + path;
}

void useWine(Desktop &desktop)
{
    // No debugging output, no offer to install Mono or Gecko, which nothing
    // here needs, and no desktop menu entries made for the Start menu's.
    desktop.setVariable(QStringLiteral("WINEPREFIX"), prefix());
    desktop.setVariable(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    desktop.setVariable(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
}

void endWineserver(const QProcessEnvironment &environment)
{
    // -k ends the programs and the server; -w then waits until the server
    // has written the registry and gone, so the next test finds it whole.
    for (const char *option : {"-k", "-w"}) {
        // Each option is its own wineserver run, -k strictly before -w; a run still going after 30
        // s is killed, then given 5 s more to be reaped.
        QProcess server;
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(Wineserver, {QString::fromLatin1(option)});
        if (!server.waitForFinished(30000))
            server.kill();
        server.waitForFinished(5000);
    }
}

// ---------------------------------------------------------------------------
// The test

void WineTest::SetUp()
{
    const QString missing = missingWin64Programs();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    ASSERT_TRUE(QFileInfo(prefix() + QStringLiteral("/system.reg")).isFile())
        << "no Wine prefix at " << prefix().toStdString()
        << ": ctest makes it with the test windows_prefix (ctest -L windows), or run WinePrefix.MadeAfresh";
    m_desktop = std::make_unique<Desktop>();
    ASSERT_TRUE(m_desktop->ok()) << m_desktop->error().toStdString();
    useWine(*m_desktop);
}

void WineTest::TearDown()
{
    // Only a test that called drawOwnFrames removes the value, so later tests on the shared prefix
    // get the window manager's frames again; this needs the desktop's environment, hence it comes
    // before the reset.
    if (m_ownFrames)
        wine({QStringLiteral("reg"), QStringLiteral("delete"), X11Driver, QStringLiteral("/v"),
              QStringLiteral("Decorated"), QStringLiteral("/f")});
    // SetUp may have failed before the desktop was made or ready; then no wineserver was started
    // through it.
    if (m_desktop && m_desktop->ok())
        endWineserver(m_desktop->environment());
    m_desktop.reset();
}

std::unique_ptr<Vantorel> WineTest::start(const QStringList &arguments, const QString &title, const QString &program)
{
    // With no program given, vantorel.exe is started; the Windows program is the first argument
    // Wine gets.
    const QString exe = program.isEmpty() ? win64Program("src/vantorel.exe") : program;
    return std::make_unique<Vantorel>(*m_desktop, QStringList{exe} + arguments, Wine, title);
}

WineRun WineTest::wine(const QStringList &arguments, int timeoutMs)
{
    WineRun run;
    QProcess process;
    process.setProcessEnvironment(m_desktop->environment());
    // In the child, PR_SET_PDEATHSIG makes the kernel send SIGKILL to wine when the thread that
    // started it dies, so a crashing test leaves no Windows program behind.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(Wine, arguments);
    // A program that never starts returns exitCode -1 with empty output.
    if (!process.waitForStarted(10000))
        return run;
    // Closing stdin gives a program that reads it end of input instead of a wait until the
    // timeout.
    process.closeWriteChannel();
    // After a timeout or a crash, exitCode stays -1; whatever output there was is still read
    // below.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QImage WineTest::renderOnWindows(QSize size, const QStringList &arguments)
{
    // The temporary folder and the PNG are deleted on return, after QImage has loaded the file.
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("render.png"));
    const WineRun run = wine(QStringList{win64Program("src/cli/vantorel-cli.exe"), QStringLiteral("render"),
                                         QStringLiteral("--size"),
                                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                         QStringLiteral("-o"), dosPath(output)}
                             + arguments);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "vantorel-cli.exe render " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " ended with " << run.exitCode << ": " << run.err.toStdString();
        return {};
    }
    // A missing or unreadable PNG gives a null image, which lightTheSamePixels reports as a
    // missing picture.
    return QImage(output).convertToFormat(QImage::Format_RGB32);
}

void WineTest::expectRenders(Vantorel &app, const QStringList &arguments, const QString &name)
{
    QStringList onWindows;
    for (const QString &argument : arguments) {
        const QFileInfo file(argument);
        // Only absolute paths of existing files are translated, so options and relative names such
        // as "--grid" pass unchanged.
        onWindows << (file.isAbsolute() && file.isFile() ? dosPath(argument) : argument);
    }
    const QSize size = app.clientSize();
    const QImage windows = renderOnWindows(size, onWindows);
    // First only the chart square is compared, then the whole client area less cursor and box
    // frames, then the Windows render against the Linux render made from the untranslated
    // arguments.
    EXPECT_TRUE(showsPicture(app, windows, outsideTheChartSquare(size), name));
    std::vector<Mask> masks = cursorMask();
    for (const Mask &frame : boxFrameMask())
        masks.push_back(frame);
    EXPECT_TRUE(showsPicture(app, windows, masks, name + QStringLiteral("-client")));
    EXPECT_TRUE(lightTheSamePixels(windows, render(size, arguments), name + QStringLiteral("-linux")));
}

bool WineTest::drawOwnFrames()
{
    // Set before any try, so TearDown removes the value even when every try fails.
    m_ownFrames = true;
    // reg.exe, the first program of a fresh wineserver, now and then ends
    // with 1 while the prefix's services start; writing the value again is
    // harmless.
    for (int tries = 0; tries < 3; ++tries) {
        // Up to three tries, with a one-second pause before the second and the third only.
        if (tries)
            QThread::msleep(1000);
        if (wine({QStringLiteral("reg"), QStringLiteral("add"), X11Driver, QStringLiteral("/v"),
                  QStringLiteral("Decorated"), QStringLiteral("/t"), QStringLiteral("REG_SZ"), QStringLiteral("/d"),
                  QStringLiteral("N"), QStringLiteral("/f")})
                .exitCode
            == 0)
            return true;
    }
    return false;
}

bool WineTest::systemMenu(Vantorel &app, const QString &command, bool maximized)
{
    // For Maximize the keys are "F10 Left Down x".
    if (!app.activate() || !app.key(QStringLiteral("F10 Left Down ") + command))
        return false;
    return pollUntil(10000, [&] {
        const QSize size = app.clientSize();
        // Maximize needs both sides past 540; Restore needs exactly 540 by 540, checked for up to
        // 10 s.
        return maximized ? size.width() > 540 && size.height() > 540 : size == QSize(540, 540);
    });
}

// ---------------------------------------------------------------------------
// Pictures

QRect chartSquare(QSize client)
{
    // For a 540 by 540 client this gives QRect(41, 41, 458, 458), covering x and y from 41 to 498.
    return QRect(Strip, Strip, client.width() - 2 * Strip, client.height() - 2 * Strip);
}

std::vector<Mask> outsideTheChartSquare(QSize client)
{
    const int width = client.width(), height = client.height();
    // The four strips overlap at the corners; together they cover everything outside chartSquare.
    return {{QRect(0, 0, width, Strip), "the top strip"},
            {QRect(0, height - Strip, width, Strip), "the bottom strip"},
            {QRect(0, 0, Strip, height), "the left strip"},
            {QRect(width - Strip, 0, Strip, height), "the right strip"}};
}

namespace {

// The pixels of the chart square that differ from its background.
QImage litPixels(const QImage &picture)
{
    const QImage square = picture.copy(chartSquare(picture.size()));
    QHash<QRgb, int> counts;
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x)
            ++counts[square.pixel(x, y) & 0xFFFFFF];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    QImage lit(square.size(), QImage::Format_RGB32);
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x)
            lit.setPixel(x, y, (square.pixel(x, y) & 0xFFFFFF) == background ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return lit;
}

} // namespace

::testing::AssertionResult lightTheSamePixels(const QImage &a, const QImage &b, const QString &name)
{
    // Both checks come before litPixels, so the pixel loop below reads the same size from both.
    if (a.isNull() || b.isNull())
        return ::testing::AssertionFailure() << "a picture is missing";
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "the pictures' sizes differ";
    const QImage litA = litPixels(a);
    const QImage litB = litPixels(b);
    int differing = 0;
    for (int y = 0; y < litA.height(); ++y)
        for (int x = 0; x < litA.width(); ++x)
            differing += litA.pixel(x, y) != litB.pixel(x, y);
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // Pictures are saved only on a mismatch: the two inputs and their lit masks, four files
    // sharing the name as prefix.
    const QString base = artifactFolder() + QLatin1Char('/') + name;
    a.save(base + QStringLiteral("-windows.png"));
    b.save(base + QStringLiteral("-linux.png"));
    litA.save(base + QStringLiteral("-windows-lit.png"));
    litB.save(base + QStringLiteral("-linux-lit.png"));
    return ::testing::AssertionFailure() << differing << " pixels of the chart square are lit in one picture only; "
                                         << "pictures kept as " << base.toStdString() << "-*.png";
}

} // namespace e2e::windows
