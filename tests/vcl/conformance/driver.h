// What a conformance case asks of the running system: the user's and the
// system's own acts on a form, made the way that system makes them
// (driver_qt.cpp with Qt's events, driver_win32.cpp with window messages),
// and what the system shows. The cases themselves (test_conformance.cpp)
// are the same source for every backend.
#pragma once

#include "vcl/forms.h"

#include <cstddef>
#include <optional>
#include <string>

namespace driver {

// Lets the system deliver what is waiting, until `done` holds or the
// deadline passes; whether it held.
bool waitFor(const std::function<bool()> &done, int milliseconds = 10000);

// Makes the form's window the active one, as a click on its title does.
void activate(vcl::TForm &form);
// Whether the form's window is the active one.
bool isActive(vcl::TForm &form);
// The user types into the control that has the focus of this form.
void typeText(vcl::TForm &form, const std::string &text);
// A key pressed while the form's window has the keyboard.
void pressKey(vcl::TForm &form, vcl::TKey key);
// The mouse over the form's client area, pressed there, and gone from it.
void moveMouse(vcl::TForm &form, vcl::TPoint at);
void pressMouse(vcl::TForm &form, vcl::TPoint at);
void leaveMouse(vcl::TForm &form);
// The user closes the window with its close box.
void closeBox(vcl::TForm &form);

// The entry of the form's menu bar with this caption, as the system shows
// it: chosen (false when there is none, or it is disabled), checked,
// enabled; nothing when there is no such entry.
bool chooseMenu(vcl::TForm &form, const std::string &caption);
std::optional<bool> menuChecked(vcl::TForm &form, const std::string &caption);
std::optional<bool> menuEnabled(vcl::TForm &form, const std::string &caption);

// The text of the form's tooltip while the system shows it, else empty.
std::string hintShown(vcl::TForm &form);

// What the system holds for the program's windows: its widgets (Qt), or
// its windows (Windows); and the memory the process has in use.
size_t liveWindows();
size_t memoryInUse();

} // namespace driver
