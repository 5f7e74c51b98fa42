// The rows of the tables the programs write: one line per row, its fields
// joined by a separator (a comma for CSV, a tab for the saves' lists).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace csv {

// One field of a CSV row (RFC 4180), for the names a save gives: a text with
// a comma, a quote or a line break goes in quotes, its quotes doubled, so a
// civilization called "Rome, the Eternal" stays one column.
inline std::string field(std::string_view text)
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

// One line of a table: the fields, as they are, joined by separator.
inline std::string row(std::initializer_list<std::string_view> fields, char separator)
{
    std::string row;
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first)
            row += separator;
        row += field;
        first = false;
    }
    row += '\n';
    return row;
}

} // namespace csv
