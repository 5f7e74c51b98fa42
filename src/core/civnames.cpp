// Names the civilizations of a Civilization III: Conquests save.
//
// The score history numbers each civilization by its player slot, 1 to 31
// (0 is the barbarians). Who plays in a slot is in the save's LEAD records,
// and what that civilization is called is in the rules: the rules the save
// carries, or, for a game on the standard rules, which carries none, the
// installed game's conquests.biq, or the standard civilizations built in
// below.
//
// Format notes (every number a little-endian signed 32-bit integer; texts are
// Windows-1252, NUL-terminated within fields of fixed size). Checked on the
// four real saves of tests/data/saves (two scenarios with rules of their own,
// two games on the standard rules):
//
//   The image begins "CIV3"; 30 bytes in (in every save we have) lies "BIC ",
//   then the length H of what follows it (524), then B, the length of the
//   rules, then the scenario's folder and rules file (260 bytes each). The
//   rules follow at tag + 8 + H: a copy of a .biq file, B bytes long, from
//   "BICQ" and "VER#" up to the GAME section that ends them. A game on the
//   standard rules keeps only VER# and GAME there (8,329 bytes); a scenario
//   keeps its whole rules, RACE section included. The game itself (its own
//   GAME, the map, LEAD, ..., HIST) follows the rules.
//
//   RACE (in the rules, and in a .biq file): the tag, the number of races,
//   then one record per race, race 0 being the barbarians:
//     length of the rest of the record
//     c, then c city names of 24 bytes
//     g, then g great leaders' names of 32 bytes
//     leader's name 32, title 24, civilopedia key 32, adjective 40,
//       civilization's name 40, noun 40
//     per era (Conquests has 4) a forward and a reverse file name, 260 each
//     culture group, leader's gender, civilization's gender, aggression,
//       unique counter, shunned and favourite government, default colour,
//       unique colour, four free techs, 16 bytes of flags, plurality, king
//       unit, flavours, one unknown, diplomacy text, s, then s scientific
//       leaders' names of 32 bytes
//   The sections before RACE are not all counted the same way (FLAV is not
//   a list of records by length), so the section is found by its tag rather
//   than by walking from VER#. A tag counts when its count is plausible and
//   its first record reads: "RACE" inside a text (a key such as
//   "BLDG_RACETRACK") does not.
//
//   LEAD: 32 records, one per slot, in slot order, after the rules: "LEAD",
//   a length, the slot number, the race number (-1: an empty slot). The
//   length covers only the first part of a record; more follows it before
//   the next tag, so each record is found by its tag and its slot number.
//   The rules of a scenario keep a LEAD section of their own (its players as
//   the scenario sets them up), and a text in them may hold "LEAD": the walk
//   starts where the rules end.
//
// Example: COTM163 is a scenario; B is 210,134, so its rules lie at 562 to
// 210,696, where the game's GAME tag is. They hold RACE at 77,589, with 32
// races; race 9 is "Japan" (leader "Tokugawa", noun "Japanese", colour 4).
// The LEAD record of slot 1 lies at 1,286,566 and gives race 9: civilization
// 1 is Japan. The cities of each slot bear the names of its race's list, which
// is how these race numbers were checked to count from the barbarians at 0.
//
// Everything read is bounds-checked against the image; a record that does not
// fit ends the section, and a slot that cannot be found ends the LEAD walk.
#include "core/civnames.h"

#include "core/filenames.h"
#include "core/savefile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace civnames {

