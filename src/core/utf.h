// UTF-8 and UTF-16, converted one way for the whole program: the Wine
// readers, file names, the registry, the command line and the window's texts
// on Windows all come through here.
//
// What they convert may come from anywhere (a registry file, a save, a name
// on a disk, a command line), so every input has an answer, and the same
// answer everywhere: each byte that begins no well-formed UTF-8 sequence
// becomes U+FFFD, and so does each UTF-16 surrogate without its partner.
// Well-formed is the Unicode Standard's definition (its table 3-7): an
// overlong form, an encoded surrogate or a value past U+10FFFF is no
// sequence, so each of its bytes is a stray byte of its own. A sequence that
// the text's end cuts short is stray bytes too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf {

inline constexpr char32_t Replacement = 0xFFFD;

// What nextCodePoint gives for a stray byte b: StrayByte + b, above every
// code point and one value per byte, so that two texts read alike there only
// where their bytes are the same.
inline constexpr char32_t StrayByte = 0x110000;

// The code point of the well-formed sequence that begins at text[i], moving
// i past it; else StrayByte + text[i], moving i past that one byte (the next
// may begin a good sequence). Needs i < text.size().
char32_t nextCodePoint(std::string_view text, size_t &i);

// Whether the whole text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// c in UTF-8 at the end of out; U+FFFD for a surrogate or anything past
// U+10FFFF (a stray byte from nextCodePoint among them).
void appendUtf8(std::string &out, char32_t c);

std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

// The same for wchar_t text, one UTF-16 code unit per wchar_t: the texts of
// Windows' wide functions.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

} // namespace utf
