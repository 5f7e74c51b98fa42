// Forms and the application object, as every system has them: the paint
// cycle over the retained surface, the description read by name, the layout
// of the children, drops, and the one main form whose closing ends the run.
// The system's window is the form's peer (vcl/platform.h); Invalidate posts
// one paint cycle to the message loop, so it runs once the running handler
// has returned, as the platform's message loop does.
#include "vcl/forms.h"

#include "vcl/dialogs.h"

#include "core/filenames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vcl {

namespace {

// Component classes a form description may name.
void registerStandardClasses()
{
    static const bool registered = [] {
        RegisterClass("TPanel", [](TComponent *o) { return new TPanel(o); });
        RegisterClass("TBevel", [](TComponent *o) { return new TBevel(o); });
        RegisterClass("TLabel", [](TComponent *o) { return new TLabel(o); });
        RegisterClass("TMemo", [](TComponent *o) { return new TMemo(o); });
        RegisterClass("TButton", [](TComponent *o) { return new TButton(o); });
        RegisterClass("TSpeedButton", [](TComponent *o) { return new TSpeedButton(o); });
        RegisterClass("TMainMenu", [](TComponent *o) { return new TMainMenu(o); });
        RegisterClass("TMenuItem", [](TComponent *o) { return new TMenuItem(o); });
        RegisterClass("TOpenDialog", [](TComponent *o) { return new TOpenDialog(o); });
        return true;
    }();
    (void)registered;
}

// A description on disk, whole; nothing when it cannot be read.
std::optional<String> readTextFile(const String &name)
{
    std::FILE *file = filenames::openFile(name, "rb");
    if (!file)
        return std::nullopt;
    String text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return text;
}

} // namespace

TApplication *Application = nullptr;

// ---------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent *AOwner)
    : TControl(AOwner), Canvas(new TCanvas(&m_surface)), m_color(clBtnFace()),
      m_self(std::make_shared<TForm *>(this))
{
    std::unique_ptr<TFormPeer> peer = Platform().CreateFormPeer(*this);
    m_formPeer = peer.get();
    adoptPeer(std::move(peer));
    Canvas->OnChange = [this] { m_formPeer->SurfaceChanged(); };
}

TForm::~TForm()
{
    *m_self = nullptr;
    // The components go first: their windows are children of the form's.
    while (!Components().empty())
        delete Components().back();
    if (Application && Application->m_mainForm == this)
        Application->m_mainForm = nullptr;
    destroyPeer();
    m_formPeer = nullptr;
    delete Canvas;
}

int TForm::ClientWidth() const
{
    return m_formPeer->ClientWidth();
}

int TForm::ClientHeight() const
{
    return m_formPeer->ClientHeight();
}

void TForm::SetClientSize(int width, int height)
{
    m_formPeer->SetClientSize(width, height);
    ClientResized();
}

String TForm::Caption() const
{
    return m_formPeer->Caption();
}

void TForm::SetCaption(const String &caption)
{
    m_formPeer->SetCaption(caption);
}

TRect TForm::clientRect() const
{
    return TRect{0, 0, ClientWidth(), ClientHeight()};
}

void TForm::Invalidate()
{
    m_invalid = true;
    if (m_paintQueued)
        return;
    // The paint comes once the running handler has returned, whether or
    // not the window is on screen.
    m_paintQueued = true;
    Platform().Post([self = std::weak_ptr<TForm *>(m_self)] {
        const auto form = self.lock();
        if (!form || !*form)
            return;
        (*form)->m_paintQueued = false;
        if ((*form)->m_invalid)
            (*form)->paintCycle();
    });
}

void TForm::paintCycle()
{
    m_invalid = false;
    m_surface.Fill(ColorToPixel(m_color));
    for (TControl *control : Controls())
        if (!control->Peer())
            control->Paint(*Canvas);
    fire(OnPaint, this);
    m_formPeer->SurfaceChanged();
}

std::function<void(TForm &)> TForm::SystemPaintHook;

void TForm::SystemPaint()
{
    if (m_invalid)
        paintCycle();
    if (SystemPaintHook)
        SystemPaintHook(*this);
}

void TForm::ClientResized()
{
    const int width = std::max(ClientWidth(), 0);
    const int height = std::max(ClientHeight(), 0);
    if (width == m_surface.Width() && height == m_surface.Height())
        return;
    // The new surface keeps what was shown; the grown part starts out in the
    // form's colour until the repaint that follows.
    m_surface.Resize(width, height, ColorToPixel(m_color));
    AlignControls();
    Invalidate();
    fire(OnResize, this);
}

void TForm::Show()
{
    m_formPeer->Show();
}

bool TForm::Visible() const
{
    return m_formPeer->Visible();
}

void TForm::Maximize()
{
    m_formPeer->Maximize();
}

void TForm::Restore()
{
    m_formPeer->Restore();
}

void TForm::Close()
{
    m_formPeer->Hide();
    Closed();
}

void TForm::Closed()
{
    if (Application && Application->m_mainForm == this && Application->m_running)
        Platform().Quit();
}

TStrings TForm::DroppableFiles(const TStrings &files) const
{
    if (!OnDropFiles || files.empty())
        return {};
    // A folder or a file that is gone spoils the whole drag: the cursor says
    // so before anything is dropped.
    for (const String &file : files)
        if (!FileExists(file))
            return {};
    return files;
}

void TForm::FilesDropped(const TStrings &files)
{
    // The file manager waits for the drop to end; the loads wait for it.
    Platform().Post([self = std::weak_ptr<TForm *>(m_self), files] {
        const auto form = self.lock();
        if (!form || !*form || !(*form)->OnDropFiles)
            return;
        TForm *target = *form;
        target->fire([target, &files](TObject *sender) { target->OnDropFiles(sender, files); }, target);
    });
}