namespace {

constexpr size_t NoTag = size_t(-1);

// Far above any real rules (the game's own hold 32 races), low enough that a
// count read from a text is refused.
constexpr int32_t MostRaces = 1024;

// A RACE record, from the end of the great leaders' names.
constexpr size_t LeaderAt = 0;
constexpr size_t AdjectiveAt = 88;
constexpr size_t NameAt = 128;
constexpr size_t NounAt = 168;
constexpr size_t TextsLength = 208;
// And from the end of the texts, in Conquests' layout of 4 eras.
constexpr size_t DefaultColourAt = 4 * 520 + 28;
constexpr size_t ScientistsAt = 4 * 520 + 88;  // s, the number of scientific leaders
constexpr size_t FixedTail = ScientistsAt + 4;

// The signed 32-bit little-endian number at image[at]; the caller has checked
// that all four bytes lie inside the image.
int32_t readInt32(const uint8_t *image, size_t at)
{
    const uint32_t value = uint32_t(image[at]) | uint32_t(image[at + 1]) << 8
        | uint32_t(image[at + 2]) << 16 | uint32_t(image[at + 3]) << 24;
    return static_cast<int32_t>(value);
}

// The first position p in [from, end - 4] where the four bytes of tag begin,
// or NoTag. end is at most the image's length.
size_t findTag(const uint8_t *image, size_t from, size_t end, const char (&tag)[5])
{
    if (end < 4 || from > end - 4)
        return NoTag;
    const size_t last = end - 4;
    for (size_t p = from; p <= last; ++p) {
        const void *hit = std::memchr(image + p, tag[0], last - p + 1);
        if (!hit)
            break;
        p = size_t(static_cast<const uint8_t *>(hit) - image);
        if (std::memcmp(image + p + 1, tag + 1, 3) == 0)
            return p;
    }
    return NoTag;
}

// Where the save's copy of its rules lies.
struct Span {
    size_t begin;
    size_t end;
};

// The rules of a save, as its "BIC " header places them. A length B that
// runs past the image (a save cut short) gives the rules up to its end.
std::optional<Span> rulesOfSave(const uint8_t *image, size_t length)
{
    const size_t tag = findTag(image, 0, length, "BIC ");
    if (tag == NoTag || length - tag < 12)
        return std::nullopt;
    const int32_t header = readInt32(image, tag + 4);
    const int32_t rules = readInt32(image, tag + 8);
    if (header < 4 || size_t(header) > length - tag - 8)
        return std::nullopt;
    const size_t begin = tag + 8 + size_t(header);
    const size_t end = rules >= 0 && size_t(rules) <= length - begin ? begin + size_t(rules) : length;
    return Span{begin, end};
}

// One race record at image[at], or nothing when it does not fit in the image
// or its counts do not fit in its length. next is where the record after it
// begins.
std::optional<Race> readRace(const uint8_t *image, size_t length, size_t at, size_t &next)
{
    if (at > length || length - at < 4)
        return std::nullopt;
    const int32_t recordLength = readInt32(image, at);
    if (recordLength < 0 || size_t(recordLength) > length - at - 4)
        return std::nullopt;
    const size_t end = at + 4 + size_t(recordLength);
    size_t p = at + 4;

    // c names of 24 bytes, then g of 32, each count read only where it fits.
    for (const size_t size : {size_t(24), size_t(32)}) {
        if (end - p < 4)
            return std::nullopt;
        const int32_t count = readInt32(image, p);
        p += 4;
        if (count < 0 || size_t(count) > (end - p) / size)
            return std::nullopt;
        p += size * size_t(count);
    }
    if (end - p < TextsLength)
        return std::nullopt;

    Race race;
    race.leader = fromWindows1252(image + p + LeaderAt, 32);
    race.adjective = fromWindows1252(image + p + AdjectiveAt, 40);
    race.name = fromWindows1252(image + p + NameAt, 40);
    race.noun = fromWindows1252(image + p + NounAt, 40);

    // The colour lies behind the eras, whose number the record does not
    // state: it is taken only when the record's length is exactly what
    // Conquests' layout with its s scientific leaders makes it.
    const size_t tail = p + TextsLength;
    if (end - tail >= FixedTail) {
        const int32_t scientists = readInt32(image, tail + ScientistsAt);
        const size_t rest = end - tail - FixedTail;
        if (scientists >= 0 && rest % 32 == 0 && rest / 32 == size_t(scientists))
            race.colour = readInt32(image, tail + DefaultColourAt);
    }
    next = end;
    return race;
}

// The RACE section whose tag is at image[tag]: nothing unless its count is
// plausible and its first record reads; else its records up to the first
// that does not.
std::optional<Races> readRaceSection(const uint8_t *image, size_t length, size_t tag)
{
    if (length - tag < 8)
        return std::nullopt;
    const int32_t count = readInt32(image, tag + 4);
    if (count < 1 || count > MostRaces)
        return std::nullopt;
    Races races;
    size_t at = tag + 8;
    for (int32_t i = 0; i < count; ++i) {
        std::optional<Race> race = readRace(image, length, at, at);
        if (!race)
            break;
        races.push_back(std::move(*race));
    }
    if (races.empty())
        return std::nullopt;
    return races;
}

// The first RACE section in [from, end) that reads.
std::optional<Races> findRaceSection(const uint8_t *image, size_t length, size_t from, size_t end)
{
    for (size_t tag = findTag(image, from, end, "RACE"); tag != NoTag;
         tag = findTag(image, tag + 1, end, "RACE")) {
        if (std::optional<Races> races = readRaceSection(image, length, tag))
            return races;
    }
    return std::nullopt;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252's bytes 0x80 to 0x9F; 0 for the five it leaves unused.
// clang-format off
constexpr char16_t High1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};
// clang-format on

constexpr char32_t Replacement = 0xFFFD;

// The next code point of UTF-8 text at text[i], advancing i. A byte that
// begins no well-formed sequence stands for itself, above every code point,
// so that two texts compare equal only byte for byte there.
char32_t nextCodePoint(std::string_view text, size_t &i)
{
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    size_t extra = 0;
    char32_t c = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
    } else if (lead >= 0x80) {
        ++i;
        return 0x110000 + lead;
    }
    if (text.size() - i <= extra) {
        ++i;
        return 0x110000 + lead;
    }
    for (size_t k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + lead;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return c;
}

// The lower-case letter for every upper-case one that Windows-1252 spells.
char32_t folded(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    switch (c) {
    case 0x0152: return 0x0153;  // Œ
    case 0x0160: return 0x0161;  // Š
    case 0x017D: return 0x017E;  // Ž
    case 0x0178: return 0x00FF;  // Ÿ
    default: return c;
    }
}

// Standard civilizations, by race number.
//
// The sixteen civilizations of Civilization III (2001), the eight that Play
// the World added (2002) and the seven of Conquests (2003), 31 in all, with
// their leaders, as the games' manuals and their Wikipedia articles list
// them; the standard rules number them in that order, after the barbarians
// (race 0).
// The texts (name, noun, adjective, leader) and the default colours are
// those of the standard rules as the Conquests scenario saves in
// tests/data/saves carry them for the civilizations they leave unchanged.
// Both scenarios agree on every one they share, and the race numbers of the
// two saves on the standard rules name their players so that their cities
// bear their civilizations' city names.
const Races StandardRaces = {
    {"A Barbarian Chiefdom", "Barbarians", "Barbarian", "", 0},
    {"Rome", "Romans", "Roman", "Caesar", 1},
    {"Egypt", "Egyptians", "Egyptian", "Cleopatra", 3},
    {"Greece", "Greeks", "Greek", "Alexander", 10},
    {"Babylon", "Babylonians", "Babylonian", "Hammurabi", 1},
    {"Germany", "Germans", "German", "Bismarck", 6},
    {"Russia", "Russians", "Russian", "Catherine", 9},
    {"China", "Chinese", "Chinese", "Mao", 5},
    {"America", "Americans", "American", "Lincoln", 5},
    {"Japan", "Japanese", "Japanese", "Tokugawa", 4},
    {"France", "French", "French", "Joan d'Arc", 7},
    {"India", "Indians", "Indian", "Gandhi", 8},
    {"Persia", "Persians", "Persian", "Xerxes", 10},
    {"Aztecs", "Aztecs", "Aztec", "Montezuma", 4},
    {"Zululand", "Zulu", "Zulu", "Shaka", 3},
    {"Iroquois", "Iroquois", "Iroquois", "Hiawatha", 8},
    {"England", "English", "English", "Elizabeth", 2},
    // Play the World
    {"Mongols", "Mongols", "Mongol", "Temujin", 3},
    {"Spain", "Spanish", "Spanish", "Isabella", 5},
    {"Scandinavia", "Vikings", "Viking", "Ragnar Lodbrok", 8},
    {"Ottomans", "Ottomans", "Ottoman", "Osman", 2},
    {"Celts", "Celts", "Celtic", "Brennus", 4},
    {"Arabia", "Arabs", "Arabic", "Abu Bakr", 7},
    {"Carthage", "Carthaginians", "Carthaginian", "Hannibal", 9},
    {"Korea", "Koreans", "Korean", "Wang Kon", 6},
    // Conquests
    {"Sumeria", "Sumerians", "Sumerian", "Gilgamesh", 5},
    {"Hittites", "Hittites", "Hittite", "Mursilis", 14},
    {"Netherlands", "Dutch", "Dutch", "William", 2},
    {"Portugal", "Portuguese", "Portuguese", "Henry", 8},
    {"Byzantines", "Byzantines", "Byzantine", "Theodora", 11},
    {"Inca", "Inca", "Incan", "Pachacuti", 7},
    {"Maya", "Maya", "Mayan", "Smoke-Jaguar", 6},
};

bool lowerCaseEqual(const std::string &name, std::string_view wanted)
{
    return name.size() == wanted.size()
        && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
           });
}

