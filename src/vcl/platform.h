// What a system provides the layer: a peer for each form and each control
// that has a window of its own, the dialogs and message boxes, the message
// loop, and the system's colours. The public classes (TForm, TMemo, ...)
// hold no system type: each forwards to its peer, and the peer calls back
// into its control when the user acts (a click, a change of text, a drop).
//
// A backend fills this table for one system and defines Platform(); the
// program links exactly one. Each backend lives in a folder of its own
// (qt/, win32/) and opens with the list of what it provides.
//
// Peers are made when their control joins its parent, so a backend whose
// child windows need a parent when they are created (Win32) has one.
#pragma once

#include "vcl/graphics.h"
#include "vcl/sysutils.h"

#include <functional>
#include <memory>

namespace vcl {

class TButton;
class TControl;
class TForm;
class TLabel;
class TMainMenu;
class TMemo;
class TOpenDialog;
class TPanel;
class TSpeedButton;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TPanelBevel { None, Raised, Lowered };
enum class TMessageKind { Information, Error };
enum class TSystemColor { BtnFace, BtnShadow, BtnHighlight };

// A control's window. Bounds are in the parent's client area.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void SetBounds(const TRect &bounds) = 0;
    // Text the control shows: a label's or button's caption, a memo's text.
    // A memo's lines are joined by CR LF, as the platform's edit box holds them.
    virtual void SetText(const String &) {}
    virtual String Text() const { return {}; }
    virtual void SetAlignment(TAlignment) {}
    // Pixels the text takes in the control's font, for labels that size to it.
    virtual int TextWidth(const String &) const { return 0; }
    // Presses the control as a click of the user's does (buttons).
    virtual void Click() {}
    // Whether the Tab key stops at this control.
    virtual bool TabStop() const { return false; }
};

class TPanelPeer : public TControlPeer {
public:
    virtual void SetBevel(TPanelBevel bevel) = 0;
};

class TSpeedButtonPeer : public TControlPeer {
public:
    // The face to show; pixels of the colour `transparent` are left out.
    virtual void SetGlyph(const TSurface &face, TPixel transparent) = 0;
};

// A form's top-level window: a menu bar over a client area that shows the
// form's surface. The client size excludes the menu bar and the border. The
// window's place and size come from SetPosition and SetClientSize alone:
// SetBounds, which the form's children use, means nothing here.
class TFormPeer : public TControlPeer {
public:
    virtual void SetCaption(const String &caption) = 0;
    virtual String Caption() const = 0;
    virtual void SetPosition(int left, int top) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // A single, fixed border: only maximizing changes the size.
    virtual void SetFixedBorder(bool fixed) = 0;
    // The designed face, and its height in pixels.
    virtual void SetFont(const String &face, int pixelHeight) = 0;
    // Builds the menu bar from the menu's items; their clicks call Click().
    virtual void SetMenu(TMainMenu &menu) = 0;
    // The controls the Tab key visits, in order.
    virtual void SetTabOrder(const std::vector<TControlPeer *> &chain) = 0;
    // Shows the window and gives the first control in tab order the focus.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    virtual void Maximize() = 0;
    virtual void Restore() = 0;
    // The surface changed: show it again from the next system repaint on.
    virtual void SurfaceChanged() = 0;
    // The client area as the window shows it, child controls included.
    virtual TSurface ClientImage() = 0;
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

    virtual std::unique_ptr<TFormPeer> CreateFormPeer(TForm &form) = 0;
    virtual std::unique_ptr<TPanelPeer> CreatePanelPeer(TPanel &panel, TControlPeer &parent) = 0;
    virtual std::unique_ptr<TControlPeer> CreateLabelPeer(TLabel &label, TControlPeer &parent) = 0;
    virtual std::unique_ptr<TControlPeer> CreateMemoPeer(TMemo &memo, TControlPeer &parent) = 0;
    virtual std::unique_ptr<TControlPeer> CreateButtonPeer(TButton &button, TControlPeer &parent) = 0;
    virtual std::unique_ptr<TSpeedButtonPeer> CreateSpeedButtonPeer(TSpeedButton &button, TControlPeer &parent) = 0;

    // Runs the message loop until Quit.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    // Handles the messages that are waiting, posted calls included.
    virtual void ProcessMessages() = 0;
    // Runs `call` from the message loop once the running handler has returned.
    virtual void Post(std::function<void()> call) = 0;
    // Runs `tick` from the message loop every `milliseconds` until the
    // returned timer is stopped.
    virtual int StartTimer(int milliseconds, std::function<void()> tick) = 0;
    virtual void StopTimer(int timer) = 0;

    // The modal open dialog. The confirmed name, or empty for Cancel.
    virtual String ExecuteOpenDialog(const TOpenDialog &dialog, TForm *owner) = 0;
    virtual void ShowMessageBox(TMessageKind kind, const String &caption, const String &text, TForm *owner) = 0;

    // Writes the picture as a PNG file; false when it cannot be written,
    // whole, up to the file's close (a full disk shows there). A file that
    // cannot be opened is left as it was; what was written of a picture that
    // failed is removed, unless the name is a device or a pipe.
    virtual bool SavePng(const TSurface &picture, const String &fileName) = 0;

    virtual String ApplicationTitle() const = 0;
    virtual TColor SystemColor(TSystemColor color) const = 0;
};

// The backend this program was linked with.
TPlatform &Platform();

} // namespace vcl
