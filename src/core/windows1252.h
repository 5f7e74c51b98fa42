// Texts in the Windows-1252 code page, as the game's rules keep their names:
// NUL-terminated within fields of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace windows1252 {

// The text of a field of size bytes as UTF-8: up to the first NUL or the
// field's end. Control characters and the code page's five unused bytes
// become U+FFFD, so a name never breaks a line or a CSV row.
std::string toUtf8(const uint8_t *field, size_t size);

} // namespace windows1252
