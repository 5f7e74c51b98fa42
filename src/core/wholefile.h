// Writing a file the user named: replaced whole, or not at all.
//
// The bytes go to a new file beside the target, which is renamed over the
// target only once it is whole, so a failure (a full disk, a folder that may
// not be written) leaves no partial file behind and keeps a file of that
// name as it was. A file that may not be written (read-only) is not
// replaced. The new file takes the permissions of the file it replaces. A target that is no plain file (a device such as /dev/stdout, a
// pipe) cannot be replaced and is written directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wholefile {

// Writes the bytes to the file of that core file name (core/filenames.h).
// Returns an empty string, or why the file could not be written, in words
// that complete "FILE cannot be written: ...".
std::string write(const std::string &name, std::string_view bytes);

// Why a file could not be made or written, from errno: the commonest reasons
// read the same in every language, the others are the system's own words.
std::string errorText(int error);

} // namespace wholefile
