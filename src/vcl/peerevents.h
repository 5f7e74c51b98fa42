// Every call a backend makes into the layer.
//
// A backend reports what the system and the user did through these
// interfaces alone; the layer decides what follows (which handler runs, what
// is repainted, whether leaving a box counts as an exit). A peer is handed
// the interface of the object it shows when it is made, and never sees the
// layer's classes themselves.
#pragma once

#include "vcl/graphics.h"
#include "vcl/sysutils.h"

namespace vcl {

// Keys as the layer names them: the Windows virtual-key codes, as the
// platform's OnKeyDown has them.
using TKey = int;
inline constexpr TKey vkUnknown = 0;
inline constexpr TKey vkReturn = 0x0D;
inline constexpr TKey vkEscape = 0x1B;
inline constexpr TKey vkEnd = 0x23;
inline constexpr TKey vkHome = 0x24;
inline constexpr TKey vkLeft = 0x25;
inline constexpr TKey vkUp = 0x26;
inline constexpr TKey vkRight = 0x27;
inline constexpr TKey vkDown = 0x28;

enum class TMouseButton { Left, Right, Middle };

// A form's window. Points are in the client area.
class TFormEvents {
public:
    // The system is about to show the client area: a pending paint runs
    // first. Returns the surface to show.
    virtual const TSurface &Paint() = 0;
    // The client area has a new size (ask the peer for it).
    virtual void Resized() = 0;
    // The user asked to close the window: its close box, its system menu,
    // the system's close key. The window stays until the layer hides it.
    virtual void CloseRequested() = 0;
    // The window became the active one, or stopped being it.
    virtual void ActiveChanged(bool active) = 0;
    // Of files dragged over the window, those a drop would take: all of
    // them, or none.
    virtual TStrings DroppableFiles(const TStrings &files) = 0;
    // Files were dropped: those DroppableFiles took.
    virtual void FilesDropped(const TStrings &files) = 0;
    // A command of the menu bar was chosen, by the id the layer gave it.
    virtual void MenuClicked(int id) = 0;
    // The mouse moved over the client area itself (not over a child
    // control), was pressed there, or left it (for a child control too).
    virtual void MouseMoved(TPoint at) = 0;
    virtual void MouseDown(TMouseButton button, TPoint at) = 0;
    virtual void MouseLeft() = 0;
    // A key was pressed while the window itself had the keyboard focus.
    // True when the layer used it.
    virtual bool KeyDown(TKey key) = 0;

protected:
    ~TFormEvents() = default;
};

// A control's window.
class TControlEvents {
public:
    // The user clicked the control, or the peer's Click pressed it.
    virtual void Clicked() = 0;
    // The user changed the control's text: a typed character, a deletion,
    // a paste. Never for text the layer set.
    virtual void TextEdited() = 0;
    // The keyboard focus left the control, for another control of the same
    // form (toSameForm) or for anything else: another window, a dialog,
    // another program.
    virtual void FocusLost(bool toSameForm) = 0;

protected:
    ~TControlEvents() = default;
};

// A timer.
class TTimerEvents {
public:
    virtual void Tick() = 0;

protected:
    ~TTimerEvents() = default;
};

} // namespace vcl
