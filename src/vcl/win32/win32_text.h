// Texts between the layer (UTF-8) and the Windows API (UTF-16), for the
// Win32 backend's files.
#pragma once

#include "vcl/sysutils.h"

#include "core/utf.h"

#include <string>

namespace vcl::win32 {

inline std::wstring wide(const String &text)
{
    return utf::wideFromUtf8(text);
}

inline String narrow(std::wstring_view text)
{
    return utf::utf8FromWide(text);
}

} // namespace vcl::win32
