#include "desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace e2e {

namespace {

// Where the window's controls stand in its client area; the window keeps
// them there at every size, and the Open button at the right end.
constexpr QPoint BoxCentre{124, 20};
constexpr QPoint ClearCentre{261, 20};
constexpr int OpenButtonFromRight = 54;
constexpr QRect BoxRect{96, 12, 57, 17};
constexpr QRect ClearRect{224, 8, 75, 25};
// The text cursor stands right of the right-aligned text.
constexpr QRect CursorRect{148, 13, 5, 16};

// How long a start-up may take on a cold, loaded machine: the first
// programs on it build the font caches.
constexpr int StartUpMs = 60000;
const QString MainTitle = QStringLiteral("^Vantorel v.01$");
const QString DialogTitle = QStringLiteral("^Open$");

using Clock = std::chrono::steady_clock;

void pause(int ms)
{
    QThread::msleep(ms);
}

// The servers and the program end with the test, even when the test itself
// is killed (a ctest timeout): an X server left behind would answer the next
// test's clients on a display number it no longer owns.
void endWithTheTest(QProcess &process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QString artifactFolder()
{
    const QString folder = QStringLiteral(VANTOREL_E2E_ARTIFACTS);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

bool pollUntil(int timeoutMs, const std::function<bool()> &done)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (done())
            return true;
        if (Clock::now() >= end)
            return false;
        pause(50);
    }
}

QString missingTools()
{
    struct Tool {
        const char *program;
        const char *package;
    };
    static const Tool tools[] = {
        {"Xvfb", "xvfb"},       {"openbox", "openbox"}, {"xdotool", "xdotool"},
        {"wmctrl", "wmctrl"},   {"xclip", "xclip"},     {"import", "imagemagick"},
        {"xprop", "x11-utils"},
    };
    QStringList missing;
    for (const Tool &tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool.program)).isEmpty())
            missing << QStringLiteral("%1 (Debian package %2)").arg(QLatin1String(tool.program),
                                                                     QLatin1String(tool.package));
    if (missing.isEmpty())
        return {};
    return QStringLiteral("the real-display tests need %1; scripts/deps.sh test installs them")
        .arg(missing.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------
// Desktop

Desktop::Desktop()
{
    if (const QString missing = missingTools(); !missing.isEmpty()) {
        m_error = missing;
        return;
    }
    if (!m_home.isValid()) {
        m_error = QStringLiteral("cannot make a temporary HOME");
        return;
    }

    // On a loaded machine openbox now and then never takes a new display;
    // a fresh pair of servers does.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_error = startServers();
        if (m_error.isEmpty())
            return;
        stopServers();
    }
}

