// Replacing a file whole: a part file beside it, renamed over it when done.
#include "core/wholefile.h"

#include "core/filenames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wholefile {

namespace {

// fopen(name, "wb") for a file that does not exist yet: a name that is
// taken, whatever it names, fails with EEXIST and is never opened.
std::FILE *createNewFile(const std::string &name)
{
#ifdef _WIN32
    const std::optional<std::wstring> path = files::wideName(name);
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = _wopen(path->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE *file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (fd >= 0 && !file)
        _close(fd);
#else
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE *file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (fd >= 0 && !file)
        close(fd);
#endif
    return file;
}

// Writes everything and closes the file: an empty string, or why that failed.
std::string writeAndClose(std::FILE *file, std::string_view bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = written ? 0 : errno;
    if (std::fflush(file) != 0 && !error)
        error = errno;
    if (std::fclose(file) != 0 && !error)
        error = errno;
    return error ? errorText(error) : std::string();
}

// A new file in the target's folder, removed again unless commit() renames it
// over the target. It is created only here (never over an existing file),
// with the permissions of a target that exists, else the usual ones.
class PartFile {
public:
    explicit PartFile(const std::string &target) : m_target(target) {}
    ~PartFile()
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_committed && !m_path.empty())
            filenames::removeFile(m_path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    std::string create()
    {
        const files::Path target = filenames::toPath(m_target);
        std::error_code error;
        const files::Path folder = files::absolute(target).parentPath();
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Appended piece by piece: GCC 12 at -O3 takes "." + name + ...
            // for overlapping copies (-Wrestrict).
            std::string leaf = ".";
            leaf += filenames::fromPath(target.fileName());
            leaf += ".part-";
            leaf += std::to_string(random() % 100000000u);
            const std::string name = filenames::fromPath(folder / leaf);
            m_file = createNewFile(name);
            if (m_file) {
                m_path = name;
                const files::FileStatus status = files::status(target, error);
                if (!error && status.exists())
                    files::setPermissions(filenames::toPath(m_path), status.permissions & files::AllPermissions);
                return {};
            }
            if (errno != EEXIST)
                return errorText(errno);
        }
        return "no free name for a temporary file";
    }

    std::string write(std::string_view bytes)
    {
        std::FILE *file = m_file;
        m_file = nullptr;
        return writeAndClose(file, bytes);
    }

    std::string commit()
    {
        std::error_code error;
        files::rename(filenames::toPath(m_path), filenames::toPath(m_target), error);
        if (error)
            return error.message();
        m_committed = true;
        return {};
    }

private:
    std::string m_target;         // the file the bytes are for
    std::string m_path;           // the part file, once created
    std::FILE *m_file = nullptr;  // the part file while it is written
    bool m_committed = false;     // renamed over the target: no longer ours to remove
};

} // namespace

std::string errorText(int error)
{
    switch (error) {
    case EACCES: return "Permission denied";
    case EMFILE: return "Too many open files";
    case ENOENT: return "No such file or directory";
    case ENOSPC: return "No space left on device";
    case EISDIR: return "Is a directory";
    default: return std::strerror(error);
    }
}

std::string write(const std::string &name, std::string_view bytes)
{
    const files::Path path = filenames::toPath(name);
    if (path.empty())
        return errorText(name.empty() ? ENOENT : EINVAL);
    std::error_code error;
    const files::FileStatus status = files::status(path, error);
    if (status.isDirectory())
        return errorText(EISDIR);
    if (status.exists() && !status.isRegularFile()) {
        // A device or a pipe takes the bytes as they come.
        std::FILE *file = filenames::openFile(name, "wb");
        if (!file)
            return errorText(errno);
        return writeAndClose(file, bytes);
    }
    if (status.exists()) {
        // A file its owner may not write (read-only, say) is not replaced
        // behind their back, though its folder would let it be.
        std::FILE *file = filenames::openFile(name, "r+b");
        if (!file)
            return errorText(errno);
        std::fclose(file);
    }
    PartFile part(name);
    if (std::string failure = part.create(); !failure.empty())
        return failure;
    if (std::string failure = part.write(bytes); !failure.empty())
        return failure;
    return part.commit();
}

} // namespace wholefile
