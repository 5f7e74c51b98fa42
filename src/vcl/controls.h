// The controls a form description can hold, and the menu.
//
// Each control with a window of its own has a peer that the running system
// provides (vcl/platform.h): a panel, a label, a memo (the system's edit
// box), a push button, and a speed button that never takes the focus. A
// bevel has no window: the form draws it on its own surface. What a control
// knows of itself (its bounds, its alignment, its text) lives here, so the
// layout is the same on every system.
#pragma once

#include "vcl/classes.h"
#include "vcl/graphics.h"
#include "vcl/platform.h"

#include <memory>

namespace vcl {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TForm;

// A control reports the user's acts through TControlEvents, which its peer
// alone calls: what each act means is decided here, the same on every system.
class TControl : public TComponent, protected TControlEvents {
public:
    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    int Left() const { return m_bounds.Left; }
    int Top() const { return m_bounds.Top; }
    int Width() const { return m_bounds.Width; }
    int Height() const { return m_bounds.Height; }
    TRect BoundsRect() const { return m_bounds; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TAlign Align() const { return m_align; }
    int TabOrder() const { return m_tabOrder; }
    TControl *Parent() const { return m_parent; }
    const std::vector<TControl *> &Controls() const { return m_controls; }

    // The system's window of this control; null for a bevel, and for any
    // control until it has joined its parent.
    TControlPeer *Peer() const { return m_peer.get(); }

    // The Tab key stops at this control, which can take the keyboard focus:
    // its peer then, else null.
    virtual TFocusPeer *FocusPeer() const { return nullptr; }
    // Whether the control is the one its window gives the keys to.
    bool Focused() const { return FocusPeer() && FocusPeer()->Focused(); }
    void SetFocus();

    void SetProperty(const String &name, const TValue &value) override;
    void SetEvent(const String &name, TNotifyEvent handler) override;
    void InsertChild(TComponent *child) override;
    void Loaded() override;

    TNotifyEvent OnClick;  // raised by the controls that can be clicked
    // Runs OnClick, as a click of the user's does.
    void DoClick() { fire(OnClick, this); }

    // Places the aligned children in the client area: top strips first, then
    // bottom, then left, then right, then the client control. Strips of one
    // kind are stacked from the outside in, in the order they stand.
    void AlignControls();

    // Controls without a window draw themselves on their parent's surface.
    virtual void Paint(TCanvas &) {}

protected:
    // Makes this control's window, now that its parent has one. The default
    // makes none.
    virtual std::unique_ptr<TControlPeer> createPeer(TControlPeer &) { return nullptr; }
    // The window that children's windows go into, and the size they are
    // aligned in.
    virtual TControlPeer *clientPeer() const { return m_peer.get(); }
    virtual TRect clientRect() const { return TRect{0, 0, Width(), Height()}; }
    // Hands the window to this control (forms make theirs at once), and
    // takes it down before the control goes (forms, whose window must go
    // while the form is whole).
    void adoptPeer(std::unique_ptr<TControlPeer> peer);
    void destroyPeer() { m_peer.reset(); }
    // The calls of this control's peer. A click runs OnClick; the rest mean
    // nothing to a control that is not a box.
    void Clicked() override { DoClick(); }
    void TextEdited() override {}
    void FocusLost(bool) override {}
    TControlEvents &events() { return *this; }

    int m_tabOrder = -1;

private:
    friend class TForm;
    void joinParent(TControl *parent);

    std::unique_ptr<TControlPeer> m_peer;
    TRect m_bounds;
    TAlign m_align = alNone;
    TControl *m_parent = nullptr;
    std::vector<TControl *> m_controls;
};

class TPanel : public TControl {
public:
    explicit TPanel(TComponent *AOwner) : TControl(AOwner) {}
    void SetProperty(const String &name, const TValue &value) override;

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;

private:
    TPanelPeer *peer() const { return static_cast<TPanelPeer *>(Peer()); }
    TPanelBevel m_bevel = TPanelBevel::Raised;
};

// A sunken (or raised) frame drawn on the form's surface.
class TBevel : public TControl {
public:
    explicit TBevel(TComponent *AOwner) : TControl(AOwner) {}
    void SetProperty(const String &name, const TValue &value) override;
    void Paint(TCanvas &canvas) override;

private:
    bool m_lowered = true;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent *AOwner) : TControl(AOwner) {}
    String Caption() const { return m_caption; }
    // Shows the new text at once.
    void SetCaption(const String &caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetProperty(const String &name, const TValue &value) override;

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;

private:
    TLabelPeer *peer() const { return static_cast<TLabelPeer *>(Peer()); }
    void fitWidth();
    String m_caption;
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
};

class TMemo : public TControl {
public:
    explicit TMemo(TComponent *AOwner) : TControl(AOwner) {}
    ~TMemo() override;
    // The whole text: the lines joined by CR LF.
    String Text() const;
    // Replaces the whole text as one edit (one OnChange).
    void SetText(const String &text);
    TAlignment Alignment() const { return m_alignment; }
    void SetProperty(const String &name, const TValue &value) override;
    void SetEvent(const String &name, TNotifyEvent handler) override;
    TFocusPeer *FocusPeer() const override { return peer(); }

