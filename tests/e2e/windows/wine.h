// The Windows leg of the real-display suite: vantorel.exe and
// vantorel-cli.exe of the win64 build run under Wine on the same private
// desktops as the Linux programs (Xvfb with openbox, see ../desktop.h), and
// are driven from outside as a player would.
//
// The programs come from the win64 build folder: VANTOREL_WIN64_DIR in the
// environment, else the one this build was configured with (the CMake
// variable of the same name, build-win64/ by default). A program that is
// missing fails the test and says how to build it; nothing is skipped.
//
// Every test of the leg shares one Wine prefix, made afresh once per run by
// WinePrefix.MadeAfresh (ctest runs it first, as the fixture's setup): a
// fresh prefix takes seconds to make, starting a program in one takes less
// than one. The tests take turns with it, and each ends its wineserver, and
// every Windows program with it, when it ends.
#pragma once

#include "desktop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace e2e::windows {

// A file of the win64 build, by its path in that build folder
// ("src/vantorel.exe").
QString win64File(const QString &relativePath);
inline QString win64Program(const char *relativePath)
{
    return win64File(QString::fromLatin1(relativePath));
}
// Empty when the programs are there (and the layer's conformance suite),
// else what is missing and how to build it.
QString missingWin64Programs();

// The shared prefix.
QString prefix();
// The prefix's C: drive, as a folder here.
QString driveC();
// How a Windows program names a file of this machine: through Wine's Z:
// drive, which is the root folder.
QString dosPath(const QString &unixPath);

// What a run of a Windows program gave.
struct WineRun {
    int exitCode = -1;  // -1 when it crashed or ran out of time
    QByteArray out;
    QByteArray err;
};

// A test on a desktop of its own, with the shared prefix in the
// environment of everything it starts.
class WineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Desktop &desktop() { return *m_desktop; }

    // vantorel.exe (or another Windows program) under Wine on the desktop,
    // waited for as e2e::Vantorel waits for its window.
    std::unique_ptr<Vantorel> start(const QStringList &arguments = {}, const QString &title = {},
                                    const QString &program = {});
    // Runs a Windows program (a path, or a program of the prefix such as
    // reg) under Wine on the desktop to its end.
    WineRun wine(const QStringList &arguments, int timeoutMs = 60000);

    // vantorel-cli.exe render under Wine, at this size, with these
    // arguments (saves named as Windows names them); a null image when it
    // failed.
    QImage renderOnWindows(QSize size, const QStringList &arguments);

    // The client area on the screen against vantorel-cli.exe render of the
    // same render arguments, with the saves named as this machine names
    // them (an absolute path of an existing file goes to Windows by its Z:
    // name): the chart square pixel for pixel, the rest but for the box's
    // text cursor and frame (Wine prints no frame of a control); and that
    // render lights the same pixels of the chart square as the Linux
    // vantorel-cli render. Pictures that differ are kept under `name`.
    void expectRenders(Vantorel &app, const QStringList &arguments, const QString &name);

    // Wine leaves a window's frame to the window manager, and openbox, as
    // most window managers do, maximizes only a window that it may resize:
    // the main window, of a fixed size by design, cannot be maximized there.
    // Windows maximizes it all the same, through its maximize box or its
    // system menu. So a test that maximizes it has Wine draw the frames
    // itself, as Windows does (the X11 driver's Decorated=N), for the
    // programs it starts from then on, until it ends; and the player takes
    // the system menu with the keyboard (systemMenu).
    bool drawOwnFrames();
    // The main window's system menu: F10 for the menu bar, Left to the
    // system menu, Down to open it, then the command's key, Maximize (x) or
    // Restore (r); then the wait until the window has taken it: grown past
    // its designed size, or back at it.
    static bool systemMenu(Vantorel &app, const QString &command, bool maximized);

private:
    std::unique_ptr<Desktop> m_desktop;
    bool m_ownFrames = false;
};

// Puts the shared prefix, and Wine's settings for the leg, into the
// environment of every program started on the desktop.
void useWine(Desktop &desktop);
// Ends the prefix's wineserver and every Windows program it serves, and
// waits until it is gone.
void endWineserver(const QProcessEnvironment &environment);

// The chart square of a client-area picture: inside the strips that hold
// the controls and the axis labels (x and y from 41 to the size less 42).
QRect chartSquare(QSize client);
// Masks that leave only the chart square of a client area of this size.
std::vector<Mask> outsideTheChartSquare(QSize client);

// Whether two pictures light the same pixels of the chart square, whatever
// the colours: a pixel is lit when it differs from the square's background,
// its most frequent colour. On a mismatch the pictures are kept as
// artifacts under `name`.
::testing::AssertionResult lightTheSamePixels(const QImage &a, const QImage &b, const QString &name);

} // namespace e2e::windows
