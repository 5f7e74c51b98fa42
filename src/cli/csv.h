// One field of a CSV row (RFC 4180), for the names a save gives: a text with
// a comma, a quote or a line break goes in quotes, its quotes doubled, so a
// civilization called "Rome, the Eternal" stays one column.
#pragma once

#include <string>
#include <string_view>

namespace cli {

inline std::string csvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace cli
