// The controls. A control takes the properties a description gives it one by
// one and refuses any other; AlignControls lays out the children by their
// Align, top and bottom strips first, then left and right, and the client
// control takes what is left. What the system shows of a control is its
// peer's: the control makes it when it joins its parent and hands it what
// the description set so far.
#include "vcl/controls.h"

#include "vcl/forms.h"

#include <algorithm>
#include <cstring>

namespace vcl {

namespace {

// Names must match exactly, case included; any other identifier raises EReadError.
TAlign alignFromIdent(const String &ident)
{
    static const std::pair<const char *, TAlign> names[] = {
        {"alNone", alNone}, {"alTop", alTop},     {"alBottom", alBottom},
        {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient},
    };
    for (const auto &[name, align] : names)
        if (ident == name)
            return align;
    throw EReadError("Invalid property value " + ident);
}

TAlignment alignmentFromIdent(const String &ident)
{
    if (ident == "taLeftJustify")
        return taLeftJustify;
    if (ident == "taRightJustify")
        return taRightJustify;
    if (ident == "taCenter")
        return taCenter;
    throw EReadError("Invalid property value " + ident);
}

} // namespace

// The system colour is asked for on each call and never cached.
TColor clBtnFace()
{
    return Platform().SystemColor(TSystemColor::BtnFace);
}

TColor clBtnShadow()
{
    return Platform().SystemColor(TSystemColor::BtnShadow);
}

TColor clBtnHighlight()
{
    return Platform().SystemColor(TSystemColor::BtnHighlight);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent *AOwner) : TComponent(AOwner) {}

// The body runs before ~TComponent deletes the owned components, so the children still exist here;
// clearing their parent pointer stops them erasing themselves from this control's list once it is
// gone.
TControl::~TControl()
{
    if (m_parent) {
        auto &siblings = m_parent->m_controls;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (TControl *child : m_controls)
        child->m_parent = nullptr;
}

// A new peer receives the bounds read so far at once.
void TControl::adoptPeer(std::unique_ptr<TControlPeer> peer)
{
    m_peer = std::move(peer);
    if (m_peer)
        m_peer->SetBounds(m_bounds);
}

// Negative sizes are clamped to zero. The children are laid out again only when the size changes,
// so a move alone leaves them where they are, and a child's own layout runs only when its aligned
// size changes.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const TRect old = m_bounds;
    m_bounds = TRect{ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0)};
    if (m_peer)
        m_peer->SetBounds(m_bounds);
    if (m_bounds.Width != old.Width || m_bounds.Height != old.Height)
        AlignControls();
}

// Unlike SetBounds, nothing is laid out here; the layout waits for Loaded, once all values are in.
void TControl::SetProperty(const String &name, const TValue &value)
{
    if (name == "Left")
        m_bounds.Left = value.toInt();
    else if (name == "Top")
        m_bounds.Top = value.toInt();
    else if (name == "Width")
        m_bounds.Width = value.toInt();
    else if (name == "Height")
        m_bounds.Height = value.toInt();
    else if (name == "Align")
        m_align = alignFromIdent(value.toIdent());
    else if (name == "TabOrder")
        m_tabOrder = value.toInt();
    else
        unknownProperty(name);
    // Reached only when the name was known, because unknownProperty throws.
    if (m_peer)
        m_peer->SetBounds(m_bounds);
}

void TControl::SetEvent(const String &name, TNotifyEvent handler)
{
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TComponent::SetEvent(name, std::move(handler));
}

// A control without a focusable peer ignores the request.
void TControl::SetFocus()
{
    if (FocusPeer())
        FocusPeer()->SetFocus();
}

void TControl::InsertChild(TComponent *child)
{
    // Only a control with a window holds other controls; anything else is
    // refused as the description's mistake.
    auto *control = dynamic_cast<TControl *>(child);
    // A control without a client peer cannot hold children, so the base class raises the error.
    if (!control || !clientPeer()) {
        TComponent::InsertChild(child);
        return;
    }
    control->joinParent(this);
}

