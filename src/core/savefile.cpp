// Turns a saved game on disk into its plain image: the file itself when it is
// stored plain, else what the implode decoder makes of it.
//
// The game writes a save either plain, beginning with "CIV3", or as one
// implode stream, whose first byte (the literal mode) is 0. So the first byte
// decides: "C" is plain, anything else goes to the decoder.
//
// The decoder writes to a file, and the image is then read back from it. That
// file is private to the load, under a unique name in the system's temporary
// folder, and removed before openSaveImage returns, whatever happened: saves
// are opened from folders the user owns, and nothing in them, nor in the
// current folder, may be written or replaced by a load.
#include "core/savefile.h"

#include "core/explode.h"
#include "core/filenames.h"
#include "core/utf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <stdlib.h>  // mkdtemp
#endif

namespace save {

namespace {

constexpr size_t ImageCap = size_t(SaveImageCap);

std::string errnoText(int error)
{
    return std::strerror(error);
}

// Appends the rest of file to bytes, up to its end. The buffer is sized from
// sizeHint, the length the file had when it was looked at, and grows if the
// file has grown since. Returns SaveFault::None, else TooLarge when the bytes
// would pass SaveImageCap or Unreadable when reading fails, with a reason.
SaveFault readToEnd(std::FILE *file, uintmax_t sizeHint, std::vector<uint8_t> &bytes,
                    std::string &error)
{
    size_t have = bytes.size();
    // One more byte than expected, so that a file read whole ends in a short read.
    bytes.resize(size_t(std::min<uintmax_t>(sizeHint, ImageCap)) + 1);
    for (;;) {
        const size_t room = bytes.size() - have;
        const size_t got = std::fread(bytes.data() + have, 1, room, file);
        have += got;
        if (have > ImageCap) {
            error = "too large";
            return SaveFault::TooLarge;
        }
        if (got < room) {
            if (std::ferror(file)) {
                error = errnoText(errno);
                return SaveFault::Unreadable;
            }
            bytes.resize(have);
            return SaveFault::None;
        }
        bytes.resize(std::min(bytes.size() * 2, ImageCap + 1));
    }
}

// The decoder's output file, private to one load, and removed when the object
// goes, on every road out.
//
// On POSIX systems the file lies in a folder of its own, made by mkdtemp: a
// unique name, created exclusively and open to the user alone, so the decoder
// creates the file afresh where nobody else can put anything. Letting mkstemp
// create the file and the decoder then open it for writing would be as safe,
// but opening with truncation marks the file on ext4 (the usual file system of
// /tmp) to be written to disk when it is closed: every load would write the
// whole image out and then wait for the disk before the file could go, which
// costs more than the decoding. A file the decoder creates stays in memory
// and is dropped unwritten.
//
// On Windows the file itself is created with CREATE_NEW under a unique name
// in the temporary folder.
class PrivateTempFile {
public:
    PrivateTempFile() = default;
    PrivateTempFile(const PrivateTempFile &) = delete;
    PrivateTempFile &operator=(const PrivateTempFile &) = delete;
    ~PrivateTempFile()
    {
        if (!m_path.empty())
            filenames::removeFile(m_path);
        if (!m_folder.empty())
            filenames::removeFile(m_folder);
    }

    // False with the system's reason when no place for the file could be
    // made.
    bool create(std::string &reason);

    const std::string &path() const { return m_path; }
    // The system's temporary folder, where the file's place is made: what a
    // failure names, as the private folder is gone by the time it is told.
    const std::string &parent() const { return m_parent; }

    // Everything the decoder wrote.
    bool readAll(std::vector<uint8_t> &bytes, std::string &error)
    {
        std::FILE *file = filenames::openFile(m_path, "rb");
        if (!file) {
            error = errnoText(errno);
            return false;
        }
        std::error_code ec;
        const uintmax_t size = files::fileSize(filenames::toPath(m_path), ec);
        const bool read = readToEnd(file, ec ? 0 : size, bytes, error) == SaveFault::None;
        std::fclose(file);
        return read;
    }

private:
    std::string m_parent;  // the system's temporary folder
    std::string m_folder;  // the private folder that holds the file, if any
    std::string m_path;    // the file, a core file name; empty until it may be written
};

#ifdef _WIN32

// The reasons a file cannot be created in the temporary folder, in the
// words the C library gives them elsewhere.
std::string windowsErrorText(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return std::strerror(ENOENT);
    case ERROR_WRITE_PROTECT: return std::strerror(EROFS);
    }
    return "Windows error " + std::to_string(error);
}

bool PrivateTempFile::create(std::string &reason)
{
    // Wide names throughout: the temporary folder lies in the user's profile,
    // whose name may hold letters that the ANSI code page cannot spell.
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        m_parent = "%TEMP%";
        reason = "no temporary folder";
        return false;
    }
    m_parent = utf::utf8FromWide(folder);
    // CREATE_NEW fails when the name is taken, so a leftover or planted file
    // is skipped rather than opened, whatever it is. That, and not a name
    // hard to guess, keeps the file the load's own, so the names are a plain
    // sequence, vantorel-<process>-<n>.tmp; the folder is the user's own.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        wchar_t name[MAX_PATH + 64];
        std::swprintf(name, sizeof name / sizeof name[0], L"%lsvantorel-%lu-%d.tmp", folder,
                      static_cast<unsigned long>(GetCurrentProcessId()), attempt);
        const HANDLE handle = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            m_path = utf::utf8FromWide(name);
            return true;
        }
        error = GetLastError();
    }
    reason = windowsErrorText(error);
    return false;
}

#else