QString Desktop::startServers()
{
    // Xvfb writes the display number it chose to this pipe once it listens,
    // so parallel tests never race for a number.
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("pipe failed");
    endWithTheTest(m_xvfb);
    m_xvfb.setProgram(QStringLiteral("Xvfb"));
    m_xvfb.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_xvfb.start();
    const bool started = m_xvfb.waitForStarted(10000);
    close(fds[1]);
    QByteArray number;
    if (started) {
        pollfd ready{fds[0], POLLIN, 0};
        while (!number.endsWith('\n') && poll(&ready, 1, 10000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.trimmed().isEmpty())
        return QStringLiteral("Xvfb did not start");
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // The program sees a user of its own: a fresh HOME with no Wine prefix
    // or Steam library, so no message of the save folder lookup comes up.
    const QString runtime = m_home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY", "SESSION_MANAGER"})
        m_environment.remove(QString::fromLatin1(name));
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_environment.insert(QStringLiteral("HOME"), m_home.path());
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    // openbox claims the display (wmctrl -m answers) long before it can
    // manage a window: it reads its configuration, loads its theme's fonts
    // (seconds on a machine whose font caches are still empty), grabs the
    // keys it binds (alt+F4) and takes the windows already there, and only
    // then reads events as they come. A window mapped in between can stay
    // unmapped for good, its request left unread in openbox's own queue
    // until some other event wakes it, and a key can go unanswered the same
    // way. openbox runs its --startup command once all of that is done,
    // right before its event loop: the file that command makes is the sign
    // that the window manager handles windows and keys.
    const QString startedFile = m_home.filePath(QStringLiteral("openbox-started"));
    QFile::remove(startedFile);
    endWithTheTest(m_windowManager);
    m_windowManager.setProcessEnvironment(m_environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start(QStringLiteral("openbox"),
                          {QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(startedFile)});
    if (!m_windowManager.waitForStarted(10000))
        return QStringLiteral("openbox did not start");
    const bool ready = pollUntil(StartUpMs, [&] {
        // Without an event loop QProcess learns of the end only when asked.
        return QFileInfo::exists(startedFile) || m_windowManager.waitForFinished(0)
            || m_windowManager.state() != QProcess::Running;
    });
    if (!ready || !QFileInfo::exists(startedFile))
        return QStringLiteral("openbox did not take the display %1 (%2, exit code %3)")
            .arg(m_display)
            .arg(m_windowManager.state() == QProcess::Running ? QStringLiteral("running")
                                                               : QStringLiteral("ended"))
            .arg(m_windowManager.exitCode());

    // The first key sent on the display once openbox runs (xdotool's,
    // through XTEST) changes the keyboard's map, and openbox then lets go of
    // every key it binds and grabs them again: a key that comes in between,
    // alt+F4 right after the start, goes to the window and is lost. So one
    // key that means nothing comes first, then a request that openbox answers
    // only after every event queued before it, the map's change among them:
    // showing the empty desktop, and no longer.
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")}))
        return QStringLiteral("xdotool could not press a key on %1").arg(m_display);
    for (const char *state : {"on", "off"}) {
        const QByteArray shown = QByteArrayLiteral("= ") + (state[1] == 'n' ? '1' : '0');
        run(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QString::fromLatin1(state)});
        const bool answered = pollUntil(StartUpMs, [&] {
            const auto property = run(QStringLiteral("xprop"),
                                      {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")});
            return property && property->trimmed().endsWith(shown);
        });
        if (!answered)
            return QStringLiteral("openbox did not answer on %1").arg(m_display);
    }
    return {};
}

void Desktop::stopServers()
{
    for (QProcess *process : {&m_windowManager, &m_xvfb}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

Desktop::~Desktop()
{
    stopServers();
}

QProcessEnvironment Desktop::programEnvironment() const
{
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // libxkbcommon-x11, which Qt's xcb platform loads, reads a key name with
    // strndup from a buffer that holds no NUL; ASan's strict string checks
    // take that for an overflow. Everything else stays as the suite set it.
    QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
    if (!asan.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    return environment;
}

std::optional<QByteArray> Desktop::run(const QString &program, const QStringList &arguments, int timeoutMs,
                                       const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    if (!input.isNull())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

void Desktop::killServer()
{
    m_xvfb.kill();
    m_xvfb.waitForFinished(5000);
}

// ---------------------------------------------------------------------------
// Vantorel

Vantorel::Vantorel(Desktop &desktop, const QStringList &arguments, const QString &program, const QString &title)
    : m_desktop(desktop)
{
    if (!desktop.ok()) {
        fail(desktop.error());
        return;
    }
    const QProcessEnvironment environment = desktop.programEnvironment();
    endWithTheTest(m_process);
    m_process.setProcessEnvironment(environment);
    // To files, so a chatty program never blocks on a full pipe that no
    // event loop of ours drains.
    static int started = 0;
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_stderrPath = QStringLiteral("%1/vantorel-%2.stderr").arg(desktop.home()).arg(++started);
    m_process.setStandardErrorFile(m_stderrPath);
    m_process.start(program.isEmpty() ? QStringLiteral(VANTOREL_BIN) : program, arguments);
    if (!m_process.waitForStarted(10000)) {
        fail(QStringLiteral("vantorel did not start"));
        return;
    }
    QString window;
    const bool shown = pollUntil(StartUpMs, [&] {
        const auto ids = m_desktop.run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(pid()), QStringLiteral("--name"),
                                        title.isEmpty() ? MainTitle : title});
        if (!ids)
            return !running();
        window = QString::fromLatin1(ids->split('\n').constFirst());
        return true;
    });
    if (!shown || window.isEmpty()) {
        const auto windows = m_desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")});
        const auto tree = m_desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        // Where the program stands, when gdb is there to say.
        const auto stack = m_desktop.run(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-p"),
                                                                 QString::number(pid()), QStringLiteral("-ex"),
                                                                 QStringLiteral("thread apply all bt 25")},
                                         60000);
        fail(QStringLiteral("the window did not come up (pid %1, %2): %3\nwmctrl -l -p:\n%4\nxwininfo:\n%5")
                 .arg(pid())
                 .arg(running() ? QStringLiteral("running") : QStringLiteral("ended"))
                 .arg(QString::fromLocal8Bit(standardError()), QString::fromLocal8Bit(windows.value_or("-")),
                      QString::fromLocal8Bit(tree.value_or("-").left(3000)))
             + QStringLiteral("\nstack:\n") + QString::fromLocal8Bit(stack.value_or("-").right(6000))
             + QStringLiteral("\nopenbox:\n")
             + QString::fromLocal8Bit(m_desktop
                                          .run(QStringLiteral("gdb"),
                                               {QStringLiteral("-batch"), QStringLiteral("-p"),
                                                QString::number(m_desktop.windowManagerPid()), QStringLiteral("-ex"),
                                                QStringLiteral("bt 25")},
                                               60000)
                                          .value_or("-")
                                          .right(4000)));
        return;
    }
    take(window, m_designed);
}

bool Vantorel::take(const QString &window, QSize designed)
{
    m_designed = designed;
    m_window = window;
    const auto geometry = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), m_window});
    const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto match = size.match(QString::fromLatin1(geometry.value_or(QByteArray())));
    if (!match.hasMatch()) {
        m_window.clear();
        return fail(QStringLiteral("cannot read the window's geometry"));
    }
    // The window opens with the designed client area under its menu bar
    // and, in a frame the program draws itself, within the frame's border:
    // as wide at the sides as at the bottom, with the caption on top, as
    // tall as the menu bar.
    const int border = (match.captured(1).toInt() - designed.width()) / 2;
    const int top = match.captured(2).toInt() - designed.height() - border;
    m_frame = QMargins(border, top, border, border);
    m_menuHeight = border == 0 ? top : (top - border) / 2;
    m_steady = visibleWindows();
    return xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
}

bool Vantorel::attach(const QString &title, int timeoutMs, QSize designed)
{
    QString window;
    const bool shown = pollUntil(timeoutMs, [&] {
        const auto ids = m_desktop.run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(pid()), QStringLiteral("--name"), title});
        if (ids)
            window = QString::fromLatin1(ids->split('\n').constFirst());
        return ids.has_value();
    });
    if (!shown)
        return fail(QStringLiteral("no window titled %1 came up").arg(title));
    return take(window, designed);
}

