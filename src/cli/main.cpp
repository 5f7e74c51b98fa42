// vantorel-cli's entry: picks the command by its first argument and runs it.
// Only render needs the window, and reaches it through its own function
// (cmd_render.cpp); everything here is the standard library.
#include "cli/commands.h"

#include "core/cmdline.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A subcommand: name must equal the first argument exactly, summary is its line in the usage text,
// and run gets the arguments from the command's own name on and returns the exit status.
struct Command {
    const char *name;
    const char *summary;
    int (*run)(const std::vector<std::string> &arguments);
};

// printUsage lists these in this order, and main runs the first whose name matches.
const Command Commands[] = {
    {"civs", "name every civilization of a save's score history, as CSV", cli::runCivs},
    {"decompress", "write the plain image of a saved game", cli::runDecompress},
    {"history", "print a save's score history as CSV", cli::runHistory},
    {"render", "draw the window's chart to a PNG file", cli::runRender},
    {"saves", "list the save folders found and the newest saves in them", cli::runSaves},
};

void printUsage(std::FILE *stream)
{
    std::string text = "Usage: vantorel-cli COMMAND [OPTIONS] [ARGS]\n"
                       "       vantorel-cli --help | --version\n\n"
                       "Score history charts for Civilization III saved games, without a window.\n\n"
                       "Commands:\n";
    for (const Command &command : Commands) {
        std::string name = command.name;
        // Pads each name to 12 columns so the summaries line up; resize never shortens, so a
        // longer name stays whole and meets its summary with no space between.
        name.resize(std::max<size_t>(name.size(), 12), ' ');
        text += "  " + name + command.summary + '\n';
    }
    text += "\nRun 'vantorel-cli COMMAND --help' for a command's options.\n"
            "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on wrong usage.\n";
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
#ifndef _WIN32
    // The system's messages (strerror) in the user's language, as they
    // have always been.
    std::setlocale(LC_ALL, "");
#endif
    const std::vector<std::string> arguments = cmdline::programArguments(argc, argv);
    // arguments[0] is skipped; with nothing after it, first is empty and matches no command or
    // option.
    const std::string first = arguments.size() > 1 ? arguments[1] : std::string();
    for (const Command &command : Commands)
        if (first == command.name)
            return command.run(std::vector<std::string>(arguments.begin() + 1, arguments.end()));

    if (first == "--help" || first == "-h") {
        printUsage(stdout);
        return cli::ExitOk;
    }
    if (first == "--version") {
        std::printf("vantorel-cli %s\n", VANTOREL_VERSION);
        return cli::ExitOk;
    }
    // With no argument at all, only the usage goes to stderr, and the status is still ExitUsage.
    if (!first.empty())
        std::fprintf(stderr, "vantorel-cli: unknown command '%s'\n", first.c_str());
    printUsage(stderr);
    return cli::ExitUsage;
}
