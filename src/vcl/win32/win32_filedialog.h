// The Open dialog of the Win32 backend: the system's Common Item Dialog
// (IFileOpenDialog, Windows Vista and later), with the save folders as
// places of its navigation pane, or the older GetOpenFileNameW dialog where
// the first cannot be had.
#pragma once

#include "vcl/dialogs.h"

#include <windows.h>

namespace vcl::win32 {

// Shows the Open dialog as `dialog` describes it, owned by `owner` (or by
// nothing): its filter, the folder it opens in, the last name offered
// again, and its shortcuts as places, each under its caption. The working
// folder stays where it is, a typed name need not exist, and there is no
// read-only box. Returns the name the user confirmed, or an empty text when
// they cancelled.
String ExecuteOpenDialog(const TOpenDialog &dialog, HWND owner);

}  // namespace vcl::win32