// The peer is made on the parent's client peer when the child joins, before the description sets
// the child's properties; the properties that follow reach it through SetProperty.
void TControl::joinParent(TControl *parent)
{
    m_parent = parent;
    parent->m_controls.push_back(this);
    adoptPeer(createPeer(*parent->clientPeer()));
}

// Parents are created before their children, so a parent's Loaded places the child first; the
// child's own Loaded then lays out its children at that aligned size.
void TControl::Loaded()
{
    if (m_peer)
        m_peer->SetBounds(m_bounds);
    AlignControls();
}

// Each strip cuts its size off the remaining rectangle. With a 400 by 300 client, a 30-high top
// strip, a 20-high bottom strip and a 100-wide left control, the left control gets (0, 30, 100,
// 250) and the client control gets (100, 30, 300, 250).
void TControl::AlignControls()
{
    TRect rest = clientRect();
    const auto placeAll = [&](TAlign align, auto before, auto place) {
        std::vector<TControl *> strip;
        for (TControl *control : m_controls)
            if (control->m_align == align)
                strip.push_back(control);
        // stable_sort keeps the description's order among controls at equal positions.
        std::stable_sort(strip.begin(), strip.end(), before);
        for (TControl *control : strip)
            place(control);
    };
    placeAll(alTop, [](TControl *a, TControl *b) { return a->Top() < b->Top(); },
             [&](TControl *c) {
                 // A top strip takes the full remaining width and keeps its own height; the bottom
                 // ones below are sorted lowest first and stacked upward.
                 c->SetBounds(rest.Left, rest.Top, rest.Width, c->Height());
                 rest.Top += c->Height();
                 rest.Height -= c->Height();
             });
    placeAll(alBottom, [](TControl *a, TControl *b) { return a->Top() > b->Top(); },
             [&](TControl *c) {
                 c->SetBounds(rest.Left, rest.Bottom() - c->Height(), rest.Width, c->Height());
                 rest.Height -= c->Height();
             });
    placeAll(alLeft, [](TControl *a, TControl *b) { return a->Left() < b->Left(); },
             [&](TControl *c) {
                 c->SetBounds(rest.Left, rest.Top, c->Width(), rest.Height);
                 rest.Left += c->Width();
                 rest.Width -= c->Width();
             });
    placeAll(alRight, [](TControl *a, TControl *b) { return a->Left() > b->Left(); },
             [&](TControl *c) {
                 c->SetBounds(rest.Right() - c->Width(), rest.Top, c->Width(), rest.Height);
                 rest.Width -= c->Width();
             });
    // The comparator is always false, so client controls keep their description order, and each
    // gets the whole remaining rectangle.
    placeAll(alClient, [](TControl *, TControl *) { return false; },
             [&](TControl *c) { c->SetBounds(rest.Left, rest.Top, rest.Width, rest.Height); });
}

// ---------------------------------------------------------------------------
// TPanel

void TPanel::SetProperty(const String &name, const TValue &value)
{
    // Only bvNone, bvRaised and bvLowered are accepted; the change reaches the peer at once.
    if (name == "BevelOuter") {
        const String &bevel = value.toIdent();
        if (bevel == "bvNone")
            m_bevel = TPanelBevel::None;
        else if (bevel == "bvRaised")
            m_bevel = TPanelBevel::Raised;
        else if (bevel == "bvLowered")
            m_bevel = TPanelBevel::Lowered;
        else
            throw EReadError("Invalid property value " + bevel);
        if (peer())
            peer()->SetBevel(m_bevel);
    } else {
        TControl::SetProperty(name, value);
    }
}

std::unique_ptr<TControlPeer> TPanel::createPeer(TControlPeer &parent)
{
    // The peer starts with the bevel read so far; a later BevelOuter line reaches it through
    // SetProperty.
    std::unique_ptr<TPanelPeer> peer = Platform().CreatePanelPeer(parent);
    peer->SetBevel(m_bevel);
    return peer;
}

// ---------------------------------------------------------------------------
// TBevel