// The file called conquests.biq, in any letter case, directly in folder.
std::filesystem::path rulesFileIn(const std::filesystem::path &folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (lowerCaseEqual(filenames::fromPath(it->path().filename()), "conquests.biq")
            && it->is_regular_file(fileError))
            return it->path();
    }
    return {};
}

std::string civLabel(int32_t civ)
{
    return "civ " + std::to_string(civ);
}

// "civ 2 (Rome), civ 5 (Rome) and civ 7 (Rome)".
std::string listOf(const std::vector<const CivName *> &civs)
{
    std::string text;
    for (size_t i = 0; i < civs.size(); ++i) {
        if (i > 0)
            text += i + 1 == civs.size() ? " and " : ", ";
        text += civLabel(civs[i]->civ);
        if (civs[i]->source != Source::None)
            text += " (" + civs[i]->name + ')';
    }
    return text;
}

} // namespace

std::string_view sourceTag(Source source)
{
    switch (source) {
    case Source::Save: return "save";
    case Source::Game: return "game";
    case Source::Standard: return "standard";
    case Source::None: return "none";
    }
    return {};
}

std::string fromWindows1252(const uint8_t *text, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size && text[i] != 0; ++i) {
        const uint8_t byte = text[i];
        char32_t c = byte;
        if (byte < 0x20 || byte == 0x7F)
            c = Replacement;
        else if (byte >= 0x80 && byte < 0xA0)
            c = High1252[byte - 0x80] ? High1252[byte - 0x80] : Replacement;
        appendUtf8(out, c);
    }
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (folded(nextCodePoint(a, i)) != folded(nextCodePoint(b, j)))
            return false;
    }
    return i == a.size() && j == b.size();
}

