// Names as Windows compares them: without regard to case, over UTF-16 code
// units. Registry files store names as escaped UTF-16 and the host's file
// names are UTF-8, so both are brought to UTF-16 before they are compared.
#pragma once

#include <string>
#include <string_view>

namespace wine {

// UTF-8 to UTF-16; a byte that does not start or continue a well-formed
// sequence becomes U+FFFD, so any input gives an answer.
std::u16string utf16FromUtf8(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

// The code unit Windows would compare in place of c: ASCII and Latin-1
// letters fold to lower case. Windows folds more scripts than that, but the
// game's keys and folders are ASCII, and folding less only ever means a
// near-miss name is not taken for the same.
char16_t foldCase(char16_t c);

bool sameName(std::u16string_view a, std::u16string_view b);
bool sameName(std::string_view utf8a, std::string_view utf8b);

} // namespace wine