void TBevel::SetProperty(const String &name, const TValue &value)
{
    // Any Style but bsRaised draws lowered. Only Shape = bsBox is accepted; any other shape falls
    // through to TControl, which rejects the name.
    if (name == "Style")
        m_lowered = value.toIdent() != "bsRaised";
    else if (name == "Shape" && value.toIdent() == "bsBox")
        return;
    else
        TControl::SetProperty(name, value);
}

void TBevel::Paint(TCanvas &canvas)
{
    // A box: shadow on the top and left edges and light on the bottom and
    // right ones looks sunken; swapped, raised.
    const TColor topLeft = m_lowered ? clBtnShadow() : clBtnHighlight();
    const TColor bottomRight = m_lowered ? clBtnHighlight() : clBtnShadow();
    // Right and bottom are the last pixel column and row inside the control.
    const int right = Left() + Width() - 1;
    const int bottom = Top() + Height() - 1;
    canvas.Pen->Color = topLeft;
    canvas.MoveTo(Left(), bottom);
    canvas.LineTo(Left(), Top());
    canvas.LineTo(right, Top());
    canvas.Pen->Color = bottomRight;
    canvas.MoveTo(right, Top());
    canvas.LineTo(right, bottom);
    canvas.LineTo(Left() - 1, bottom);
}

// ---------------------------------------------------------------------------
// TLabel

void TLabel::SetCaption(const String &caption)
{
    // The caption is kept even without a peer, so createPeer can hand it over later.
    m_caption = caption;
    if (peer())
        peer()->SetText(caption);
    fitWidth();
}

void TLabel::fitWidth()
{
    // An auto-sized label that stands free grows to its text; one aligned to
    // an edge keeps the width of its strip.
    if (m_autoSize && Align() == alNone && peer())
        SetBounds(Left(), Top(), peer()->TextWidth(m_caption), Height());
}

void TLabel::SetProperty(const String &name, const TValue &value)
{
    if (name == "Caption") {
        SetCaption(value.toText());
    } else if (name == "Alignment") {
        m_alignment = alignmentFromIdent(value.toIdent());
        if (peer())
            peer()->SetAlignment(m_alignment);
    } else if (name == "AutoSize") {
        // Only True turns AutoSize on; any other name turns it off. Nothing is refitted here, so
        // the width follows the text only from the next SetCaption.
        m_autoSize = value.toIdent() == "True";
    } else {
        TControl::SetProperty(name, value);
    }
}

std::unique_ptr<TControlPeer> TLabel::createPeer(TControlPeer &parent)
{
    // The peer starts with the alignment and caption read so far.
    std::unique_ptr<TLabelPeer> peer = Platform().CreateLabelPeer(parent);
    peer->SetAlignment(m_alignment);
    peer->SetText(m_caption);
    return peer;
}

// ---------------------------------------------------------------------------
// TMemo

TMemo::~TMemo()
{
    // Losing the focus on the way out is no edit of the user's: nothing may
    // reach the handlers any more.
    m_silent = true;
}

// A memo without a peer reads as empty.
String TMemo::Text() const
{
    return peer() ? peer()->Text() : String();
}

// A program's SetText fires OnChange exactly once, even without a peer; the earlier silence is put
// back, so a call made while silent stays silent.
void TMemo::SetText(const String &text)
{
    if (peer()) {
        const bool wasSilent = m_silent;
        m_silent = true;  // the peer's own notices are not the one edit
        peer()->SetText(text);
        m_silent = wasSilent;
    }
    fire(OnChange, this);
}

// The peer's notice of an edit reaches OnChange only while the memo is not silenced.
void TMemo::TextEdited()
{
    if (!m_silent)
        fire(OnChange, this);
}

// OnExit fires only when the focus moves to another control of the same form.
void TMemo::FocusLost(bool toSameForm)
{
    if (toSameForm && !m_silent)
        fire(OnExit, this);
}

void TMemo::SetProperty(const String &name, const TValue &value)
{
    if (name == "Alignment") {
        m_alignment = alignmentFromIdent(value.toIdent());
        if (peer())
            peer()->SetAlignment(m_alignment);
    } else {
        TControl::SetProperty(name, value);
    }
}