    TNotifyEvent OnChange;  // after every edit: a typed character, a deletion, a paste
    TNotifyEvent OnExit;    // the focus moved to another control of the same window

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;
    // An edit of the user's is a change; leaving the box is an exit only
    // for another control of its own window: a dialog or another program
    // taking the focus gives it back here when it goes.
    void TextEdited() override;
    void FocusLost(bool toSameForm) override;

private:
    TMemoPeer *peer() const { return static_cast<TMemoPeer *>(Peer()); }
    TAlignment m_alignment = taLeftJustify;
    bool m_silent = false;  // the peer's notices reach no handler: going, or being set
};

class TButton : public TControl {
public:
    explicit TButton(TComponent *AOwner) : TControl(AOwner) {}
    // Presses the button as the user's click does.
    void Click();
    String Caption() const { return m_caption; }
    void SetProperty(const String &name, const TValue &value) override;
    TFocusPeer *FocusPeer() const override { return peer(); }

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;

private:
    TButtonPeer *peer() const { return static_cast<TButtonPeer *>(Peer()); }
    String m_caption;
};

// A picture button that never takes the focus.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent *AOwner) : TControl(AOwner) {}
    // Presses the button as the user's click does.
    void Click();
    void SetProperty(const String &name, const TValue &value) override;
    void Loaded() override;

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;

private:
    TSpeedButtonPeer *peer() const { return static_cast<TSpeedButtonPeer *>(Peer()); }
    String m_glyph;
    int m_numGlyphs = 1;
};

class TMainMenu;

// A command of a menu, a check or radio item, a separator ("-") or a
// submenu (an item with items).
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent *AOwner) : TComponent(AOwner) {}
    ~TMenuItem() override;
    String Caption;
    // Runs the item's command, as choosing it in the menu does: an
    // AutoCheck item is checked (or unchecked) first.
    void Click();
    bool IsSeparator() const { return Caption == "-"; }
    bool Checked() const { return m_checked; }
    // Checking a radio item unchecks the radio items beside it of the same
    // GroupIndex. Shown at once.
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool RadioItem() const { return m_radioItem; }
    bool AutoCheck() const { return m_autoCheck; }
    int GroupIndex() const { return m_groupIndex; }
    TMenuItem *Parent() const { return m_parent; }

    void SetProperty(const String &name, const TValue &value) override;
    void SetEvent(const String &name, TNotifyEvent handler) override;
    void InsertChild(TComponent *child) override;
    const std::vector<TMenuItem *> &Items() const { return m_items; }
    TNotifyEvent OnClick;

private:
    friend class TMainMenu;
    void changed();

    std::vector<TMenuItem *> m_items;
    TMenuItem *m_parent = nullptr;
    TMainMenu *m_menu = nullptr;  // the menu bar it is on, once it is
    bool m_checked = false;
    bool m_enabled = true;
    bool m_radioItem = false;
    bool m_autoCheck = false;
    int m_groupIndex = 0;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent *AOwner) : TComponent(AOwner) {}
    ~TMainMenu() override;
    void InsertChild(TComponent *child) override;
    const std::vector<TMenuItem *> &Items() const { return m_items; }

private:
    friend class TForm;
    friend class TMenuItem;
    std::vector<TMenuItem *> m_items;
    TForm *m_form = nullptr;  // the form it is the menu bar of
};

// Raises OnTimer every Interval milliseconds from the message loop while it
// is enabled; not while a handler runs. A handler may disable its own timer,
// or destroy it.
class TTimer : public TComponent, private TTimerEvents {
public:
    explicit TTimer(TComponent *AOwner) : TComponent(AOwner) {}
    ~TTimer() override;

    bool Enabled() const { return m_peer != nullptr; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds);  // restarts the count when enabled
    TNotifyEvent OnTimer;

private:
    void Tick() override;
    void release();

    int m_interval = 1000;
    std::unique_ptr<TTimerPeer> m_peer;  // the system's timer while enabled
    bool *m_gone = nullptr;              // set while a tick runs: tells it the timer went
    bool m_ticking = false;
};

// A picture in a Windows bitmap file (.bmp) of 1, 4, 8, 24 or 32 bits per
// pixel, uncompressed. Throws EReadError for anything else or a damaged file.
TSurface ReadBitmap(const unsigned char *data, size_t size);

} // namespace vcl
