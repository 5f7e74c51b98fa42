// Conquests' standard civilizations, for a game on the standard rules,
// which carries none of its own.
#include "core/civrules.h"

namespace civnames {

namespace {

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

} // namespace

const Races &standardRaces()
{
    return StandardRaces;
}

} // namespace civnames
