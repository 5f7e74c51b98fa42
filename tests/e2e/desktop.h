// The real-display harness: a private X server (Xvfb) with a window manager
// (openbox), the real vantorel binary on it, and the user's hands: xdotool
// for keys and the mouse, wmctrl for what the window manager does, xclip
// for the clipboard and ImageMagick's import for screenshots.
//
// Every desktop is private to one test: Xvfb picks a free display number
// itself (-displayfd), the program gets a fresh HOME, and both servers are
// ended by process id when the test ends. A missing tool fails the test and
// names the Debian package that brings it; scripts/deps.sh test installs
// them all.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace e2e {

// Asks `done` every 50 ms until it says yes (true) or the time is up
// (false): what the tests wait for is always a condition.
bool pollUntil(int timeoutMs, const std::function<bool()> &done);

// What the tests need of the machine; empty when everything is there,
// otherwise a sentence naming what is missing.
QString missingTools();

// Xvfb with openbox on it. The constructor waits until the window manager
// manages windows; ok() says whether all of that worked, error() why not.
class Desktop {
public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    // The environment of a program on this desktop, with a HOME of its own.
    QProcessEnvironment environment() const { return m_environment; }
    QString home() const { return m_home.path(); }
    // Sets a variable for every program started on this desktop from now
    // on, the program under test and the tools alike (Wine's WINEPREFIX).
    void setVariable(const QString &name, const QString &value) { m_environment.insert(name, value); }
    void removeVariable(const QString &name) { m_environment.remove(name); }
    // The environment of the program under test: the above, on the xcb
    // platform.
    QProcessEnvironment programEnvironment() const;

    // Runs a tool on this display and returns its standard output; an empty
    // optional when it failed or took longer than timeoutMs.
    std::optional<QByteArray> run(const QString &program, const QStringList &arguments,
                                  int timeoutMs = 10000, const QByteArray &input = {}) const;

    qint64 windowManagerPid() const { return m_windowManager.processId(); }

    // Ends the X server at once, as a crashed or disconnected display does.
    void killServer();

private:
    QString startServers();  // empty when both run, else why not
    void stopServers();

    QTemporaryDir m_home;
    QProcess m_xvfb;
    QProcess m_windowManager;
    QString m_display;
    QProcessEnvironment m_environment;
    QString m_error;
};

// The program under test on a desktop, and the actions a user takes on it.
// Every action returns false (with failure() saying why) when it could not
// be done, so tests can ASSERT on it.
class Vantorel {
public:
    // Starts `program` (by default the vantorel binary of this build) with
    // these arguments and waits for a window whose title matches
    // `title` (by default the main window's).
    Vantorel(Desktop &desktop, const QStringList &arguments = {}, const QString &program = {},
             const QString &title = {});
    ~Vantorel();

    bool started() const { return !m_window.isEmpty(); }
    // Waits for a visible window of the program whose title matches
    // `title` and takes it as the window the actions go to: the main
    // window, say, once a message box that came before it is answered, or
    // the Histograph, which opens with a client area of 960x600.
    bool attach(const QString &title, int timeoutMs = 20000, QSize designed = QSize(540, 540));
    // Whether a window of the program whose title matches `pattern` is on
    // the screen now: a tooltip's window is titled with its text.
    bool shows(const QString &pattern);
    // Whether the process is still there.
    bool running();
    QString failure() const { return m_failure; }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

    // The client area's size as the window has it now.
    QSize clientSize();

    // The main window's title as the window manager shows it.
    QString title();
    // Waits until the title reads `expected`; on a timeout failure() names
    // the title it had.
    bool waitForTitle(const QString &expected, int timeoutMs = 10000);
    // The titles of the program's windows that the window manager lists:
    // the main window alone, unless a message box or a dialog is up.
    QStringList windows();

    // Keys and text into whatever has the focus (xdotool key and type).
    bool key(const QString &keys);
    bool type(const QString &text);
    // Puts text on the clipboard and pastes it into the focused box with
    // ctrl+V: the box takes it as one change.
    bool paste(const QString &text);
    // A left click at client-area pixel (x, y).
    bool click(int x, int y);
    // The pointer moved to client-area pixel (x, y), no button down.
    bool mouseMove(int x, int y);

    // Gives the window the focus, as clicking its title does.
    bool activate();
    // Moves the pointer off the window.
    bool parkPointer();

