// The layer's text type, its exception base class and the few conversions
// every part of the program needs.
#pragma once

#include "core/files.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

// Text is UTF-8. A file name is held as the core's file functions take it
// (core/filenames.h): UTF-8 on Windows, the file system's own bytes
// elsewhere, which on every current desktop are UTF-8 as well. So a name
// passes from the command line, a drop or the file dialog to the core
// unchanged.
using String = std::string;

// A list of texts, such as the files of one drop.
using TStrings = std::vector<String>;

// Base of every exception the layer raises. The application object shows
// Message in its error box; handlers may throw it (or a subclass) freely.
class Exception : public std::exception {
public:
    explicit Exception(String message) : Message(std::move(message)) {}
    const char *what() const noexcept override { return Message.c_str(); }

    String Message;
};

inline String IntToStr(int64_t value)
{
    return std::to_string(value);
}

// Equal but for the case of ASCII letters, as component names compare.
bool SameText(std::string_view a, std::string_view b);

// A path of the core (core/files.h) as text and back.
String PathToString(const files::Path &path);
files::Path StringToPath(const String &text);

// Whether the name is that of an existing folder, or of an existing plain
// file (links followed).
bool DirectoryExists(const String &name);
bool FileExists(const String &name);

} // namespace vcl