bool Vantorel::shows(const QString &pattern)
{
    return m_desktop
        .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(pid()), QStringLiteral("--name"), pattern})
        .has_value();
}

Vantorel::~Vantorel()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool Vantorel::running()
{
    // Without an event loop QProcess learns of the end only when asked.
    return !m_process.waitForFinished(0) && m_process.state() == QProcess::Running;
}

bool Vantorel::fail(const QString &why)
{
    if (m_failure.isEmpty())
        m_failure = why;
    return false;
}

bool Vantorel::xdo(const QStringList &arguments)
{
    if (m_window.isEmpty())
        return fail(QStringLiteral("no window"));
    if (!m_desktop.run(QStringLiteral("xdotool"), arguments))
        return fail(QStringLiteral("xdotool %1 failed").arg(arguments.join(QLatin1Char(' '))));
    return true;
}

QSize Vantorel::clientSize()
{
    const auto geometry = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), m_window});
    const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto match = size.match(QString::fromLatin1(geometry.value_or(QByteArray())));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt() - m_frame.left() - m_frame.right(),
            match.captured(2).toInt() - m_frame.top() - m_frame.bottom()};
}

QString Vantorel::title()
{
    const auto name = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), m_window});
    return name ? QString::fromUtf8(name->trimmed()) : QString();
}

