// What a system gives the layer.
//
// A new backend is: implement these interfaces, and make the calls of
// vcl/peerevents.h.
//   1. A TPlatform, returned by Platform(): the message loop, posted calls,
//      the dialogs and message boxes, PNG encoding, text on a surface, the
//      system's colours, and the factories below.
//   2. A peer for each kind of window: TFormPeer, TPanelPeer, TLabelPeer,
//      TMemoPeer, TButtonPeer, TSpeedButtonPeer; and TTimerPeer. Every
//      method is pure, so a backend that leaves one out does not compile.
//   3. Report what the user and the system do through the TFormEvents,
//      TControlEvents and TTimerEvents each peer was made with, and nothing
//      else: the backend never sees the layer's classes (TForm, TMemo, ...).
// What every system shares is the layer's own, written once above this
// table: the focus on show and its return, when leaving a box is an exit,
// timers that stop when they go, a picture written whole or not at all, the
// layout, the paint cycle and every pixel of the canvas.
//
// Each backend lives in a folder of its own (qt/, win32/), opens with the
// list of what it provides, and the program links exactly one. Peers are
// made when their control joins its parent, so a backend whose child windows
// need a parent when they are created (Win32) has one.
#pragma once

#include "vcl/graphics.h"
#include "vcl/peerevents.h"
#include "vcl/sysutils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vcl {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TPanelBevel { None, Raised, Lowered };
enum class TMessageKind { Information, Error };
enum class TSystemColor { BtnFace, BtnShadow, BtnHighlight, WindowText, GrayText };

// Every peer is a window of the system's, placed in its parent's client area.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void SetBounds(const TRect &bounds) = 0;
};

// A control that can take the keyboard focus.
class TFocusPeer : public TControlPeer {
public:
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
};

// A flat strip, with or without a bevel, that holds other controls.
class TPanelPeer : public TControlPeer {
public:
    virtual void SetBevel(TPanelBevel bevel) = 0;
};

// A line of text in the form's font.
class TLabelPeer : public TControlPeer {
public:
    virtual void SetText(const String &text) = 0;
    virtual void SetAlignment(TAlignment alignment) = 0;
    // Pixels the text takes in the control's font, for labels that size to it.
    virtual int TextWidth(const String &text) const = 0;
};

// The system's edit box, several lines. Reports TextEdited and FocusLost.
class TMemoPeer : public TFocusPeer {
public:
    // The lines joined by CR LF, as the platform's edit box holds them.
    // Setting the text reports no edit.
    virtual void SetText(const String &text) = 0;
    virtual String Text() const = 0;
    virtual void SetAlignment(TAlignment alignment) = 0;
};

// A push button. Reports Clicked.
class TButtonPeer : public TFocusPeer {
public:
    virtual void SetText(const String &text) = 0;
    // Presses the button as the user's click does.
    virtual void Click() = 0;
};

// A picture button that never takes the focus. Reports Clicked.
class TSpeedButtonPeer : public TControlPeer {
public:
    // The face to show; pixels of the colour `transparent` are left out.
    virtual void SetGlyph(const TSurface &face, TPixel transparent) = 0;
    // Presses the button as the user's click does.
    virtual void Click() = 0;
};

// One entry of a form's menu bar, as the layer builds it.
struct TMenuEntry {
    enum TKind {
        Command,    // runs when chosen
        Check,      // shows a check mark while Checked
        Radio,      // one of the radio entries next to it, the one Checked marked
        Separator,  // a line
        Submenu,    // opens Items
    };
    int Id = 0;  // what MenuClicked reports
    TKind Kind = Command;
    String Caption;
    bool Checked = false;
    bool Enabled = true;
    std::vector<TMenuEntry> Items;  // of a Submenu
};

