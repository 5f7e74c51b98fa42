// What the Win32 backend shows of itself, for the tests that drive its
// windows with messages. Nothing of the program includes this header.
#pragma once

#include "vcl/platform.h"

#include <windows.h>

namespace vcl::win32 {

// The window of a peer: a control's, or a form's top-level window.
HWND peerWindow(const TControlPeer *peer);

} // namespace vcl::win32