void TMemo::SetEvent(const String &name, TNotifyEvent handler)
{
    if (name == "OnChange")
        OnChange = std::move(handler);
    else if (name == "OnExit")
        OnExit = std::move(handler);
    else
        TControl::SetEvent(name, std::move(handler));
}

std::unique_ptr<TControlPeer> TMemo::createPeer(TControlPeer &parent)
{
    // The peer receives the control's event sink, so edits and focus changes come back through
    // TextEdited and FocusLost.
    std::unique_ptr<TMemoPeer> peer = Platform().CreateMemoPeer(events(), parent);
    peer->SetAlignment(m_alignment);
    return peer;
}

// ---------------------------------------------------------------------------
// TButton

void TButton::Click()
{
    // Without a peer the click runs DoClick directly.
    if (peer())
        peer()->Click();
    else
        DoClick();
}

void TButton::SetProperty(const String &name, const TValue &value)
{
    if (name == "Caption") {
        m_caption = value.toText();
        if (peer())
            peer()->SetText(m_caption);
    } else {
        TControl::SetProperty(name, value);
    }
}

std::unique_ptr<TControlPeer> TButton::createPeer(TControlPeer &parent)
{
    std::unique_ptr<TButtonPeer> peer = Platform().CreateButtonPeer(events(), parent);
    peer->SetText(m_caption);
    return peer;
}

// ---------------------------------------------------------------------------
// TSpeedButton

void TSpeedButton::Click()
{
    if (peer())
        peer()->Click();
    else
        DoClick();
}

void TSpeedButton::SetProperty(const String &name, const TValue &value)
{
    // The glyph is a resource name; it is read only in Loaded, once a peer exists.
    if (name == "Glyph")
        m_glyph = value.toText();
    else if (name == "NumGlyphs")
        m_numGlyphs = std::max(1, value.toInt());
    else
        TControl::SetProperty(name, value);
}

std::unique_ptr<TControlPeer> TSpeedButton::createPeer(TControlPeer &parent)
{
    return Platform().CreateSpeedButtonPeer(events(), parent);
}

void TSpeedButton::Loaded()
{
    TControl::Loaded();
    // A button with no glyph or no peer draws none.
    if (m_glyph.empty() || !peer())
        return;
    // The glyph holds NumGlyphs faces side by side; the first is the normal
    // one. The colour of the bottom-left pixel stands for transparent.
    const TResource *resource = FindResource(m_glyph);
    if (!resource)
        throw EReadError("Cannot read the glyph " + m_glyph);
    const TSurface strip = ReadBitmap(resource->data, resource->size);
    // A 64 by 16 strip with NumGlyphs 4 gives a 16 by 16 face made of the leftmost 16 columns of
    // each row.
    TSurface face(strip.Width() / m_numGlyphs, strip.Height());
    for (int y = 0; y < face.Height(); ++y)
        std::copy(strip.Row(y), strip.Row(y) + face.Width(), face.Row(y));
    // A strip narrower than NumGlyphs gives a face of width zero, which is refused.
    if (face.Empty())
        throw EReadError("Cannot read the glyph " + m_glyph);
    peer()->SetGlyph(face, face.Pixel(0, face.Height() - 1));
}

// ---------------------------------------------------------------------------
// Menus

namespace {

// Only the exact names True and False are accepted.
bool boolFromIdent(const TValue &value)
{
    const String &ident = value.toIdent();
    if (ident == "True")
        return true;
    if (ident == "False")
        return false;
    throw EReadError("Invalid property value " + ident);
}

} // namespace

TMenuItem::~TMenuItem()
{
    // Items go before their menu and their parent item (they were made
    // after them), and a form that goes may still hold them.
    const auto forget = [this](std::vector<TMenuItem *> &items) {
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    };
    if (m_parent)
        forget(m_parent->m_items);
    if (m_menu)
        forget(m_menu->m_items);
    for (TMenuItem *item : m_items)
        item->m_parent = nullptr;
    // Only the topmost item is linked to the menu, and through it to the form, so the walk goes up
    // first; the form then drops this item.
    const TMenuItem *top = this;
    while (top->m_parent)
        top = top->m_parent;
    if (top->m_menu && top->m_menu->m_form)
        top->m_menu->m_form->menuItemGone(*this);
}

