// vantorel-cli decompress SAVE OUT: the plain image of a saved game, the bytes
// in which the window looks for the score history. The save is opened as the
// window opens it (core/savefile.h): a compressed save is decoded, a plain
// save (first byte "C") is its own image.
//
// What is left here is the writing: the image goes to a new file next to OUT
// and is renamed to OUT only once it is whole, so a failure leaves no partial
// OUT behind, and an OUT that existed before is kept as it was.
#include "cli/commands.h"

#include "core/filenames.h"
#include "core/savefile.h"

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

namespace cli {

namespace {

// Why a file could not be made or written. The commonest reasons read the
// same in every language, as they always have here; the others are the
// system's own words.
std::string errorText(int error)
{
    switch (error) {
    case EACCES: return "Permission denied";
    case EMFILE: return "Too many open files";
    case ENOENT: return "No such file or directory";
    case ENOSPC: return "No space left on device";
    default: return std::strerror(error);
    }
}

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

// A new file in OUT's folder, removed again unless commit() renames it to
// OUT. It is created only here (never over an existing file), with the
// permissions of an OUT that exists, else the usual ones for a new file.
class PartFile {
public:
    explicit PartFile(const std::string &out) : m_out(out) {}
    ~PartFile()
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_committed && !m_path.empty())
            filenames::removeFile(m_path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates the file and leaves it open. Returns an empty string, or why
    // the file cannot be created.
    std::string create()
    {
        const files::Path out = filenames::toPath(m_out);
        std::error_code error;
        const files::Path folder = files::absolute(out).parentPath();
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".part-%08x", unsigned(random()));
            const std::string name = filenames::fromPath(folder / ("." + filenames::fromPath(out.fileName()) + suffix));
            m_file = createNewFile(name);
            if (m_file) {
                m_path = name;
                const files::FileStatus status = files::status(out, error);
                if (!error && status.exists())
                    files::setPermissions(filenames::toPath(m_path), status.permissions & files::AllPermissions);
                return {};
            }
            if (errno != EEXIST)
                return errorText(errno);
        }
        return "no free name for a temporary file";
    }

    // Writes the whole image and closes the file. Returns an empty string,
    // or why that failed.
    std::string write(const std::vector<uint8_t> &bytes)
    {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
        int error = written ? 0 : errno;
        if (std::fflush(m_file) != 0 && !error)
            error = errno;
        if (std::fclose(m_file) != 0 && !error)
            error = errno;
        m_file = nullptr;
        return error ? errorText(error) : std::string();
    }

    // Puts the finished image in OUT's place. Returns an empty string, or why
    // that failed.
    std::string commit()
    {
        std::error_code error;
        files::rename(filenames::toPath(m_path), filenames::toPath(m_out), error);
        if (error)
            return error.message();
        m_committed = true;
        return {};
    }

private:
    std::string m_out;            // the file the image is for
    std::string m_path;           // the part file, once created
    std::FILE *m_file = nullptr;  // the part file while it is written
    bool m_committed = false;     // renamed to OUT: no longer ours to remove
};

} // namespace

int runDecompress(const std::vector<std::string> &arguments)
{
    cmdline::Parser parser;
    parser.setDescription(
        "Writes the plain image of a saved game to OUT: a compressed save is decompressed, a "
        "plain one copied. OUT is replaced only once the image is whole.");
    parser.addArgument({"SAVE", "a Civilization III saved game (.SAV)", ""});
    parser.addArgument({"OUT", "the file to write the image to", ""});
    if (auto exitCode = parseArguments(parser, arguments, 2, 2))
        return *exitCode;
    const std::string &savePath = parser.positionalArguments().at(0);
    const std::string &outPath = parser.positionalArguments().at(1);

    // A save that cannot be opened at all is named before OUT is looked at.
    const save::SaveImage image = save::openSaveImage(savePath);
    if (image.form == save::SaveForm::Unreadable) {
        reportFailure(savePath, save::saveFailureText(image));
        return ExitBadInput;
    }

    PartFile partFile(outPath);
    if (const std::string error = partFile.create(); !error.empty()) {
        reportFailure(outPath, "cannot be written: " + error);
        return ExitBadInput;
    }
    // The part of an image that a damaged save still gives is enough for the
    // chart, but not for OUT: a file that looks whole and is not.
    if (!image.complete) {
        reportFailure(savePath, save::saveFailureText(image));
        return ExitBadInput;
    }
    if (const std::string error = partFile.write(image.bytes); !error.empty()) {
        reportFailure(outPath, "cannot be written: " + error);
        return ExitBadInput;
    }
    if (const std::string error = partFile.commit(); !error.empty()) {
        reportFailure(outPath, "cannot be written: " + error);
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
