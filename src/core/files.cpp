// Paths taken apart as std::filesystem::path takes them on this system, and
// the system calls std::filesystem makes: stat, opendir, realpath, rename
// and chmod on POSIX systems; on Windows the C runtime's _wstat64 and
// _wchmod, and the system's FindFirstFileW, GetFullPathNameW and
// MoveFileExW.
#include "core/files.h"

#include "core/utf.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

bool isSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The root of a path: a root name (on Windows a drive, "C:"), a root
// directory, and where the components after them start.
struct Root {
    size_t nameLength = 0;
    bool directory = false;
    size_t end = 0;
};

size_t firstNonSeparator(std::string_view path, size_t from)
{
    while (from < path.size() && isSeparator(path[from]))
        ++from;
    return from;
}

size_t firstSeparator(std::string_view path, size_t from)
{
    while (from < path.size() && !isSeparator(path[from]))
        ++from;
    return from;
}

Root rootOf(std::string_view path)
{
    Root root;
    if (!path.empty() && isSeparator(path[0])) {
        root.directory = true;
        root.end = firstNonSeparator(path, 1);
        return root;
    }
#ifdef _WIN32
    // One character before a colon, as in UTF-16: a byte, or the two or
    // three of a character below U+10000.
    const auto lead = static_cast<unsigned char>(path.empty() ? 0 : path[0]);
    const size_t letter = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 0;
    if (letter != 0 && path.size() > letter && path[letter] == ':') {
        root.nameLength = letter + 1;
        root.directory = path.size() > root.nameLength && isSeparator(path[root.nameLength]);
        root.end = firstNonSeparator(path, root.nameLength);
    }
#endif
    return root;
}

// The components after the root, an empty one last where a separator ends
// the path after a component.
struct Component {
    size_t position;
    std::string_view text;
};

std::vector<Component> componentsOf(std::string_view path, const Root &root)
{
    std::vector<Component> components;
    size_t i = root.end;
    while (i < path.size()) {
        const size_t end = firstSeparator(path, i);
        components.push_back({i, path.substr(i, end - i)});
        i = firstNonSeparator(path, end);
        if (i == path.size() && end < path.size())
            components.push_back({path.size(), std::string_view()});
    }
    return components;
}

#ifdef _WIN32

std::string fromWide(const std::wstring &name)
{
    return utf::utf8FromWide(name);
}

using StatData = struct _stat64;

int statOf(const Path &path, StatData &data)
{
    const std::optional<std::wstring> name = wideName(path);
    if (!name) {
        errno = ENOENT;  // what the empty path that names no file gives
        return -1;
    }
    return _wstat64(name->c_str(), &data);
}

int64_t secondsOf(const StatData &data)
{
    return data.st_mtime;
}

int64_t nanosecondsOf(const StatData &)
{
    return 0;  // the C runtime keeps whole seconds
}

#else

using StatData = struct stat;

int statOf(const Path &path, StatData &data)
{
    return ::stat(path.string().c_str(), &data);
}

int64_t secondsOf(const StatData &data)
{
    return data.st_mtim.tv_sec;
}

int64_t nanosecondsOf(const StatData &data)
{
    return data.st_mtim.tv_nsec;
}

#endif

// The modification time in nanoseconds on the file clock, whose epoch is
// 2174: the years from 1881 to 2262, as std::filesystem gives them.
std::optional<FileTime> modificationTime(const StatData &data)
{
    constexpr int64_t Limit = INT64_MAX / 1000000000;  // seconds a nanosecond count holds
    constexpr int64_t EpochGap = 6437664000;           // seconds from 1970 to 2174
    const int64_t seconds = secondsOf(data);
    if (seconds >= Limit || seconds <= EpochGap - Limit)
        return std::nullopt;
    const std::chrono::sys_time<std::chrono::nanoseconds> written{
        std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanosecondsOf(data))};
    return std::chrono::file_clock::from_sys(written);
}

FileType typeOf(const StatData &data)
{
#ifdef _WIN32
    const auto kind = data.st_mode & _S_IFMT;
    return kind == _S_IFREG ? FileType::Regular : kind == _S_IFDIR ? FileType::Directory : FileType::Other;
#else
    return S_ISREG(data.st_mode) ? FileType::Regular : S_ISDIR(data.st_mode) ? FileType::Directory : FileType::Other;
#endif
}

} // namespace

// ---- Paths ---------------------------------------------------------------

#ifdef _WIN32
std::string Path::fromNative(const std::wstring &name)
{
    return fromWide(name);
}
#endif

Path Path::fileName() const
{
    const Root root = rootOf(m_name);
    if (root.end >= m_name.size() || isSeparator(m_name.back()))
        return {};
    size_t start = m_name.size();
    while (start > root.end && !isSeparator(m_name[start - 1]))
        --start;
    return m_name.substr(start);
}