SaveRules readSaveRules(const uint8_t *image, size_t length)
{
    SaveRules rules;
    const std::optional<Span> span = rulesOfSave(image, length);
    if (!span || findTag(image, span->begin, span->end, "RACE") == NoTag)
        return rules;
    // A tag, even one whose section cannot be read, says that the save has
    // civilizations of its own.
    rules.carried = true;
    if (std::optional<Races> races = findRaceSection(image, length, span->begin, span->end))
        rules.races = std::move(*races);
    return rules;
}

std::optional<Races> readRulesImage(const uint8_t *image, size_t length)
{
    return findRaceSection(image, length, 0, length);
}

std::array<int32_t, PlayerSlots> readPlayerRaces(const uint8_t *image, size_t length)
{
    std::array<int32_t, PlayerSlots> races;
    races.fill(-1);
    const std::optional<Span> rules = rulesOfSave(image, length);
    size_t from = rules ? rules->end : 0;
    for (int32_t slot = 0; slot < PlayerSlots; ++slot) {
        size_t tag = findTag(image, from, length, "LEAD");
        for (; tag != NoTag; tag = findTag(image, tag + 1, length, "LEAD")) {
            if (length - tag >= 16 && readInt32(image, tag + 4) >= 8 && readInt32(image, tag + 8) == slot)
                break;
        }
        if (tag == NoTag)
            break;
        races[size_t(slot)] = std::max(readInt32(image, tag + 12), int32_t(-1));
        const size_t recordLength = size_t(readInt32(image, tag + 4));
        from = recordLength <= length - tag - 8 ? tag + 8 + recordLength : length;
    }
    return races;
}

const Races &standardRaces()
{
    return StandardRaces;
}

std::optional<Races> gameRulesNear(const std::vector<savefolders::SaveFolder> &folders)
{
    std::vector<std::filesystem::path> tried;
    for (const savefolders::SaveFolder &folder : folders) {
        std::filesystem::path conquests;
        if (folder.kind == savefolders::SaveFolderKind::ConquestsSaves)
            conquests = folder.path.parent_path();
        else if (folder.kind == savefolders::SaveFolderKind::ConquestsAutosaves)
            conquests = folder.path.parent_path().parent_path();
        if (conquests.empty() || std::find(tried.begin(), tried.end(), conquests) != tried.end())
            continue;
        tried.push_back(conquests);
        const std::filesystem::path file = rulesFileIn(conquests);
        if (file.empty())
            continue;
        const save::SaveImage image = save::openRulesImage(filenames::fromPath(file));
        if (std::optional<Races> races = readRulesImage(image.bytes.data(), image.bytes.size()))
            return races;
    }
    return std::nullopt;
}