bool Vantorel::waitForTitle(const QString &expected, int timeoutMs)
{
    QString seen;
    if (pollUntil(timeoutMs, [&] { return (seen = title()) == expected; }))
        return true;
    return fail(QStringLiteral("the title is \"%1\", not \"%2\"").arg(seen, expected));
}

QStringList Vantorel::windows()
{
    // wmctrl -l -p: id, desktop, pid, machine, then the title.
    const auto list = m_desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")});
    QStringList titles;
    for (const QByteArray &line : list.value_or(QByteArray()).split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 4 && fields[2] == QString::number(pid()))
            titles << QStringList(fields.mid(4)).join(QLatin1Char(' '));
    }
    return titles;
}

bool Vantorel::key(const QString &keys)
{
    return xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")}
               + keys.split(QLatin1Char(' ')));
}

bool Vantorel::type(const QString &text)
{
    return xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool Vantorel::paste(const QString &text)
{
    // xclip stays behind, owning the clipboard, until the display goes.
    if (!m_desktop.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                       10000, text.toUtf8()))
        return fail(QStringLiteral("xclip failed"));
    return key(QStringLiteral("ctrl+v"));
}

bool Vantorel::click(int x, int y)
{
    return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                QString::number(x + m_frame.left()), QString::number(y + m_frame.top()), QStringLiteral("click"),
                QStringLiteral("1")});
}

bool Vantorel::mouseMove(int x, int y)
{
    return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                QString::number(x + m_frame.left()), QString::number(y + m_frame.top())});
}

bool Vantorel::activate()
{
    if (!xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window}))
        return false;
    // The window manager marks a window active before the keyboard's focus
    // reaches it; a key pressed in between (alt+F4 right after the start)
    // goes nowhere.
    const bool focused = pollUntil(10000, [this] {
        const auto focus = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        return focus && QString::fromUtf8(*focus).trimmed() == m_window;
    });
    return focused || fail(QStringLiteral("the window was activated but never took the keyboard's focus"));
}

bool Vantorel::parkPointer()
{
    return xdo({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
}

bool Vantorel::drop(const QStringList &files, int x, int y)
{
    if (m_window.isEmpty())
        return fail(QStringLiteral("no window"));
    QProcess source;
    endWithTheTest(source);
    // A Qt program on this display, as the program under test is.
    source.setProcessEnvironment(m_desktop.programEnvironment());
    source.start(QStringLiteral(VANTOREL_XDND_DRAG), files);
    if (!source.waitForStarted(10000))
        return fail(QStringLiteral("the drag source did not start"));
    QString sourceWindow;
    const bool shown = pollUntil(10000, [&] {
        const auto ids = m_desktop.run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(source.processId()),
                                        QStringLiteral("--name"), QStringLiteral("^xdnd_drag$")});
        if (ids)
            sourceWindow = QString::fromLatin1(ids->split('\n').constFirst());
        return ids.has_value();
    });
    if (!shown)
        return fail(QStringLiteral("the drag source's window did not come up"));
    // In the screen's corner, out of the way of the point it drops on.
    xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), sourceWindow, QStringLiteral("0"),
         QStringLiteral("0")});
    if (!xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), sourceWindow, QStringLiteral("60"),
              QStringLiteral("60"), QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    // The drag follows the pointer from its first moves on, as a hand
    // moves it: a few steps that end over the drop point.
    pause(300);
    for (int step = 5; step >= 0; --step) {
        if (!xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                  QString::number(x + m_frame.left() - 8 * step), QString::number(y + m_frame.top())}))
            return false;
        pause(80);
    }
    pause(200);
    if (!xdo({QStringLiteral("mouseup"), QStringLiteral("1")}))
        return false;
    if (!source.waitForFinished(10000)) {
        source.kill();
        source.waitForFinished(5000);
        return fail(QStringLiteral("the drag did not end"));
    }
    const QByteArray action = source.readAllStandardOutput().trimmed();
    if (source.exitStatus() != QProcess::NormalExit || source.exitCode() != 0)
        return fail(QStringLiteral("the window did not take the drop (%1)").arg(QString::fromLatin1(action)));
    return true;
}

