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

class TControl : public TComponent {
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

    void SetProperty(const String &name, const TValue &value) override;
    void SetEvent(const String &name, TNotifyEvent handler) override;
    void InsertChild(TComponent *child) override;
    void Loaded() override;

    TNotifyEvent OnClick;  // raised by the controls that can be clicked
    // What the peer calls when the user has clicked the control.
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

    TNotifyEvent OnChange;  // after every edit: a typed character, a deletion, a paste
    TNotifyEvent OnExit;    // the focus moved to another control of the same window

    // What the peer calls: the user changed the text, or left the box for
    // another control of its window.
    void Change();
    void DoExit();

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;

private:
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

protected:
    std::unique_ptr<TControlPeer> createPeer(TControlPeer &parent) override;

private:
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
    String m_glyph;
    int m_numGlyphs = 1;
};

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent *AOwner) : TComponent(AOwner) {}
    String Caption;
    // Runs the item's command, as choosing it in the menu does.
    void Click();
    bool IsSeparator() const { return Caption == "-"; }
    void SetProperty(const String &name, const TValue &value) override;
    void SetEvent(const String &name, TNotifyEvent handler) override;
    void InsertChild(TComponent *child) override;
    const std::vector<TMenuItem *> &Items() const { return m_items; }
    TNotifyEvent OnClick;

private:
    std::vector<TMenuItem *> m_items;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent *AOwner) : TComponent(AOwner) {}
    void InsertChild(TComponent *child) override;
    const std::vector<TMenuItem *> &Items() const { return m_items; }

private:
    std::vector<TMenuItem *> m_items;
};

// Raises OnTimer every Interval milliseconds from the message loop while it
// is enabled; not while a handler runs.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent *AOwner) : TComponent(AOwner) {}
    ~TTimer() override;

    bool Enabled() const { return m_timer != 0; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds);  // restarts the count when enabled
    TNotifyEvent OnTimer;

private:
    int m_interval = 1000;
    int m_timer = 0;  // the platform's timer while enabled, else 0
};

// A picture in a Windows bitmap file (.bmp) of 1, 4, 8, 24 or 32 bits per
// pixel, uncompressed. Throws EReadError for anything else or a damaged file.
TSurface ReadBitmap(const unsigned char *data, size_t size);

} // namespace vcl
