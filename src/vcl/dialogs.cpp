// The common dialogs: what the open dialog is asked to show, and the message
// boxes. The system's own dialog and box are the platform's; tests stand in
// for both through their hooks.
#include "vcl/dialogs.h"

#include "vcl/forms.h"

namespace vcl {

std::function<String(const TOpenDialog &)> TOpenDialog::ExecuteHook;
std::function<String(TSaveDialog &)> TSaveDialog::ExecuteHook;
std::function<void(TMessageKind, const String &, const String &)> MessageBoxHook;

namespace {

// Always yields at least one part: an empty text gives one empty part, and "a|" gives "a" and "".
TStrings split(const String &text, char separator)
{
    TStrings parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
        if (end == String::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

void TFileDialog::SetProperty(const String &name, const TValue &value)
{
    if (name == "Filter")
        Filter = value.toText();
    else if (name == "FileName")
        FileName = value.toText();
    else if (name == "InitialDir")
        InitialDir = value.toText();
    else if (name == "FilterIndex")
        FilterIndex = value.toInt();
    else if (name == "DefaultExt")
        DefaultExt = value.toText();
    else
        TComponent::SetProperty(name, value);
}

String TFileDialog::OpeningFolder() const
{
    if (!InitialDirHost.empty())
        return InitialDirHost;
    return DirectoryExists(InitialDir) ? InitialDir : String();
}

std::vector<std::pair<String, TStrings>> TFileDialog::FilterEntries() const
{
    // "Text|*.txt;*.log|All|*.*" splits into four parts and gives two entries: ("Text", {"*.txt",
    // "*.log"}) and ("All", {"*.*"}).
    const TStrings parts = split(Filter, '|');
    std::vector<std::pair<String, TStrings>> entries;
    // Walks the parts two at a time; a last description with no pattern part after it is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        TStrings patterns;
        // Empty patterns, as from ";;" or a trailing ';', are skipped.
        for (String &pattern : split(parts[i + 1], ';'))
            if (!pattern.empty())
                patterns.push_back(std::move(pattern));
        entries.emplace_back(parts[i], std::move(patterns));
    }
    return entries;
}

TFileDialogOptions TFileDialog::options() const
{
    TFileDialogOptions options;
    options.Filters = FilterEntries();
    options.FilterIndex = FilterIndex;
    options.Folder = OpeningFolder();
    options.FileName = FileName;
    options.DefaultExt = DefaultExt;
    options.Places = Shortcuts;
    return options;
}

TFormPeer *TFileDialog::ownerPeer() const
{
    if (auto *form = dynamic_cast<TForm *>(Owner()))
        return form->FormPeer();
    // With no owning form it falls back to the main form; with neither an application nor a main
    // form the dialog gets no owner window.
    return Application && Application->MainForm() ? Application->MainForm()->FormPeer() : nullptr;
}

bool TFileDialog::confirm(const TFileDialogResult &result)
{
    // An empty name means Cancel, so FileName and FilterIndex keep their values.
    if (result.FileName.empty())
        return false;
    FileName = result.FileName;
    FilterIndex = result.FilterIndex;
    return true;
}

bool TOpenDialog::Execute()
{
    if (ExecuteHook)
        return confirm(TFileDialogResult{ExecuteHook(*this), FilterIndex});
    return confirm(Platform().ExecuteOpenDialog(options(), ownerPeer()));
}

bool TSaveDialog::Execute()
{
    if (ExecuteHook) {
        // The hook may change FilterIndex before it cancels; that change is undone, so a cancelled
        // run leaves the dialog as it was.
        const int before = FilterIndex;
        const String chosen = ExecuteHook(*this);
        if (chosen.empty())
            FilterIndex = before;
        return confirm(TFileDialogResult{chosen, FilterIndex});
    }
    return confirm(Platform().ExecuteSaveDialog(options(), ownerPeer()));
}

void showMessageBox(TMessageKind kind, const String &text)
{
    // The box's caption is the application's title, or empty when there is no application.
    const String caption = Application ? Application->Title() : String();
    if (MessageBoxHook) {
        // The hook receives the caption as well as the text, so tests can check both without any
        // box being shown.
        MessageBoxHook(kind, caption, text);
        return;
    }
    TForm *owner = Application ? Application->MainForm() : nullptr;
    Platform().ShowMessageBox(kind, caption, text, owner ? owner->FormPeer() : nullptr);
}

void ShowMessage(const String &text)
{
    showMessageBox(TMessageKind::Information, text);
}

} // namespace vcl