std::optional<Races> installedGameRules()
{
    return gameRulesNear(savefolders::findSaveFolders());
}

CivChoice civToChart(const uint8_t *image, size_t length, const history::ScoreSection &section,
                     const std::optional<std::string> &text)
{
    if (!text) {
        CivChoice player;
        player.outcome = CivChoice::Outcome::Found;
        player.civ = history::PlayerCiv;
        return player;
    }
    int32_t number = 0;
    const bool byName = readCivText(*text, number) == CivText::Name;
    const std::vector<CivName> civs = nameCivs(image, length, section, byName ? RulesLoader(installedGameRules) : RulesLoader());
    return chooseCiv(civs, *text);
}

std::optional<chart::ScoreTable> chartedTableOf(const uint8_t *image, size_t length,
                                                const std::optional<std::string> &civText)
{
    if (length == 0 || image[0] != 'C')
        return std::nullopt;
    const auto section = history::readScoreSection(image, length);
    if (!section)
        return std::nullopt;
    const CivChoice choice = civToChart(image, length, *section, civText);
    if (choice.outcome != CivChoice::Outcome::Found)
        return std::nullopt;
    chart::ScoreTable table{};
    history::fillScoreTable(*section, table, choice.civ);
    return table;
}

std::vector<CivName> nameCivs(const uint8_t *image, size_t length, const history::ScoreSection &section,
                              const RulesLoader &gameRules)
{
    std::vector<int32_t> ids;
    for (const history::Entry &entry : section.entries)
        for (const history::CivRecord &civ : entry.civs)
            ids.push_back(civ.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    const SaveRules own = readSaveRules(image, length);
    const std::array<int32_t, PlayerSlots> slots = readPlayerRaces(image, length);
    std::optional<Races> game;
    bool gameAsked = false;

    std::vector<CivName> civs;
    for (const int32_t id : ids) {
        CivName civ;
        civ.civ = id;
        civ.race = id >= 0 && id < PlayerSlots ? slots[size_t(id)] : -1;
        // The first source that gives the race a name, and which one it is.
        const auto take = [&](const Races &races, Source source) {
            if (civ.race < 0 || size_t(civ.race) >= races.size() || races[size_t(civ.race)].name.empty())
                return false;
            const Race &race = races[size_t(civ.race)];
            civ.name = race.name;
            civ.noun = race.noun;
            civ.adjective = race.adjective;
            civ.leader = race.leader;
            civ.colour = race.colour;
            civ.source = source;
            return true;
        };
        bool named = false;
        if (own.carried) {
            named = take(own.races, Source::Save);
        } else if (civ.race >= 0) {
            if (!gameAsked && gameRules) {
                game = gameRules();
                gameAsked = true;
            }
            named = (game && take(*game, Source::Game)) || take(StandardRaces, Source::Standard);
        }
        if (!named)
            civ.name = civLabel(id);
        civs.push_back(std::move(civ));
    }
    return civs;
}

CivText readCivText(std::string_view text, int32_t &number)
{
    const bool plus = !text.empty() && text.front() == '+';
    const bool minus = !text.empty() && text.front() == '-';
    const std::string_view body = plus || minus ? text.substr(1) : text;
    if (body.empty() || !std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return CivText::Name;
    const std::string_view digits = plus ? body : text;  // from_chars takes a '-', never a '+'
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
        choice.error = "no civilization has the number " + std::string(text);
        return choice;
    case CivText::Number:
        if (std::none_of(civs.begin(), civs.end(), [number](const CivName &civ) { return civ.civ == number; })) {
            choice.error = "civilization " + std::to_string(number) + " does not appear in the score history";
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
        for (const std::string *field : {&civ.name, &civ.noun, &civ.adjective, &civ.leader}) {
            if (!field->empty() && sameIgnoringCase(*field, text)) {
                matches.push_back(&civ);
                break;
            }
        }
    }
    if (matches.empty()) {
        choice.error = "no civilization of the score history is called '" + std::string(text) + "'";
    } else if (matches.size() > 1) {
        choice.outcome = CivChoice::Outcome::Shared;
        choice.error = std::string(1, '\'').append(text).append("' names more than one civilization: ");
        choice.error.append(listOf(matches)).append("; give its number");
    } else {
        choice.outcome = CivChoice::Outcome::Found;
        choice.civ = matches.front()->civ;
    }
    return choice;
}

} // namespace civnames