    // Drags these files from a file manager, as xdotool cannot: a small
    // drag source of ours (xdnd_drag) takes the press and offers them as
    // file URLs, and they are dropped on client-area pixel (x, y). True
    // when the window took them.
    bool drop(const QStringList &files, int x, int y);

    // The window's controls, where the layout puts them.
    bool clickBox();
    bool clickClear();
    bool clickOpenButton();
    // File > Open Civ III Save and File > Exit, chosen with the mouse and
    // the arrow keys as a user does.
    bool menuOpen();
    bool menuExit();
    // Opens the menu bar's menu `index` (0 is File, 1 the next, ...), with
    // the mouse on File and then Right, as a user walks the menu bar; the
    // keys that follow are the menu's.
    bool openMenu(int index);

    // The real file dialog, by default the Open dialog (a save dialog's
    // title is "^Save As$"): waits for it, then types the path and presses
    // Return, or presses Escape. Either way waits until it is gone.
    bool dialogChoose(const QString &path, const QString &title = {});
    bool dialogCancel(const QString &title = {});
    // Presses Return in the dialog as it opened: takes the name it offers.
    bool dialogAccept(const QString &title = {});

    // What the window manager does: maximize, restore, the close box.
    bool maximize();
    bool restore();
    bool closeBox();

    // Waits until the window is gone and the process has ended.
    // The exit code, or nothing when it crashed or did not end in time.
    std::optional<int> waitForExit(int timeoutMs = 30000);
    // Whatever the process wrote to stderr so far.
    QByteArray standardError();

    // The client area as the screen shows it now.
    QImage screenshot();

private:
    bool xdo(const QStringList &arguments);
    // The X ids of the program's windows on the screen: the main window,
    // and a menu, a dialog or a message box while one is up.
    QStringList visibleWindows();
    bool openFileMenu();
    // Waits until the file dialog is up with the keyboard's focus, or gone.
    bool waitForDialog(bool open, const QString &title);
    bool take(const QString &window, QSize designed);
    bool waitForClientSize(bool maximized, int timeoutMs);
    bool fail(const QString &why);

    Desktop &m_desktop;
    QProcess m_process;
    QString m_stderrPath;  // where its stderr goes
    QString m_window;    // X id of the main window, as xdotool prints it
    QSize m_designed{540, 540};  // the client area it opens with
    QStringList m_steady;  // the program's windows that stay up, as they were when it was taken
    QMargins m_frame;    // the X window around the client area: menu bar, and a frame of the program's own
    int m_menuHeight = 0;  // the menu bar's, just above the client area
    QString m_failure;
};

// A region of the client area that the comparison leaves out, and why.
struct Mask {
    QRect rect;
    const char *why;
};

// The masks every comparison needs: the box's blinking text cursor.
std::vector<Mask> cursorMask();
// The whole of the box and of the Clear button, for a picture in which one
// of them has the keyboard focus and the other platform shows none.
std::vector<Mask> focusMasks();
// The box's frame, two pixels wide, for a picture of a system that draws it
// otherwise on the screen than in vantorel-cli render (Wine prints no
// control's frame), and the Clear button, for a picture in which it has the
// focus.
std::vector<Mask> boxFrameMask();
std::vector<Mask> clearMask();

// Runs vantorel-cli render at this size with these arguments and returns
// the picture; a null image when the command failed.
QImage render(QSize size, const QStringList &arguments);

// The pixels where a and b differ outside the masks; -1 when their sizes
// differ.
int differingPixels(const QImage &a, const QImage &b, const std::vector<Mask> &masks);

// Takes screenshots until one matches `expected` outside the masks or the
// time is up (repaints come when the program's event loop gets to them).
// On a mismatch both pictures and a diff are kept in the build folder and
// the message says where.
::testing::AssertionResult showsPicture(Vantorel &app, const QImage &expected,
                                        const std::vector<Mask> &masks, const QString &name);

// Waits for the program to end and checks that it ended as every way out
// must: status 0, no crash, no sanitizer report.
::testing::AssertionResult endsWithZero(Vantorel &app, int timeoutMs = 30000);

// A sanitizer report in a process's stderr, or nothing.
std::optional<QString> sanitizerReport(const QByteArray &stderrText);

// The plain image of a compressed save, written into folder by
// vantorel-cli decompress under the save's name; empty when that failed.
QString decompressed(const QString &save, const QString &folder);

// The real saves of the test data.
QString savePath(const QString &name);
inline QString save(const char *name)
{
    return savePath(QString::fromLatin1(name));
}

} // namespace e2e
