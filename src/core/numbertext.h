// Doubles as the shortest decimal text that reads back as the same double:
// the running mean of vantorel-cli history, and the Histograph's values and
// coordinates in its CSV and SVG exports.
//
// The text is the one std::to_chars writes, character for character, so that
// every file we have ever written reads the same. We write it ourselves
// because the standard library's to_chars for doubles weighs about 170 KB in
// a statically linked Windows program, more than the rest of vantorel-cli's
// own code.
#pragma once

#include <string>

namespace numbertext {

// As std::to_chars(value) writes it: the fewest significant digits that read
// back as value (of several, the nearest to it), in fixed notation ("0.001",
// "2500", "-17.25") or scientific ("1e-07", "1.5e+300"), whichever is
// shorter, fixed when they tie. "inf", "-inf", "nan" and "-nan" for what is
// no number; "-0" for negative zero.
std::string shortest(double value);

// The same digits always in fixed notation, as
// std::to_chars(value, std::chars_format::fixed) writes them: "0.0000001",
// and a whole number in full, with the double's own digits (1e23 as
// "99999999999999991611392").
std::string shortestFixed(double value);

} // namespace numbertext
