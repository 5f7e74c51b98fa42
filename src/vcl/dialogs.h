// The file dialogs and the message boxes.
#pragma once

#include "vcl/classes.h"
#include "vcl/platform.h"

#include <functional>
#include <vector>

namespace vcl {

class TForm;

// What the open and the save dialog share: the name, the folder and the
// filter they show.
class TFileDialog : public TComponent {
public:
    explicit TFileDialog(TComponent *AOwner) : TComponent(AOwner) {}

    String FileName;    // the last confirmed name, offered again at the next run
    String InitialDir;  // the folder the dialog opens in
    String Filter;      // "Description|*.EXT" pairs
    int FilterIndex = 1;  // the filter shown, from 1; the one the user chose after a run
    String DefaultExt;    // added to a name typed without one, without the dot

    // Where InitialDir is on this computer when its text names a folder of
    // another Windows, as a path read from a Wine prefix's registry does
    // (TRegistry::HostFolder). Empty: InitialDir is taken as it is.
    String InitialDirHost;

    // The folder the dialog opens in: InitialDirHost, else InitialDir when
    // it names a folder of this computer, else empty for the system's choice.
    String OpeningFolder() const;

    // Folders offered in the side panel of the dialog, each under its own
    // caption, in this order after the system's own places, where the
    // system's dialog has such a panel.
    using TShortcut = TFileDialogOptions::TPlace;
    std::vector<TShortcut> Shortcuts;

    // The filter as (description, patterns) pairs; patterns are separated by ';'.
    std::vector<std::pair<String, TStrings>> FilterEntries() const;

    void SetProperty(const String &name, const TValue &value) override;

protected:
    TFileDialogOptions options() const;
    // The window the dialog belongs to: the form that owns it, else the main form.
    TFormPeer *ownerPeer() const;
    // Takes a name the user confirmed; false for Cancel.
    bool confirm(const TFileDialogResult &result);
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent *AOwner) : TFileDialog(AOwner) {}

    // Runs the modal dialog. True when the user confirmed a name, which is
    // then in FileName; false when they cancelled, and FileName is unchanged.
    bool Execute();

    // For tests only: when set, Execute calls this instead of showing the
    // dialog. It sees the dialog as it would be shown and returns the name
    // the user confirms, or an empty text for Cancel.
    static std::function<String(const TOpenDialog &)> ExecuteHook;
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent *AOwner) : TFileDialog(AOwner) {}

    // Runs the modal dialog. True when the user confirmed a name, which is
    // then in FileName, with the filter chosen in FilterIndex; false when
    // they cancelled, and both are unchanged.
    bool Execute();

    // For tests only: when set, Execute calls this instead of showing the
    // dialog. It may choose a filter (FilterIndex) and returns the name the
    // user confirms, or an empty text for Cancel.
    static std::function<String(TSaveDialog &)> ExecuteHook;
};

// A modal box with the text and an OK button.
void ShowMessage(const String &text);

// For tests only: when set, message boxes are handed to it instead of shown.
extern std::function<void(TMessageKind, const String &caption, const String &text)> MessageBoxHook;

// Shows a modal message box (or hands it to the hook).
void showMessageBox(TMessageKind kind, const String &text);

} // namespace vcl
