// The file dialogs of the Win32 backend: the system's Common Item Dialog
// (IFileOpenDialog and IFileSaveDialog, Windows Vista and later), with the
// save folders as places of its navigation pane, or the older
// GetOpenFileNameW and GetSaveFileNameW dialogs where the first cannot be had.
#pragma once

#include "vcl/platform.h"

#include <windows.h>

namespace vcl::win32 {

// Shows the Open dialog (or the Save dialog) as `options` describe it,
// owned by `owner` (or by nothing): its filter, the folder it opens in, the
// last name offered again, and the places, each under its caption. The
// working folder stays where it is, and there is no read-only box. A name
// typed in the Open dialog need not exist; the Save dialog asks before it
// replaces a file, and adds the chosen type's extension to a name typed
// without one. Returns the name the user confirmed and the filter chosen,
// or an empty name when they cancelled.
TFileDialogResult ExecuteFileDialog(const TFileDialogOptions &options, HWND owner, bool save);

}  // namespace vcl::win32
