// Texts compared without regard to case: one comparison for each kind of
// text the program compares so, because each kind has its own letters.
//
//   ASCII names          A to Z alone: the layer's component names, the keys
//                        of Steam's libraryfolders.vdf, a drive letter.
//   Windows names        file and folder names, registry keys and values,
//                        as Windows compares them: ASCII and Latin-1
//                        capitals fold to lower case. Windows folds more
//                        scripts than that, but the game's keys and folders
//                        are ASCII, and folding less only ever means that a
//                        near-miss name is not taken for the same.
//   Windows-1252 texts   the names in the game's rules (civnames): every
//                        letter that code page spells, so Windows names'
//                        letters and Œ, Š, Ž and Ÿ too.
//
// Texts are UTF-8 but where said. A byte that begins no well-formed sequence
// stands for itself (utf::nextCodePoint): it matches only the same byte.
#pragma once

#include <string>
#include <string_view>

namespace textcase {

// ASCII names.
char lowerAscii(char c);
bool sameAscii(std::string_view a, std::string_view b);

// Windows names. foldWindowsName gives the character Windows would compare
// in place of c (a UTF-16 code unit or a code point alike).
char32_t foldWindowsName(char32_t c);
bool sameWindowsName(std::string_view a, std::string_view b);
bool sameWindowsName(std::u16string_view a, std::u16string_view b);

// A file name pattern ("*.SAV") that a matcher which tells case apart takes
// as Windows would: each letter that has another case becomes the bracket
// expression of both ("*.[sS][aA][vV]").
std::string anyCasePattern(std::string_view pattern);

// Windows-1252 texts.
bool sameWindows1252Text(std::string_view a, std::string_view b);

} // namespace textcase