// A form's top-level window: a menu bar over a client area that shows the
// layer's surface (TFormEvents::Paint). The client size excludes the menu
// bar and the border. The window's place and size come from SetPosition and
// SetClientSize alone: SetBounds, which the form's children use, means
// nothing here.
class TFormPeer : public TFocusPeer {
public:
    virtual void SetCaption(const String &caption) = 0;
    virtual String Caption() const = 0;
    virtual void SetPosition(int left, int top) = 0;
    // Exactly this client size, from 1x1 up to 8192x8192 whatever the
    // screen and the menu bar, shown or hidden.
    virtual void SetClientSize(int width, int height) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // A single, fixed border: only maximizing changes the size. Otherwise
    // the user may drag the border.
    virtual void SetFixedBorder(bool fixed) = 0;
    // The face and height in pixels of the form's controls' text, for this
    // form alone; an empty face keeps the system's.
    virtual void SetFont(const String &face, int pixelHeight) = 0;
    // The menu bar, anew; and one entry's marks, by its id.
    virtual void SetMenu(const std::vector<TMenuEntry> &bar) = 0;
    virtual void SetMenuState(int id, bool checked, bool enabled) = 0;
    // The controls the Tab key visits, in order.
    virtual void SetTabOrder(const std::vector<TFocusPeer *> &chain) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Puts a shown window in front of the others, and makes it active.
    virtual void BringToFront() = 0;
    virtual void Maximize() = 0;
    virtual void Restore() = 0;
    // This part of the surface changed: show it anew from the next system
    // repaint on.
    virtual void SurfaceChanged(const TRect &area) = 0;
    // The client area as the window shows it, child controls included; empty
    // when it cannot be made.
    virtual TSurface ClientImage() = 0;
    // The system's tooltip, with this text, near this point of the client
    // area; HideHint takes it away.
    virtual void ShowHint(const String &text, TPoint at) = 0;
    virtual void HideHint() = 0;
};

// Raises Tick every interval from the message loop, never while a handler
// runs, from the time it is made until it is stopped or goes. The layer
// never destroys a timer inside its own Tick: it stops it there, and lets
// it go once the tick is over.
class TTimerPeer {
public:
    virtual ~TTimerPeer() = default;
    // No Tick from now on.
    virtual void Stop() = 0;
};

// What a file dialog is asked to show.
struct TFileDialogOptions {
    std::vector<std::pair<String, TStrings>> Filters;  // (description, patterns) pairs
    int FilterIndex = 1;                               // the filter chosen at first, from 1
    String Folder;    // where the dialog opens; empty for the system's choice
    String FileName;  // the name offered, if any
    String DefaultExt;  // added to a name typed without one (save dialogs), without the dot
    // Folders offered in the dialog's side panel, each under its own
    // caption, in this order, where the system's dialog has such a place.
    struct TPlace {
        String Caption;
        String Folder;
    };
    std::vector<TPlace> Places;
};

struct TFileDialogResult {
    String FileName;      // empty when the user cancelled
    int FilterIndex = 1;  // the filter chosen, from 1
};

class TPlatform {
public:
    virtual ~TPlatform() = default;

    // Starts the system's side of the application, once; argc and argv are
    // the entry's, for a system that takes its own options out of them. A
    // headless program never shows a window and needs no display.
    virtual void Initialize(int *argc, char **argv, bool headless) = 0;
    // Takes down what Initialize started, once the last form is gone.
    virtual void Finalize() = 0;

    virtual std::unique_ptr<TFormPeer> CreateFormPeer(TFormEvents &events) = 0;
    virtual std::unique_ptr<TPanelPeer> CreatePanelPeer(TControlPeer &parent) = 0;
    virtual std::unique_ptr<TLabelPeer> CreateLabelPeer(TControlPeer &parent) = 0;
    virtual std::unique_ptr<TMemoPeer> CreateMemoPeer(TControlEvents &events, TControlPeer &parent) = 0;
    virtual std::unique_ptr<TButtonPeer> CreateButtonPeer(TControlEvents &events, TControlPeer &parent) = 0;
    virtual std::unique_ptr<TSpeedButtonPeer> CreateSpeedButtonPeer(TControlEvents &events,
                                                                     TControlPeer &parent) = 0;
    // A timer that starts at once.
    virtual std::unique_ptr<TTimerPeer> CreateTimer(int milliseconds, TTimerEvents &events) = 0;

    // Runs the message loop until Quit.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    // Handles the messages that are waiting, posted calls included.
    virtual void ProcessMessages() = 0;
    // Runs `call` from the message loop once the running handler has returned.
    virtual void Post(std::function<void()> call) = 0;

    // The modal file dialogs over `owner` (or over no window).
    virtual TFileDialogResult ExecuteOpenDialog(const TFileDialogOptions &options, TFormPeer *owner) = 0;
    virtual TFileDialogResult ExecuteSaveDialog(const TFileDialogOptions &options, TFormPeer *owner) = 0;
    virtual void ShowMessageBox(TMessageKind kind, const String &caption, const String &text, TFormPeer *owner) = 0;

    // The picture as the bytes of a PNG file; nothing when it cannot be made.
    virtual std::optional<std::vector<uint8_t>> EncodePng(const TSurface &picture) = 0;

    // Text in the system's UI font, measured and drawn onto a surface.
    virtual TTextRenderer &TextRenderer() = 0;

    virtual String ApplicationTitle() const = 0;
    virtual TColor SystemColor(TSystemColor color) const = 0;
};

// The backend this program was linked with.
TPlatform &Platform();

} // namespace vcl
