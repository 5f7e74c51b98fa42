// The conformance cases' acts on the Qt backend: Qt's own events, sent as
// the platform plugin would send them.
#include "conformance/driver.h"

#include "vcl/qt/qtpeers.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QToolTip>

#include <malloc.h>

namespace driver {

namespace {

QWidget *client(vcl::TForm &form)
{
    // Mouse events go to the form's widget; focus and activation work through its window.
    return vcl::qt::widgetOf(form);
}

QWidget *window(vcl::TForm &form)
{
    return vcl::qt::windowOf(form);
}

Qt::Key qtKey(vcl::TKey key)
{
    // Only the keys the cases press are mapped; any other key becomes Qt::Key_unknown.
    switch (key) {
    case vcl::vkLeft: return Qt::Key_Left;
    case vcl::vkRight: return Qt::Key_Right;
    case vcl::vkUp: return Qt::Key_Up;
    case vcl::vkDown: return Qt::Key_Down;
    case vcl::vkHome: return Qt::Key_Home;
    case vcl::vkEnd: return Qt::Key_End;
    case vcl::vkEscape: return Qt::Key_Escape;
    case vcl::vkReturn: return Qt::Key_Return;
    }
    return Qt::Key_unknown;
}

QAction *findAction(const QList<QAction *> &actions, const QString &caption)
{
    // Depth-first search: an action that opens a submenu is searched, never matched itself. The
    // first entry in menu order with that caption wins.
    for (QAction *action : actions) {
        if (action->text() == caption && !action->menu())
            return action;
        if (action->menu())
            if (QAction *found = findAction(action->menu()->actions(), caption))
                return found;
    }
    return nullptr;
}

QAction *menuEntry(vcl::TForm &form, const std::string &caption)
{
    return findAction(vcl::qt::menuBarOf(form)->actions(), QString::fromStdString(caption));
}

void mouseEvent(vcl::TForm &form, QEvent::Type type, vcl::TPoint at, Qt::MouseButton button)
{
    QWidget *widget = client(form);
    // The point is in client coordinates, and the global position is derived from it, so handlers
    // that read either value agree.
    const QPointF local(at.X, at.Y);
    // The buttons argument is the set held after the event: the button on a press, none on a move
    // or a release.
    QMouseEvent event(type, local, widget->mapToGlobal(local), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton),
                      Qt::NoModifier);
    // sendEvent delivers the event at once, so the handlers have run when this returns.
    QApplication::sendEvent(widget, &event);
}

} // namespace

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // done is checked before the deadline, so a condition met in the last pass still counts.
        // The 1 ms sleep keeps the loop from spinning.
        vcl::Application->ProcessMessages();
        if (done())
            return true;
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(1);
    }
}

void activate(vcl::TForm &form)
{
    QApplication::setActiveWindow(window(form));
}

bool isActive(vcl::TForm &form)
{
    return window(form)->isActiveWindow();
}

void typeText(vcl::TForm &form, const std::string &text)
{
    QWidget *focus = window(form)->focusWidget();
    QTest::keyClicks(focus ? focus : window(form), QString::fromStdString(text));
}

void pressKey(vcl::TForm &form, vcl::TKey key)
{
    // The key goes to the focused widget, or to the window when nothing in it has the focus.
    QWidget *focus = window(form)->focusWidget();
    QTest::keyClick(focus ? focus : window(form), qtKey(key));
}

void moveMouse(vcl::TForm &form, vcl::TPoint at)
{
    mouseEvent(form, QEvent::MouseMove, at, Qt::NoButton);
}

void pressMouse(vcl::TForm &form, vcl::TPoint at)
{
    mouseEvent(form, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // A click is a press and a release at the same point.
    mouseEvent(form, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

void leaveMouse(vcl::TForm &form)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(client(form), &leave);
}

void closeBox(vcl::TForm &form)
{
    window(form)->close();
}

bool chooseMenu(vcl::TForm &form, const std::string &caption)
{
    QAction *action = menuEntry(form, caption);
    // A missing or disabled entry is not triggered, as a user could not choose it.
    if (!action || !action->isEnabled())
        return false;
    // trigger acts as a click does, which also toggles a checkable action.
    action->trigger();
    return true;
}

std::optional<bool> menuChecked(vcl::TForm &form, const std::string &caption)
{
    QAction *action = menuEntry(form, caption);
    return action ? std::optional(action->isChecked()) : std::nullopt;
}

std::optional<bool> menuEnabled(vcl::TForm &form, const std::string &caption)
{
    QAction *action = menuEntry(form, caption);
    return action ? std::optional(action->isEnabled()) : std::nullopt;
}

std::string hintShown(vcl::TForm &)
{
    // Qt has a single application-wide tooltip, so the form is not consulted.
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

size_t liveWindows()
{
    // allWidgets counts every widget of the application, not only top-level windows.
    return size_t(QApplication::allWidgets().size());
}

size_t memoryInUse()
{
    // The C library's own count of the bytes handed out and not given back:
    // what the process's pages hold would also count what it keeps for later.
    const struct mallinfo2 info = mallinfo2();
    // uordblks is the heap's bytes in use and hblkhd the bytes in separately mapped blocks; their
    // sum is all that is allocated.
    return info.uordblks + info.hblkhd;
}

} // namespace driver