Path Path::parentPath() const
{
    const Root root = rootOf(m_name);
    if (root.end >= m_name.size())
        return *this;  // nothing but a root
    const std::vector<Component> components = componentsOf(m_name, root);
    // The end of the component before the last: a component, the root
    // directory or the root name.
    if (components.size() >= 2) {
        const Component &before = components[components.size() - 2];
        return m_name.substr(0, before.position + before.text.size());
    }
    if (root.directory)
        return m_name.substr(0, root.nameLength + 1);
    return m_name.substr(0, root.nameLength);
}

Path Path::extension() const
{
    const std::string name = fileName().string();
    if (name.empty() || (name.size() <= 2 && name[0] == '.'))
        return {};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot);
}

bool Path::isAbsolute() const
{
    const Root root = rootOf(m_name);
#ifdef _WIN32
    return root.nameLength != 0 && root.directory;
#else
    return root.directory;
#endif
}

Path &Path::operator/=(const Path &other)
{
    const Root root = rootOf(m_name);
    const Root otherRoot = rootOf(other.m_name);
    const std::string_view rootName = std::string_view(m_name).substr(0, root.nameLength);
    const std::string_view otherRootName = std::string_view(other.m_name).substr(0, otherRoot.nameLength);
    if (other.isAbsolute() || (otherRoot.nameLength != 0 && otherRootName != rootName)) {
        m_name = other.m_name;
        return *this;
    }
    // Below this path's root name alone when other starts at a root
    // directory; else after this path, and a separator when it ends in a
    // component.
    std::string joined = otherRoot.directory ? std::string(rootName) : m_name;
    if (!otherRoot.directory && !fileName().empty())
        joined += Separator;
    joined.append(other.m_name, otherRoot.nameLength);
    m_name = std::move(joined);
    return *this;
}

std::weak_ordering operator<=>(const Path &a, const Path &b)
{
    if (a.m_name == b.m_name)
        return std::weak_ordering::equivalent;
    const Root rootA = rootOf(a.m_name), rootB = rootOf(b.m_name);
    const std::string_view nameA = std::string_view(a.m_name).substr(0, rootA.nameLength);
    const std::string_view nameB = std::string_view(b.m_name).substr(0, rootB.nameLength);
    if (const auto names = nameA.compare(nameB) <=> 0; names != 0)
        return names;
    if (rootA.directory != rootB.directory)
        return rootA.directory ? std::weak_ordering::greater : std::weak_ordering::less;
    const std::vector<Component> componentsA = componentsOf(a.m_name, rootA);
    const std::vector<Component> componentsB = componentsOf(b.m_name, rootB);
    for (size_t i = 0; i < componentsA.size() && i < componentsB.size(); ++i) {
        if (const auto order = componentsA[i].text.compare(componentsB[i].text) <=> 0; order != 0)
            return order;
    }
    return componentsA.size() <=> componentsB.size();
}

// ---- The file system -------------------------------------------------------