bool Vantorel::clickBox()
{
    return click(BoxCentre.x(), BoxCentre.y());
}

bool Vantorel::clickClear()
{
    return click(ClearCentre.x(), ClearCentre.y());
}

bool Vantorel::clickOpenButton()
{
    return click(clientSize().width() - OpenButtonFromRight, 20);
}

QStringList Vantorel::visibleWindows()
{
    const auto ids = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                               QString::number(pid())});
    return QString::fromLatin1(ids.value_or(QByteArray())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool Vantorel::openFileMenu()
{
    // "File" opens with the mouse. The keys that follow are the menu's once
    // it is on the screen, a window of the program's own.
    const QStringList before = visibleWindows();
    if (!click(15, -m_menuHeight / 2))
        return false;
    const bool open = pollUntil(10000, [&] {
        const QStringList now = visibleWindows();
        return std::any_of(now.begin(), now.end(), [&](const QString &w) { return !before.contains(w); });
    });
    return open || fail(QStringLiteral("the File menu did not open"));
}

bool Vantorel::menuOpen()
{
    // Down picks the menu's first command.
    return openFileMenu() && key(QStringLiteral("Down Return"));
}

bool Vantorel::menuExit()
{
    // Up from the closed-over menu picks its last command, Exit.
    return openFileMenu() && key(QStringLiteral("Up Return"));
}

bool Vantorel::openMenu(int index)
{
    if (!openFileMenu())
        return false;
    for (int i = 0; i < index; ++i) {
        // Each menu is a window of its own: Right has moved on once the
        // menu before it is gone and another is up.
        const QStringList before = visibleWindows();
        if (!key(QStringLiteral("Right")))
            return false;
        const bool moved = pollUntil(10000, [&] {
            const QStringList now = visibleWindows();
            return now != before && now.size() == before.size();
        });
        if (!moved)
            return fail(QStringLiteral("menu %1 did not open").arg(i + 1));
    }
    return true;
}

bool Vantorel::waitForDialog(bool open, const QString &title)
{
    const QString dialogTitle = title.isEmpty() ? DialogTitle : title;
    return pollUntil(StartUpMs, [&] {
        const auto ids = m_desktop.run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(pid()), QStringLiteral("--name"), dialogTitle});
        if (open) {
            // Keys go where the keyboard's focus is, which reaches the
            // dialog a moment after it shows.
            const auto focus = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
            return ids && focus
                && QString::fromLatin1(*ids).split(QLatin1Char('\n')).contains(QString::fromLatin1(focus->trimmed()));
        }
        // The dialog is gone once the program shows its window alone: the
        // popup list of names that the dialog's completion shows may stay up
        // a moment longer, and a click while it is up only closes it.
        // Nor does the window manager hold on to the dialog any more, and
        // the keyboard's focus is back in the window.
        if (ids)
            return false;
        const QStringList visible = visibleWindows();
        if (!visible.contains(m_window)
            || std::any_of(visible.begin(), visible.end(), [&](const QString &w) { return !m_steady.contains(w); }))
            return false;
        const QStringList titles = windows();
        const QRegularExpression dialogName(dialogTitle);
        if (std::any_of(titles.begin(), titles.end(), [&](const QString &t) { return dialogName.match(t).hasMatch(); }))
            return false;
        const auto focus = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        return focus && QString::fromLatin1(focus->trimmed()) == m_window;
    });
}

bool Vantorel::dialogChoose(const QString &path, const QString &title)
{
    if (!waitForDialog(true, title))
        return fail(QStringLiteral("the file dialog did not come up"));
    // The name field has the focus, holding the last choice selected.
    if (!key(QStringLiteral("ctrl+a")) || !type(path) || !key(QStringLiteral("Return")))
        return false;
    if (!waitForDialog(false, title))
        return fail(QStringLiteral("the file dialog did not close after Return"));
    return true;
}

