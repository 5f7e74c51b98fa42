// The civilization a user names on a command line, by its number or by one
// of its names, and the chart of it.
#include "core/civnames.h"

#include "core/textcase.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <system_error>

namespace civnames {

namespace {

// The pieces one after another. Appended in turn rather than added up: GCC
// 12 at -O3 takes "'" + std::string(...) for a copy onto itself and warns
// (-Wrestrict).
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

// "civ 2 (Rome), civ 5 (Rome) and civ 7 (Rome)".
std::string listOf(const std::vector<const CivName *> &civs)
{
    std::string text;
    // Each separator goes before a label after the first. With three civilizations, i = 1 adds ",
    // " and i = 2 (where i + 1 equals the size) adds " and ". With two, the only separator is "
    // and ".
    for (size_t i = 0; i < civs.size(); ++i) {
        if (i > 0)
            text += i + 1 == civs.size() ? " and " : ", ";
        text += civLabel(civs[i]->civ);
        // A civilization that nothing names is already called "civ N", so no name is added in
        // brackets after its label.
        if (civs[i]->source != Source::None)
            text += joined({" (", civs[i]->name, ")"});
    }
    return text;
}

std::string noSuchNumber(std::string_view text)
{
    return joined({"no civilization has the number ", text});
}

} // namespace

CivText readCivText(std::string_view text, int32_t &number)
{
    // A sign alone leaves body empty, so "+" or "-" is read as a name. "+7" and "-7" are both read
    // as numbers.
    const bool plus = !text.empty() && text.front() == '+';
    const bool minus = !text.empty() && text.front() == '-';
    const std::string_view body = plus || minus ? text.substr(1) : text;
    if (body.empty() || !std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return CivText::Name;
    const std::string_view digits = plus ? body : text;  // from_chars takes a '-', never a '+'
    // Only an all-digit text gets here. One too large for 32 bits, such as "99999999999", makes
    // from_chars report result_out_of_range, and the text is BadNumber. A number that fits, even
    // "-5", is a Number, and chooseCiv decides whether any civilization has it.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? CivText::Number : CivText::BadNumber;
}

CivChoice chooseCiv(const std::vector<CivName> &civs, std::string_view text)
{
    CivChoice choice;
    int32_t number = 0;
    switch (readCivText(text, number)) {
    case CivText::BadNumber:
        choice.outcome = CivChoice::Outcome::BadNumber;
        choice.error = noSuchNumber(text);
        return choice;
    case CivText::Number:
        // A number that fits but that no listed civilization has leaves the outcome at its
        // default, NotListed.
        if (std::none_of(civs.begin(), civs.end(), [number](const CivName &civ) { return civ.civ == number; })) {
            choice.error =
                joined({"civilization ", std::to_string(number), " does not appear in the score history"});
            return choice;
        }
        choice.outcome = CivChoice::Outcome::Found;
        choice.civ = number;
        return choice;
    case CivText::Name:
        break;
    }

    std::vector<const CivName *> matches;
    for (const CivName &civ : civs) {
        // The break adds each civilization at most once, however many of its fields match. Empty
        // fields are skipped, so a civilization that nothing names is found only by its "civ N"
        // name.
        for (const std::string *field : {&civ.name, &civ.noun, &civ.adjective, &civ.leader}) {
            if (!field->empty() && textcase::sameWindows1252Text(*field, text)) {
                matches.push_back(&civ);
                break;
            }
        }
    }
    // No match leaves the outcome NotListed. Two matches or more are Shared, and the error lists
    // every civilization that matched.
    if (matches.empty()) {
        choice.error = joined({"no civilization of the score history is called '", text, "'"});
    } else if (matches.size() > 1) {
        choice.outcome = CivChoice::Outcome::Shared;
        choice.error =
            joined({"'", text, "' names more than one civilization: ", listOf(matches), "; give its number"});
    } else {
        choice.outcome = CivChoice::Outcome::Found;
        choice.civ = matches.front()->civ;
    }
    return choice;
}

std::optional<std::string> civOptionError(std::string_view text)
{
    int32_t number = 0;
    if (readCivText(text, number) != CivText::BadNumber)
        return std::nullopt;
    return joined({"--civ takes a civilization's number or name; ", noSuchNumber(text)});
}

CivChoice civToChart(const uint8_t *image, size_t length, const history::ScoreSection &section,
                     const std::optional<std::string> &text)
{
    // Without a text, nothing is named and the history is not searched: the result is always Found
    // for history::PlayerCiv.
    if (!text) {
        CivChoice player;
        player.outcome = CivChoice::Outcome::Found;
        player.civ = history::PlayerCiv;
        return player;
    }
    int32_t number = 0;
    // Only a name can need the installed game's rules. For a number, nameCivs gets an empty
    // RulesLoader instead of installedGameRules.
    const bool byName = readCivText(*text, number) == CivText::Name;
    const std::vector<CivName> civs =
        nameCivs(image, length, section, byName ? RulesLoader(installedGameRules) : RulesLoader());
    return chooseCiv(civs, *text);
}

std::optional<chart::ScoreTable> chartedTableOf(const uint8_t *image, size_t length,
                                                const std::optional<std::string> &civText)
{
    // The length is tested first, so image[0] is read only when the image holds at least one byte.
    if (length == 0 || image[0] != 'C')
        return std::nullopt;
    const auto section = history::readScoreSection(image, length);
    if (!section)
        return std::nullopt;
    const CivChoice choice = civToChart(image, length, *section, civText);
    // Every outcome but Found gives no table, and the choice's error text is not passed on from
    // here.
    if (choice.outcome != CivChoice::Outcome::Found)
        return std::nullopt;
    // The table starts value-initialised and is filled from the section for the chosen
    // civilization.
    chart::ScoreTable table{};
    history::fillScoreTable(*section, table, choice.civ);
    return table;
}

} // namespace civnames
