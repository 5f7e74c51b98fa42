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
};

struct SaveImage {
    SaveForm form = SaveForm::Unreadable;
    SaveFault fault = SaveFault::None;
    std::vector<uint8_t> bytes;  // the image; may be partial if !complete
    bool complete = false;       // the decoder reached its end code (always true for Plain)
    std::string error;           // why, when form is Unreadable or !complete

    // Only an image that begins with "C" is searched for the score history.
    bool looksLikeSave() const { return !bytes.empty() && bytes[0] == 'C'; }
};

// Opens path (a core file name, see filenames.h: UTF-8 on Windows) and
// returns its image. A compressed save is decoded into a private temporary
// file (in a folder of the user's alone, created exclusively under a unique
// name in the system's temporary folder) that is always removed, with its
// folder, before this returns; no other file is written. Never throws for bad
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

// Why image is not a whole image, as a text that completes "SAVE: ...", for
// a command that names the file before the reason: "cannot be read: No such
// file or directory", "not a saved game: the file is empty", or the
// decoder's own text. Empty when the image is whole.
std::string saveFailureText(const SaveImage &image);

} // namespace save