bool Vantorel::dialogCancel(const QString &title)
{
    if (!waitForDialog(true, title))
        return fail(QStringLiteral("the file dialog did not come up"));
    if (!key(QStringLiteral("Escape")))
        return false;
    if (!waitForDialog(false, title))
        return fail(QStringLiteral("the file dialog did not close after Escape"));
    return true;
}

bool Vantorel::dialogAccept(const QString &title)
{
    if (!waitForDialog(true, title))
        return fail(QStringLiteral("the file dialog did not come up"));
    if (!key(QStringLiteral("Return")))
        return false;
    if (!waitForDialog(false, title))
        return fail(QStringLiteral("the file dialog did not close after Return"));
    return true;
}

bool Vantorel::dialogKeys(const QString &keys, const QString &title)
{
    if (!waitForDialog(true, title))
        return fail(QStringLiteral("the file dialog did not come up"));
    return key(keys);
}

bool Vantorel::waitForClientSize(bool maximized, int timeoutMs)
{
    return pollUntil(timeoutMs, [&] {
        const QSize size = clientSize();
        return maximized ? size.width() > m_designed.width() : size == m_designed;
    });
}

bool Vantorel::maximize()
{
    if (!m_desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), m_window,
                                                  QStringLiteral("-b"),
                                                  QStringLiteral("add,maximized_vert,maximized_horz")}))
        return fail(QStringLiteral("wmctrl could not maximize"));
    return waitForClientSize(true, 10000) || fail(QStringLiteral("the window did not grow"));
}

bool Vantorel::restore()
{
    if (!m_desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), m_window,
                                                  QStringLiteral("-b"),
                                                  QStringLiteral("remove,maximized_vert,maximized_horz")}))
        return fail(QStringLiteral("wmctrl could not restore"));
    return waitForClientSize(false, 10000) || fail(QStringLiteral("the window did not come back to 540x540"));
}

bool Vantorel::closeBox()
{
    // What the close box does: the window manager asks the window to close.
    if (!m_desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_window}))
        return fail(QStringLiteral("wmctrl could not close the window"));
    return true;
}

std::optional<int> Vantorel::waitForExit(int timeoutMs)
{
    if (!m_process.waitForFinished(timeoutMs)) {
        const auto windows = m_desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")});
        const auto active = m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        fail(QStringLiteral("vantorel did not end within %1 ms; its window %2, the active window %3; wmctrl -l -p:\n%4")
                 .arg(timeoutMs)
                 .arg(m_window, QString::fromLatin1(active.value_or("none").trimmed()),
                      QString::fromLocal8Bit(windows.value_or("-"))));
        m_process.kill();
        m_process.waitForFinished(5000);
        return std::nullopt;
    }
    if (m_process.exitStatus() != QProcess::NormalExit) {
        fail(QStringLiteral("vantorel crashed"));
        return std::nullopt;
    }
    return m_process.exitCode();
}