FileStatus status(const Path &path, std::error_code &error)
{
    FileStatus status;
    StatData data;
#ifdef _WIN32
    // The C runtime's stat finds nothing at a name that ends in a separator
    // after a component ("C:\Games\"): what comes before it is looked at.
    const bool endsInSeparator = path.fileName().empty() && rootOf(path.string()).end < path.string().size();
    if (statOf(endsInSeparator ? path.parentPath() : path, data) != 0) {
#else
    if (statOf(path, data) != 0) {
#endif
        const int failure = errno;
        error.assign(failure, std::generic_category());
        if (failure == ENOENT || failure == ENOTDIR)
            status.type = FileType::NotFound;
#ifdef EOVERFLOW
        else if (failure == EOVERFLOW)
            status.type = FileType::Other;  // there, but too large to look at
#endif
        return status;
    }
    error.clear();
    status.type = typeOf(data);
    status.permissions = unsigned(data.st_mode) & 07777;
    return status;
}

bool isDirectory(const Path &path)
{
    std::error_code error;
    return status(path, error).isDirectory();
}

bool isRegularFile(const Path &path)
{
    std::error_code error;
    return status(path, error).isRegularFile();
}

std::uintmax_t fileSize(const Path &path, std::error_code &error)
{
    StatData data;
    if (statOf(path, data) != 0) {
        error.assign(errno, std::generic_category());
        return std::uintmax_t(-1);
    }
    switch (typeOf(data)) {
    case FileType::Regular:
        error.clear();
        return std::uintmax_t(data.st_size);
    case FileType::Directory:
        error = std::make_error_code(std::errc::is_a_directory);
        break;
    default:
        error = std::make_error_code(std::errc::not_supported);
        break;
    }
    return std::uintmax_t(-1);
}

std::optional<FileTime> lastWriteTime(const Path &path)
{
    StatData data;
    if (statOf(path, data) != 0)
        return std::nullopt;
    return modificationTime(data);
}

void setPermissions(const Path &path, unsigned permissions)
{
#ifdef _WIN32
    if (const std::optional<std::wstring> name = wideName(path))
        _wchmod(name->c_str(), int(permissions));
#else
    ::chmod(path.string().c_str(), mode_t(permissions));
#endif
}

#ifdef _WIN32

std::optional<std::wstring> wideName(const Path &path)
{
    const std::string &name = path.string();
    if (!utf::isUtf8(name) || name.find('\0') != std::string::npos)
        return std::nullopt;
    return utf::wideFromUtf8(name);
}

namespace {

// GetFullPathNameW: the path completed from the working folder and its
// drive, "." and ".." taken away, '/' turned to '\'.
std::optional<std::wstring> fullPathName(const std::wstring &name)
{
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFullPathNameW(name.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.assign(length, L'\0');  // too small: what it takes, with the NUL
    }
    return std::nullopt;
}

} // namespace

Path canonical(const Path &path)
{
    const std::optional<std::wstring> name = wideName(path);
    if (path.empty() || !name)
        return {};
    std::optional<std::wstring> full = fullPathName(*name);
    if (!full)
        return {};
    // Without the separators it ends in, but for a drive's root ("C:\").
    while (full->size() > 3 && (full->back() == L'\\' || full->back() == L'/'))
        full->pop_back();
    struct _stat64 data;
    if (_wstat64(full->c_str(), &data) != 0)
        return {};
    return fromWide(*full);
}

Path absolute(const Path &path)
{
    if (path.empty() || path.isAbsolute())
        return path;
    const std::optional<std::wstring> name = wideName(path);
    if (!name)
        return {};
    const std::optional<std::wstring> full = fullPathName(*name);
    return full ? Path(fromWide(*full)) : Path();
}

void rename(const Path &from, const Path &to, std::error_code &error)
{
    const std::optional<std::wstring> fromName = wideName(from), toName = wideName(to);
    if (fromName && toName
        && MoveFileExW(fromName->c_str(), toName->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        error.clear();
        return;
    }
    const bool denied = fromName && toName && GetLastError() == ERROR_ACCESS_DENIED;
    error.assign(denied ? EACCES : EIO, std::generic_category());
}

namespace {

// A search for every entry of the folder, and its first entry. Nothing in
// the entry, and no search, when an existing folder (an empty drive) has no
// entry at all. False when the folder cannot be listed.
bool startListing(const Path &folder, HANDLE &search, WIN32_FIND_DATAW &found)
{
    search = INVALID_HANDLE_VALUE;
    const std::optional<std::wstring> name = wideName(folder);
    if (folder.empty() || !name)
        return false;
    const DWORD attributes = GetFileAttributesW(name->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    std::wstring pattern = *name;
    if (pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':')
        pattern += L'\\';
    pattern += L'*';
    search = FindFirstFileW(pattern.c_str(), &found);
    return search != INVALID_HANDLE_VALUE || GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace

bool canList(const Path &folder)
{
    HANDLE search;
    WIN32_FIND_DATAW found;
    const bool listed = startListing(folder, search, found);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    return listed;
}

bool listFolder(const Path &folder, std::vector<FolderEntry> &entries)
{
    HANDLE search;
    WIN32_FIND_DATAW found;
    if (!startListing(folder, search, found))
        return false;
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool complete = true;
    for (;;) {
        const std::wstring_view entry = found.cFileName;
        if (entry != L"." && entry != L"..") {
            const FileType type = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileType::Directory
                                                                                    : FileType::Regular;
            entries.push_back({folder / fromWide(found.cFileName), type});
        }
        if (!FindNextFileW(search, &found)) {
            complete = GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
    }
    FindClose(search);
    return complete;
}

#else

Path canonical(const Path &path)
{
    if (path.empty())
        return {};
    char *resolved = realpath(path.string().c_str(), nullptr);
    if (!resolved)
        return {};
    Path result(resolved);
    std::free(resolved);
    return result;
}

Path absolute(const Path &path)
{
    if (path.empty() || path.isAbsolute())
        return path;
    char *folder = getcwd(nullptr, 0);
    if (!folder)
        return {};
    Path result = Path(folder) / path;
    std::free(folder);
    return result;
}

void rename(const Path &from, const Path &to, std::error_code &error)
{
    if (::rename(from.string().c_str(), to.string().c_str()) != 0)
        error.assign(errno, std::generic_category());
    else
        error.clear();
}

bool canList(const Path &folder)
{
    DIR *listing = opendir(folder.string().c_str());
    if (listing)
        closedir(listing);
    return listing != nullptr;
}

bool listFolder(const Path &folder, std::vector<FolderEntry> &entries)
{
    DIR *listing = opendir(folder.string().c_str());
    if (!listing)
        return false;
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(listing);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry found{folder / std::string(name), FileType::Unknown};
        // The listing tells most types; a link's, or any on a file system
        // that does not say, takes a look at what it names.
        if (entry->d_type == DT_REG) {
            found.type = FileType::Regular;
        } else if (entry->d_type == DT_DIR) {
            found.type = FileType::Directory;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            std::error_code error;
            found.type = status(found.path, error).type;
        } else {
            found.type = FileType::Other;
        }
        entries.push_back(std::move(found));
    }
    closedir(listing);
    return complete;
}

#endif

} // namespace files