TSurface TForm::ClientImage()
{
    if (m_invalid)
        paintCycle();
    return m_formPeer->ClientImage();
}

void TForm::SetProperty(const String &name, const TValue &value)
{
    static const char *const accepted[] = {
        // What the form was designed with; the layer has one way to do each.
        "Font.Charset", "Font.Color", "Font.Style", "PixelsPerInch", "TextHeight", "Scaled",
        "HorzScrollBar.Visible", "VertScrollBar.Visible", "HorzScrollBar.Increment",
        "VertScrollBar.Increment", "OldCreateOrder", "Position", "Color",
    };
    if (name == "Left") {
        SetBounds(value.toInt(), Top(), Width(), Height());
        m_formPeer->SetPosition(Left(), Top());
    } else if (name == "Top") {
        SetBounds(Left(), value.toInt(), Width(), Height());
        m_formPeer->SetPosition(Left(), Top());
    } else if (name == "Caption") {
        SetCaption(value.toText());
    } else if (name == "ClientWidth") {
        SetClientSize(value.toInt(), std::max(ClientHeight(), 0));
    } else if (name == "ClientHeight") {
        SetClientSize(std::max(ClientWidth(), 0), value.toInt());
    } else if (name == "BorderStyle") {
        m_formPeer->SetFixedBorder(value.toIdent() == "bsSingle");
    } else if (name == "Menu") {
        m_menuName = value.toIdent();
    } else if (name == "Font.Name") {
        m_fontName = value.toText();
        m_formPeer->SetFont(m_fontName, m_fontHeight);
    } else if (name == "Font.Height") {
        m_fontHeight = std::abs(value.toInt());
        m_formPeer->SetFont(m_fontName, m_fontHeight);
    } else if (std::find_if(std::begin(accepted), std::end(accepted), [&](const char *n) { return name == n; })
               != std::end(accepted)) {
        return;
    } else {
        TControl::SetProperty(name, value);
    }
}

void TForm::SetEvent(const String &name, TNotifyEvent handler)
{
    if (name == "OnCreate")
        OnCreate = std::move(handler);
    else if (name == "OnPaint")
        OnPaint = std::move(handler);
    else if (name == "OnResize")
        OnResize = std::move(handler);
    else
        TControl::SetEvent(name, std::move(handler));
}

void TForm::InsertChild(TComponent *child)
{
    // Non-visual components (the menu, the dialog) are only owned.
    if (dynamic_cast<TControl *>(child))
        TControl::InsertChild(child);
}

namespace {

// The controls that take the focus, in tab order: children by TabOrder,
// depth first.
void collectTabOrder(const TControl *parent, std::vector<TControlPeer *> &chain)
{
    std::vector<std::pair<int, TControl *>> ordered;
    for (TControl *child : parent->Controls())
        ordered.emplace_back(child->TabOrder(), child);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[order, child] : ordered) {
        if (child->Peer() && child->Peer()->TabStop())
            chain.push_back(child->Peer());
        collectTabOrder(child, chain);
    }
}

} // namespace

void TForm::Loaded()
{
    if (!m_menuName.empty()) {
        auto *menu = dynamic_cast<TMainMenu *>(FindComponent(m_menuName));
        if (!menu)
            throw EReadError("Invalid property value " + m_menuName);
        m_formPeer->SetMenu(*menu);
        ClientResized();
    }
    std::vector<TControlPeer *> chain;
    collectTabOrder(this, chain);
    m_formPeer->SetTabOrder(chain);
    // The client area's geometry follows the window, not bounds of its own.
    AlignControls();
}

void TForm::readDescriptionText(const String &className, const TPublishedNames &published)
{
    registerStandardClasses();
    const String folder = Application->DescriptionFolder;
    const String name = folder + '/' + className + ".dfm";
    std::optional<String> text;
    if (folder == TApplication::BuiltInDescriptions) {
        if (const TResource *resource = FindResource(name))
            text = String(reinterpret_cast<const char *>(resource->data), resource->size);
    } else {
        text = readTextFile(name);
    }
    if (!text)
        throw EReadError("Resource " + className + " not found");
    ReadComponentText(*text, this, className, published);
    Invalidate();
}

void TForm::doCreate()
{
    fire(OnCreate, this);
}

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication(int &argc, char **argv) : TApplication()
{
    m_argc = &argc;
    m_argv = argv;
}

TApplication::TApplication() : TComponent(nullptr)
{
    if (Application)
        std::abort();  // one application object at a time
    Application = this;
}

TApplication::~TApplication()
{
    // The forms go first, children before their windows, while the system's
    // side they were made under is still whole.
    while (!Components().empty())
        delete Components().back();
    Platform().Finalize();
    Application = nullptr;
}

void TApplication::Initialize()
{
    Platform().Initialize(m_argc, m_argv, Headless);
}

void TApplication::Run()
{
    if (!m_mainForm)
        return;
    m_mainForm->Show();
    m_running = true;
    // A close that reached the window while it was being shown ended the
    // run already: the loop would wait for a window that is gone.
    if (m_mainForm && m_mainForm->Visible())
        Platform().Run();
    m_running = false;
}

void TApplication::ProcessMessages()
{
    Platform().ProcessMessages();
}

String TApplication::Title() const
{
    return Platform().ApplicationTitle();
}

void TApplication::ShowException(const Exception &exception)
{
    String text = exception.Message;
    if (!text.ends_with('.'))
        text += '.';
    showMessageBox(TMessageKind::Error, text);
}

} // namespace vcl