QByteArray Vantorel::standardError()
{
    QFile file(m_stderrPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage Vantorel::screenshot()
{
    const auto png = m_desktop.run(QStringLiteral("import"),
                                   {QStringLiteral("-window"), m_window, QStringLiteral("png:-")});
    if (!png)
        return {};
    const QImage window = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
    return window.copy(QRect(QPoint(0, 0), window.size()).marginsRemoved(m_frame));
}

// ---------------------------------------------------------------------------
// Pictures

std::vector<Mask> cursorMask()
{
    return {{CursorRect, "the box's blinking text cursor"}};
}

std::vector<Mask> boxFrameMask()
{
    const QRect inside = BoxRect.adjusted(2, 2, -2, -2);
    return {{QRect(BoxRect.topLeft(), QSize(BoxRect.width(), 2)), "the box's frame, top"},
            {QRect(BoxRect.left(), inside.bottom() + 1, BoxRect.width(), 2), "the box's frame, bottom"},
            {QRect(BoxRect.topLeft(), QSize(2, BoxRect.height())), "the box's frame, left"},
            {QRect(inside.right() + 1, BoxRect.top(), 2, BoxRect.height()), "the box's frame, right"}};
}

std::vector<Mask> clearMask()
{
    return {{ClearRect.adjusted(-2, -2, 2, 2), "the Clear button, with or without the focus"}};
}

std::vector<Mask> focusMasks()
{
    return {{BoxRect.adjusted(-2, -2, 2, 2), "the box, with or without the focus"},
            {ClearRect.adjusted(-2, -2, 2, 2), "the Clear button, with or without the focus"}};
}

QImage render(QSize size, const QStringList &arguments)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("render.png"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(VANTOREL_CLI),
                  QStringList{QStringLiteral("render"), QStringLiteral("--size"),
                              QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                              QStringLiteral("-o"), output}
                      + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QImage(output).convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage &a, const QImage &b, const std::vector<Mask> &masks)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((rowA[x] & 0xFFFFFF) == (rowB[x] & 0xFFFFFF))
                continue;
            bool masked = false;
            for (const Mask &mask : masks)
                masked = masked || mask.rect.contains(x, y);
            if (!masked)
                ++count;
        }
    }
    return count;
}

::testing::AssertionResult showsPicture(Vantorel &app, const QImage &expected, const std::vector<Mask> &masks,
                                        const QString &name)
{
    if (expected.isNull())
        return ::testing::AssertionFailure() << "vantorel-cli render gave no picture";
    // A button under the pointer shows its hover look, which render never
    // draws: the pointer goes to the screen's corner, off the window.
    app.parkPointer();
    QImage shot;
    int differing = -1;
    pollUntil(10000, [&] {
        shot = app.screenshot();
        differing = differingPixels(shot, expected, masks);
        return differing == 0;
    });
    if (differing == 0)
        return ::testing::AssertionSuccess();

    const QString base = artifactFolder() + QLatin1Char('/') + name;
    shot.save(base + QStringLiteral("-screen.png"));
    expected.save(base + QStringLiteral("-expected.png"));
    QRect where;
    if (differing > 0) {
        QImage diff(expected.size(), QImage::Format_RGB32);
        diff.fill(Qt::white);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) {
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                    where |= QRect(x, y, 1, 1);
                }
        diff.save(base + QStringLiteral("-diff.png"));
    }
    auto failure = ::testing::AssertionFailure();
    if (differing < 0)
        failure << "the screen shows " << shot.width() << "x" << shot.height() << ", the render "
                << expected.width() << "x" << expected.height();
    else
        failure << differing << " pixels differ, within x " << where.left() << ".." << where.right() << ", y "
                << where.top() << ".." << where.bottom();
    return failure << "; pictures kept as " << base.toStdString() << "-*.png";
}

::testing::AssertionResult endsWithZero(Vantorel &app, int timeoutMs)
{
    const std::optional<int> status = app.waitForExit(timeoutMs);
    const QByteArray errors = app.standardError();
    if (status != 0)
        return ::testing::AssertionFailure()
               << (status ? "status " + std::to_string(*status) : app.failure().toStdString()) << "\n"
               << errors.toStdString();
    if (const auto report = sanitizerReport(errors))
        return ::testing::AssertionFailure() << report->toStdString();
    return ::testing::AssertionSuccess();
}

std::optional<QString> sanitizerReport(const QByteArray &stderrText)
{
    static const char *const markers[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                          "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer"};
    for (const char *marker : markers) {
        const qsizetype at = stderrText.indexOf(marker);
        if (at >= 0)
            return QString::fromLocal8Bit(stderrText.mid(qMax<qsizetype>(0, at - 200), 3000));
    }
    return std::nullopt;
}

QString decompressed(const QString &save, const QString &folder)
{
    const QString plain = folder + QLatin1Char('/') + QFileInfo(save).fileName();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(VANTOREL_CLI), {QStringLiteral("decompress"), save, plain});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return plain;
}

QString savePath(const QString &name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/saves/") + name;
}

} // namespace e2e
