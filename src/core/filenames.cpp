// File names as the core takes them: the bytes on POSIX systems, UTF-8 turned
// into UTF-16 for the wide file functions on Windows.
#include "core/filenames.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#endif

namespace filenames {

#ifdef _WIN32

namespace {

// The UTF-16 form of a UTF-8 name, or nothing when the bytes are not UTF-8:
// a name with a stray byte would otherwise be opened with that byte replaced,
// which can name another file.
std::optional<std::wstring> wide(const std::string &name)
{
    if (name.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                           int(name.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring text(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), int(name.size()),
                        text.data(), length);
    // A NUL inside the name would cut it short in the C functions.
    if (text.find(L'\0') != std::wstring::npos)
        return std::nullopt;
    return text;
}

} // namespace

std::FILE *openFile(const std::string &name, const char *mode)
{
    const std::optional<std::wstring> wideName = wide(name);
    const std::optional<std::wstring> wideMode = wide(mode);
    if (!wideName || !wideMode) {
        errno = EINVAL;
        return nullptr;
    }
    return _wfopen(wideName->c_str(), wideMode->c_str());
}

bool removeFile(const std::string &name)
{
    const std::optional<std::wstring> wideName = wide(name);
    if (!wideName)
        return false;
    // remove() takes files; a folder needs its own call.
    return _wremove(wideName->c_str()) == 0 || _wrmdir(wideName->c_str()) == 0;
}

std::filesystem::path toPath(const std::string &name)
{
    const std::optional<std::wstring> wideName = wide(name);
    return wideName ? std::filesystem::path(*wideName) : std::filesystem::path();
}

std::string fromPath(const std::filesystem::path &path)
{
    const std::wstring &text = path.native();
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string name(size_t(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), name.data(), length, nullptr,
                        nullptr);
    return name;
}

#else

std::FILE *openFile(const std::string &name, const char *mode)
{
    return std::fopen(name.c_str(), mode);
}

bool removeFile(const std::string &name)
{
    return std::remove(name.c_str()) == 0;
}

std::filesystem::path toPath(const std::string &name)
{
    return std::filesystem::path(name);
}

std::string fromPath(const std::filesystem::path &path)
{
    return path.native();
}

#endif

} // namespace filenames
