// The application object and forms.
//
// A form is a top-level window: a menu bar over a client area. The client
// area is a retained pixel surface that the form's Canvas draws into at any
// moment; the window presents it at its next repaint. Invalidate asks for a
// paint event once the running handler has returned: the surface is cleared
// to the form's colour, windowless controls such as bevels are drawn, and
// OnPaint runs. Child controls (panels and the like) lie over the surface.
#pragma once

#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/platform.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace vcl {

// What a form class shows its description: its component fields and its
// handlers, each by name.
template <class T>
struct TFormClass {
    const char *className;
    std::vector<std::pair<const char *, std::function<bool(T &, TComponent *)>>> fields;
    std::vector<std::pair<const char *, void (T::*)(TObject *)>> methods;
};

// One published component field: binds only a component of the field's class.
template <class T, class C>
std::pair<const char *, std::function<bool(T &, TComponent *)>> published(const char *name, C *T::*field)
{
    return {name, [field](T &form, TComponent *component) {
                auto *typed = dynamic_cast<C *>(component);
                form.*field = typed;
                return typed != nullptr;
            }};
}

// Files dropped on a form: their local paths, in the order of the drag.
using TDropFilesEvent = std::function<void(TObject *Sender, const TStrings &Files)>;

class TForm : public TControl {
public:
    explicit TForm(TComponent *AOwner);
    ~TForm() override;

    TCanvas *const Canvas;

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);
    String Caption() const;
    void SetCaption(const String &caption);
    TColor Color() const { return m_color; }

    // The whole client area is cleared and repainted once the running
    // handler has returned.
    void Invalidate();
    void Show();
    // Closes the window; closing the main form ends the application.
    void Close();
    bool Visible() const;

    void Maximize();
    void Restore();

    // The client area as the window shows it, strips and labels included.
    TSurface ClientImage();
    // The surface alone, as the canvas has drawn it.
    const TSurface &Surface() const { return m_surface; }

    // The system's window of the form.
    TFormPeer *FormPeer() const { return m_formPeer; }

    void SetProperty(const String &name, const TValue &value) override;
    void SetEvent(const String &name, TNotifyEvent handler) override;
    void InsertChild(TComponent *child) override;
    void Loaded() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;
    // While set, files dragged from a file manager may be dropped anywhere on
    // the window: a drag of existing local files, folders excepted, is taken
    // as a copy, and the handler runs once the drop is over, from the event
    // loop. Anything else dragged is refused. Unset, every drag is refused.
    TDropFilesEvent OnDropFiles;

    // What the peer calls.
    // The system wants the client area shown: a pending paint runs first.
    void SystemPaint();
    // For tests only: runs at the end of every SystemPaint, when the surface
    // is ready for the system to show (the start-up benchmark's first frame).
    static std::function<void(TForm &)> SystemPaintHook;
    // The client area has a new size.
    void ClientResized();
    // The user closed the window (its close box, the system's close key).
    void Closed();
    // Of the files dragged over the window, those a drop would take: all of
    // them when each is an existing local file, none otherwise.
    TStrings DroppableFiles(const TStrings &files) const;
    // Files were dropped; the handler runs from the message loop.
    void FilesDropped(const TStrings &files);

protected:
    TRect clientRect() const override;

private:
    friend class TApplication;

    template <class T>
    void readDescription(T &form, const TFormClass<T> &info);
    void readDescriptionText(const String &className, const TPublishedNames &published);
    void doCreate();
    void paintCycle();

    TFormPeer *m_formPeer;
    TSurface m_surface;
    TColor m_color;
    bool m_invalid = true;
    bool m_paintQueued = false;
    String m_menuName;
    String m_fontName;
    int m_fontHeight = 0;
    std::shared_ptr<TForm *> m_self;  // what posted calls find the form through, null once it is gone
};

// The application object. A program makes one in its entry, around all it
// does with forms, and Application points at it for as long as it lives.
// When it goes out of scope it destroys the forms still open while the
// system's side is whole: no window is left for an exit handler or a static
// destructor.
class TApplication : public TComponent {
public:
    // argc and argv are handed to the system when Initialize starts it; a
    // system may take its own options out of them. Both must outlive this
    // object, as main's arguments do.
    TApplication(int &argc, char **argv);
    // For a program that has started the system's side already.
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Starts the system's side of the application if it is not yet.
    void Initialize();

    // Allocates a form of class T, stores its address in Reference before its
    // constructor runs, reads its description and runs its OnCreate. When
    // construction or reading fails, Reference is reset to null and the
    // exception goes on to the caller. The first form becomes the main form.
    template <class T>
    void CreateForm(T *&Reference);

    // Shows the main form and handles events until it is closed.
    void Run();
    // Handles the events that are waiting, paint requests included.
    void ProcessMessages();
    // The error box: a stop icon, the message followed by ".", one button.
    void ShowException(const Exception &exception);

    TForm *MainForm() const { return m_mainForm; }
    String Title() const;

    // Set before Initialize by a program that never shows its windows (the
    // command line's picture): it needs no display.
    bool Headless = false;

    // Where form descriptions are looked up, as FOLDER/ClassName.dfm: a
    // folder of the disk, or "forms" for those built into the program.
    // Tests point it elsewhere to see what a missing description does.
    String DescriptionFolder = BuiltInDescriptions;
    static constexpr const char *BuiltInDescriptions = "forms";

private:
    friend class TForm;
    int *m_argc = nullptr;  // main's, for the system
    char **m_argv = nullptr;
    TForm *m_mainForm = nullptr;
    bool m_running = false;
};

// The one application object while it exists, null before and after.
extern TApplication *Application;

template <class T>
void TForm::readDescription(T &form, const TFormClass<T> &info)
{
    TPublishedNames names;
    names.bindField = [&form, &info](const String &name, TComponent *component) {
        for (const auto &[fieldName, bind] : info.fields)
            if (name == fieldName)
                return bind(form, component);
        return false;
    };
    names.findMethod = [&form, &info](const String &name) -> TNotifyEvent {
        for (const auto &[methodName, method] : info.methods)
            if (name == methodName)
                return [&form, method](TObject *sender) { (form.*method)(sender); };
        return {};
    };
    readDescriptionText(info.className, names);
}

template <class T>
void TApplication::CreateForm(T *&Reference)
{
    void *memory = ::operator new(sizeof(T));
    Reference = static_cast<T *>(memory);
    T *form = nullptr;
    try {
        form = ::new (memory) T(this);
    } catch (...) {
        Reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    try {
        form->readDescription(*form, T::ClassInfo);
    } catch (...) {
        Reference = nullptr;
        delete form;
        throw;
    }
    if (!m_mainForm)
        m_mainForm = form;
    form->doCreate();
}

} // namespace vcl