void TMenuItem::Click()
{
    // A radio item always ends checked on a click; any other auto-check item toggles. OnClick
    // fires after the state has changed.
    if (m_autoCheck)
        SetChecked(m_radioItem || !m_checked);
    fire(OnClick, this);
}

void TMenuItem::SetChecked(bool checked)
{
    // The group is the item's siblings: the parent item's entries, or the menu's top-level items,
    // or none when the item belongs to neither.
    if (checked && m_radioItem) {
        const std::vector<TMenuItem *> &siblings = m_parent ? m_parent->m_items
                                                  : m_menu   ? m_menu->Items()
                                                             : std::vector<TMenuItem *>{};
        for (TMenuItem *sibling : siblings)
            if (sibling != this && sibling->m_radioItem && sibling->m_groupIndex == m_groupIndex && sibling->m_checked) {
                sibling->m_checked = false;
                sibling->changed();
            }
    }
    // The siblings are cleared even when this item was already checked; only an actual change of
    // this item is reported.
    if (checked == m_checked)
        return;
    m_checked = checked;
    changed();
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

// The form hears about changes only through the top-level item's menu, so an item not yet attached
// to a shown menu reports nothing.
void TMenuItem::changed()
{
    const TMenuItem *top = this;
    while (top->m_parent)
        top = top->m_parent;
    if (top->m_menu && top->m_menu->m_form)
        top->m_menu->m_form->menuItemChanged(*this);
}

void TMenuItem::SetProperty(const String &name, const TValue &value)
{
    if (name == "Caption")
        Caption = value.toText();
    else if (name == "ShortCut")
        value.toInt();  // no item of ours has one
    else if (name == "Checked")
        m_checked = boolFromIdent(value);
    else if (name == "Enabled")
        m_enabled = boolFromIdent(value);
    else if (name == "RadioItem")
        m_radioItem = boolFromIdent(value);
    else if (name == "AutoCheck")
        m_autoCheck = boolFromIdent(value);
    else if (name == "GroupIndex")
        m_groupIndex = value.toInt();
    else
        TComponent::SetProperty(name, value);
}

void TMenuItem::SetEvent(const String &name, TNotifyEvent handler)
{
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TComponent::SetEvent(name, std::move(handler));
}

void TMenuItem::InsertChild(TComponent *child)
{
    auto *item = dynamic_cast<TMenuItem *>(child);
    if (!item) {
        TComponent::InsertChild(child);
        return;
    }
    // A nested item records its parent item, not the menu; changed and the destructor walk up to
    // the top to reach the menu.
    item->m_parent = this;
    m_items.push_back(item);
}

TMainMenu::~TMainMenu()
{
    // Items that outlive the menu no longer point at it, so their destructors skip it.
    for (TMenuItem *item : m_items)
        item->m_menu = nullptr;
    if (m_form) {
        // The form forgets the menu and all of its items at once.
        m_form->m_menu = nullptr;
        m_form->m_menuItems.clear();
    }
}

void TMainMenu::InsertChild(TComponent *child)
{
    auto *item = dynamic_cast<TMenuItem *>(child);
    if (!item) {
        TComponent::InsertChild(child);
        return;
    }
    item->m_menu = this;
    m_items.push_back(item);
}

// ---------------------------------------------------------------------------
// TTimer

TTimer::~TTimer()
{
    // Tells a Tick running further up the stack that the timer has been destroyed.
    if (m_gone)
        *m_gone = true;
    release();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == Enabled())
        return;
    // Enabling makes a fresh system timer with the current interval; disabling releases it.
    if (enabled)
        m_peer = Platform().CreateTimer(m_interval, *this);
    else
        release();
}

void TTimer::release()
{
    // A timer stopped from its own tick goes once the tick is over: no
    // system takes its timer away in the middle of its own call well.
    if (m_ticking && m_peer) {
        m_peer->Stop();
        // The posted call holds the last reference to the stopped peer, so the peer is destroyed
        // only after that call has run, once the tick is over.
        Platform().Post([peer = std::shared_ptr<TTimerPeer>(std::move(m_peer))] {});
    }
    m_peer.reset();
}

