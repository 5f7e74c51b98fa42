// The program's command line, and what it has the window do:
//   vantorel [--max N] [--civ N|NAME] [--histograph SAVE [--met]] [SAVE...]
//       type N into the box, or the scale that fits the saves, then open the
//       saves together, and show the Histograph of one;
//   vantorel [--max N] --follow [FOLDER]          follow the game in progress.
#pragma once

#include "vcl/sysutils.h"

#include <optional>
#include <string>

class TFormMain;

namespace app {

inline constexpr int ExitOk = 0;
inline constexpr int ExitUsage = 2;

struct CommandLine {
    std::optional<vcl::String> maxText;       // --max N: the text for the box, as typed
    std::optional<vcl::String> civText;       // --civ N|NAME: the civilization to chart
    vcl::TStrings saves;                      // the saves to open, in order
    bool follow = false;                      // --follow
    std::optional<vcl::String> followFolder;  // its FOLDER, if given
    std::optional<vcl::String> histograph;    // --histograph SAVE
    bool onlyMet = false;                     // --met: the Histograph shows only whom the players met
    std::optional<int> exitCode;              // set when the program ends here
};

// Reads the arguments, the program's name first, once the system has taken
// its own options (Qt's -platform, -style) out. --help and --version add
// their text to out, for standard output, and end the program with ExitOk; a
// wrong option adds the reason and the usage line to err, for standard error,
// and ends it with ExitUsage. (Text, not streams: the Windows program carries
// no iostreams.)
CommandLine parseCommandLine(const vcl::TStrings &arguments, std::string &out, std::string &err);

// Sets the box, to --max or, with saves and no --max, to the scale that fits
// them, then opens the saves together; or starts following. Each action's
// repaints run before the next, as between a user's actions. With none of
// them, does nothing. Saves that cannot be used are named on standard error.
void applyCommandLine(TFormMain &form, const CommandLine &line);

} // namespace app
