// The common dialogs: what the open dialog is asked to show, and the message
// boxes. The system's own dialog and box are the platform's; tests stand in
// for both through their hooks.
#include "vcl/dialogs.h"

#include "vcl/forms.h"

namespace vcl {

std::function<String(const TOpenDialog &)> TOpenDialog::ExecuteHook;
std::function<void(TMessageKind, const String &, const String &)> MessageBoxHook;

namespace {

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

void TOpenDialog::SetProperty(const String &name, const TValue &value)
{
    if (name == "Filter")
        Filter = value.toText();
    else if (name == "FileName")
        FileName = value.toText();
    else if (name == "InitialDir")
        InitialDir = value.toText();
    else
        TComponent::SetProperty(name, value);
}

String TOpenDialog::OpeningFolder() const
{
    if (!InitialDirHost.empty())
        return InitialDirHost;
    return DirectoryExists(InitialDir) ? InitialDir : String();
}

std::vector<std::pair<String, TStrings>> TOpenDialog::FilterEntries() const
{
    const TStrings parts = split(Filter, '|');
    std::vector<std::pair<String, TStrings>> entries;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        TStrings patterns;
        for (String &pattern : split(parts[i + 1], ';'))
            if (!pattern.empty())
                patterns.push_back(std::move(pattern));
        entries.emplace_back(parts[i], std::move(patterns));
    }
    return entries;
}

bool TOpenDialog::Execute()
{
    const String chosen = ExecuteHook ? ExecuteHook(*this)
                                      : Platform().ExecuteOpenDialog(*this, Application ? Application->MainForm() : nullptr);
    if (chosen.empty())
        return false;
    FileName = chosen;
    return true;
}

void showMessageBox(TMessageKind kind, const String &text)
{
    const String caption = Application ? Application->Title() : String();
    if (MessageBoxHook) {
        MessageBoxHook(kind, caption, text);
        return;
    }
    Platform().ShowMessageBox(kind, caption, text, Application ? Application->MainForm() : nullptr);
}

void ShowMessage(const String &text)
{
    showMessageBox(TMessageKind::Information, text);
}

} // namespace vcl