void TTimer::SetInterval(int milliseconds)
{
    // The interval is at least 1 ms; a running timer is restarted so the new interval takes
    // effect.
    m_interval = std::max(milliseconds, 1);
    if (Enabled()) {
        SetEnabled(false);
        SetEnabled(true);
    }
}

void TTimer::Tick()
{
    // The flag lives on this stack frame: if OnTimer destroys the timer, the destructor sets it
    // and Tick returns without touching the destroyed object's members.
    bool gone = false;
    m_gone = &gone;
    m_ticking = true;
    fire(OnTimer, this);
    if (gone)
        return;
    m_ticking = false;
    m_gone = nullptr;
}

// ---------------------------------------------------------------------------
// Bitmaps

TSurface ReadBitmap(const unsigned char *data, size_t size)
{
    // BITMAPFILEHEADER (14 bytes), then BITMAPINFOHEADER (40 or more), the
    // colour table for up to 8 bits per pixel, and the rows, bottom row
    // first unless the height is negative, each padded to 4 bytes.
    const auto u16 = [&](size_t at) { return uint32_t(data[at] | data[at + 1] << 8); };
    // Fields are little-endian; u32 joins two 16-bit halves.
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        throw EReadError("Not a bitmap");
    // These are the standard header fields: bfOffBits, biSize, biWidth, biHeight, biBitCount,
    // biCompression and biClrUsed.
    const uint32_t bitsOffset = u32(10);
    const uint32_t headerSize = u32(14);
    const int32_t width = int32_t(u32(18));
    const int32_t rawHeight = int32_t(u32(22));
    const uint32_t bitsPerPixel = u16(28);
    const uint32_t compression = u32(30);
    uint32_t colours = u32(46);
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    // Only uncompressed pictures of 1, 4, 8, 24 or 32 bits per pixel, and at most 4096 pixels on a
    // side, are read.
    if (headerSize < 40 || width <= 0 || height <= 0 || width > 4096 || height > 4096 || compression != 0
        || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        throw EReadError("Unsupported bitmap");
    // A colour count of zero means a full table, such as 256 entries for 8 bits.
    if (bitsPerPixel <= 8 && colours == 0)
        colours = 1u << bitsPerPixel;
    const size_t tableOffset = 14 + size_t(headerSize);
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits need 30 bytes and take 32; at 1
    // bit they take 4.
    const size_t stride = (size_t(width) * bitsPerPixel + 31) / 32 * 4;
    if (bitsPerPixel <= 8 && (colours > 256 || tableOffset + size_t(colours) * 4 > size))
        throw EReadError("Damaged bitmap");
    // bitsOffset is checked against size first, so size - bitsOffset cannot wrap around.
    if (bitsOffset > size || stride * size_t(height) > size - bitsOffset)
        throw EReadError("Damaged bitmap");

    TSurface picture(width, int(height));
    for (int y = 0; y < int(height); ++y) {
        // In a bottom-up file, picture row y comes from file row height - 1 - y.
        const unsigned char *row = data + bitsOffset + stride * size_t(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t b, g, r;
            if (bitsPerPixel <= 8) {
                const size_t bit = size_t(x) * bitsPerPixel;
                // The leftmost pixel sits in the high bits: at 4 bits, x = 0 shifts right by 4 and
                // reads the high nibble, while x = 1 shifts by 0 and reads the low one.
                const uint32_t index = (row[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
                if (index >= colours)
                    throw EReadError("Damaged bitmap");
                // Table entries are four bytes in blue, green, red order.
                const unsigned char *entry = data + tableOffset + size_t(index) * 4;
                b = entry[0], g = entry[1], r = entry[2];
            } else {
                const unsigned char *pixel = row + size_t(x) * (bitsPerPixel / 8);
                // For 32 bits the fourth byte is skipped; every pixel is made opaque below.
                b = pixel[0], g = pixel[1], r = pixel[2];
            }
            picture.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
        }
    }
    return picture;
}

} // namespace vcl
