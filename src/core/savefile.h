// Reading a saved game from disk into its plain image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace save {

// Far above any real save image (a few megabytes); a larger file is refused
// rather than read into memory.
inline constexpr long long SaveImageCap = 256LL * 1024 * 1024;

enum class SaveForm {
    Unreadable,  // nothing could be read: see SaveImage::error
    Plain,       // the file itself is the image (first byte "C")
    Compressed,  // the image came out of the implode decoder
};

// What stopped a load, for a caller that words the failure itself.
enum class SaveFault {
    None,
    Folder,      // the path names a folder
    Empty,       // the file holds no bytes
    TooLarge,    // the file, or the image in it, passes SaveImageCap
    Unreadable,  // the file could not be looked at, opened or read, or is no
                 // regular file: error has the reason
    Decoder,     // a compressed save was not decoded to its end: error says why
    TempFile,    // the private temporary file it is decoded into could not be
                 // made, written in full (a full disk) or read back: the save
                 // may be whole; tempFolder is where, error says why
};

struct SaveImage {
    SaveForm form = SaveForm::Unreadable;
    SaveFault fault = SaveFault::None;
    std::vector<uint8_t> bytes;  // the image; may be partial if !complete
    bool complete = false;       // the decoder reached its end code (always true for Plain)
    std::string error;           // why, when form is Unreadable or !complete
    std::string tempFolder;      // with SaveFault::TempFile: the temporary folder that failed

    // Only an image that begins with "C" is searched for the score history.
    bool looksLikeSave() const { return !bytes.empty() && bytes[0] == 'C'; }
};

// Opens path (a core file name, see filenames.h: UTF-8 on Windows) and
// returns its image. A compressed save is decoded into a private temporary
// file (in a folder of the user's alone, created exclusively under a unique
// name in the system's temporary folder) that is always removed, with its
// folder, before this returns; no other file is written. When that file
// cannot be made, written in full or read back, nothing of the save is used:
// the image is Unreadable with SaveFault::TempFile. Never throws for bad
// input.
SaveImage openSaveImage(const std::string &path);

// What openSaveImage(path) finds before it reads the save whole: the fault
// and error it would give for a path it cannot open (a folder, a missing,
// empty or unreadable file), or SaveFault::None. Reads one byte and decodes
// nothing, so the bytes stay empty and the faults of a damaged compressed
// save show only when it is loaded.
SaveImage lookAtSave(const std::string &path);

// The same for the game's rules file (conquests.biq), which the game stores
// either plain, beginning with "BIC", or imploded like a save.
// looksLikeSave() means nothing for its image.
SaveImage openRulesImage(const std::string &path);

// Why image is not a whole image, as a text that completes "FILE: ...", for
// a command that names the file before the reason (FILE is failedFile's):
// "cannot be read: No such file or directory", "not a saved game: the file is
// empty", the decoder's own text, or what kept the temporary file from being
// written. Empty when the image is whole.
std::string saveFailureText(const SaveImage &image);

// The file a failure of openSaveImage(path) is about: the temporary folder
// when the private temporary file failed (SaveFault::TempFile), for the save
// is not at fault then; else path itself.
std::string failedFile(const SaveImage &image, const std::string &path);

} // namespace save
