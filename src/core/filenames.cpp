// File names as the core takes them: the bytes on POSIX systems, UTF-8 turned
// into UTF-16 for the wide file functions on Windows.
#include "core/filenames.h"

#include "core/textcase.h"
#include "core/utf.h"

#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <optional>
#endif

namespace filenames {

#ifdef _WIN32

namespace {

std::optional<std::wstring> wide(const std::string &name)
{
    return files::wideName(name);
}

// errno for what CreateFileW left in GetLastError.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EINVAL;
    }
}

// Opens a file for reading only, letting others read, write, rename and
// delete it meanwhile. The files read are the game's saves: the game may
// write the next autosave over the one being read, or replace it, and must
// never fail because of us. The C runtime's own open lets others read and
// write, but not rename or delete.
std::FILE *openShared(const std::wstring &name, const char *mode)
{
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return nullptr;
    }
    const bool binary = std::strchr(mode, 'b') != nullptr;
    const int descriptor = _open_osfhandle(intptr_t(handle), _O_RDONLY | (binary ? _O_BINARY : _O_TEXT));
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    // From here the descriptor owns the handle, and the stream the descriptor.
    std::FILE *file = _fdopen(descriptor, mode);
    if (!file) {
        const int error = errno;
        _close(descriptor);
        errno = error;
    }
    return file;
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
    // "r" or "rb", without "+": reading only.
    if (mode[0] == 'r' && !std::strchr(mode, '+'))
        return openShared(*wideName, mode);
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

files::Path toPath(const std::string &name)
{
    return wide(name) ? files::Path(name) : files::Path();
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

files::Path toPath(const std::string &name)
{
    return name;
}

#endif

std::string fromPath(const files::Path &path)
{
    return path.string();
}

std::optional<std::string> readWholeFile(const std::string &name, std::uintmax_t cap)
{
    std::FILE *file = openFile(name, "rb");
    if (!file)
        return std::nullopt;
    std::string text;
    char block[64 * 1024];
    size_t read = 0;
    while (text.size() <= cap && (read = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, read);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || text.size() > cap)
        return std::nullopt;
    return text;
}

bool hasSaveExtension(const files::Path &path)
{
    return textcase::sameWindowsName(path.extension().string(), ".sav");
}

} // namespace filenames
