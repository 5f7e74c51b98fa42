// vantorel-cli render in a build of the core alone (the cross builds): the
// command is known, and says that it cannot draw here, as wrong usage of
// this build.
#include "cli/commands.h"

#include <cstdio>

namespace cli {

int runRender(const std::vector<std::string> &)
{
    std::fprintf(stderr, "vantorel-cli: render is not available in this build: it draws with the window, which this build leaves out\n");
    return ExitUsage;
}

} // namespace cli