bool PrivateTempFile::create(std::string &reason)
{
    const char *tmpdir = std::getenv("TMPDIR");
    m_parent = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string folder = m_parent + "/vantorel-XXXXXX";
    if (!mkdtemp(folder.data())) {
        reason = errnoText(errno);
        return false;
    }
    m_folder = folder;
    m_path = folder + "/image";
    return true;
}

#endif

// The private temporary file failed, not the save: nothing of it is used,
// and the failure names the temporary folder.
void tempFileFailed(SaveImage &image, const PrivateTempFile &temp, const std::string &error)
{
    image.form = SaveForm::Unreadable;
    image.fault = SaveFault::TempFile;
    image.bytes.clear();
    image.complete = false;
    image.tempFolder = temp.parent();
    image.error = error;
}

// Decodes the compressed save at path into image.
void decode(const std::string &path, SaveImage &image)
{
    image.form = SaveForm::Compressed;
    image.fault = SaveFault::Decoder;
    PrivateTempFile temp;
    std::string reason;
    if (!temp.create(reason)) {
        tempFileFailed(image, temp, "cannot make a temporary file to decompress " + path + " into: " + reason);
        return;
    }
    // The decoder says that its output failed, and the C library why: a
    // full disk, mostly. Nothing between the failure and here sets errno.
    errno = 0;
    const ExplodeStatus status = explodeFileStatus(path.c_str(), temp.path().c_str());
    const int outputError = errno;
    if (status == ExplodeStatus::CannotOpenOutput || status == ExplodeStatus::WriteFailed) {
        reason = outputError ? errnoText(outputError) : "the disk may be full";
        tempFileFailed(image, temp,
                       (status == ExplodeStatus::WriteFailed ? "cannot write the temporary file to decompress "
                                                             : "cannot create the temporary file to decompress ")
                           + path + " into: " + reason);
        return;
    }
    // What the decoder wrote before it failed is kept: a damaged save may
    // still hold its history, and the chart takes what it can get.
    if (!temp.readAll(image.bytes, reason)) {
        tempFileFailed(image, temp, "cannot read back the temporary file that " + path + " was decompressed into: "
                                        + reason);
        return;
    }
    image.complete = status == ExplodeStatus::Ok;
    if (image.complete)
        image.fault = SaveFault::None;
    else
        image.error = explodeStatusText(status);
}

// The image of the file at path: the file itself when its first byte is
// plainMark, else what the decoder makes of it. With lookOnly, stops once the
// first byte is read: the bytes stay empty, and a file that would be read
// gets the form it would have and no fault.
SaveImage openImage(const std::string &path, bool lookOnly, int plainMark = 'C')
{
    SaveImage image;
    image.fault = SaveFault::Unreadable;
    // Only a regular file is opened: a directory cannot be read, and opening
    // a pipe or a device could block or never end.
    const files::Path file = filenames::toPath(path);
    std::error_code ec;
    const files::FileStatus status = files::status(file, ec);
    if (ec) {
        image.error = ec.message();
        return image;
    }
    if (status.isDirectory()) {
        image.fault = SaveFault::Folder;
        image.error = "is a directory";
        return image;
    }
    if (!status.isRegularFile()) {
        image.error = "not a regular file";
        return image;
    }
    const uintmax_t size = files::fileSize(file, ec);
    if (ec) {
        image.error = ec.message();
        return image;
    }
    if (size > ImageCap) {
        image.fault = SaveFault::TooLarge;
        image.error = "too large";
        return image;
    }

    std::FILE *stream = filenames::openFile(path, "rb");
    if (!stream) {
        image.error = errnoText(errno);
        return image;
    }
    const int first = std::fgetc(stream);
    if (first != plainMark || lookOnly) {
        const bool failed = std::ferror(stream);
        const int error = errno;
        std::fclose(stream);
        if (failed) {
            image.error = errnoText(error);
        } else if (first == EOF) {
            image.fault = SaveFault::Empty;
            image.error = "empty file";
        } else if (lookOnly) {
            image.form = first == plainMark ? SaveForm::Plain : SaveForm::Compressed;
            image.fault = SaveFault::None;
        } else {
            decode(path, image);
        }
        return image;
    }

    image.bytes.push_back(uint8_t(first));
    image.fault = readToEnd(stream, size, image.bytes, image.error);
    std::fclose(stream);
    if (image.fault != SaveFault::None) {
        image.bytes.clear();
        return image;
    }
    image.form = SaveForm::Plain;
    image.complete = true;
    return image;
}

// The whole image; a file too large for the memory left fails like one that
// cannot be read.
SaveImage openWhole(const std::string &path, int plainMark)
{
    try {
        return openImage(path, false, plainMark);
    } catch (const std::bad_alloc &) {
        SaveImage image;
        image.fault = SaveFault::Unreadable;
        image.error = "not enough memory";
        return image;
    }
}

} // namespace

SaveImage openSaveImage(const std::string &path)
{
    return openWhole(path, 'C');
}

SaveImage lookAtSave(const std::string &path)
{
    return openImage(path, true);
}

SaveImage openRulesImage(const std::string &path)
{
    return openWhole(path, 'B');
}

std::string saveFailureText(const SaveImage &image)
{
    switch (image.fault) {
    case SaveFault::None:
        break;
    case SaveFault::Folder:
        return "cannot be read: it is a folder";
    case SaveFault::Empty:
        return "not a saved game: the file is empty";
    case SaveFault::TooLarge:
        return "not a saved game: larger than 256 MiB";
    case SaveFault::Unreadable:
        return "cannot be read: " + image.error;
    case SaveFault::Decoder:
    case SaveFault::TempFile:
        return image.error;
    }
    return {};
}

std::string failedFile(const SaveImage &image, const std::string &path)
{
    return image.fault == SaveFault::TempFile ? image.tempFolder : path;
}

} // namespace save
