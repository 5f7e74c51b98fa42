// vantorel-cli: the headless companion. Each command is one function that
// takes its own arguments (the command's name first) and returns the exit
// code. File names among the arguments are core file names
// (core/filenames.h): the bytes given on POSIX systems, UTF-8 on Windows.
#pragma once

#include "core/cmdline.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitBadInput = 1;  // a file could not be read, decoded or written, or lacks
                                        // what was asked
inline constexpr int ExitUsage = 2;     // wrong arguments

// Parses a command's arguments with the usual conventions: --help prints the
// command's help and gives ExitOk, a wrong option or a wrong number of
// positional arguments prints the error and a usage line and gives ExitUsage.
// maxPositional -1 takes any number. Returns nothing when the command should
// go on.
std::optional<int> parseArguments(cmdline::Parser &parser, const std::vector<std::string> &arguments,
                                  int minPositional, int maxPositional);

// Prints "vantorel-cli: FILE: reason" on stderr.
void reportFailure(std::string_view file, std::string_view reason);

// Writes a command's table to stdout: ExitOk, or ExitBadInput with
// "stdout: cannot write THE TABLE" on stderr when stdout cannot take it all
// (a full disk, a closed pipe).
int writeTable(const std::string &table, std::string_view name = "the table");

// The --civ option as far as it can be checked before a save is opened: its
// text in civText when given; ExitUsage, after saying why, when it is a
// number no civilization can have.
std::optional<int> readCivOption(const cmdline::Parser &parser, std::optional<std::string> &civText);

// A save opened as the window opens it, and its score history.
struct SaveHistory {
    save::SaveImage image;
    history::ScoreSection section;
};

// The save and its history; nothing, once the file and the reason are named
// on stderr, when it cannot be read or decoded or holds no score history.
// Like the window, only an image that begins with "C" is searched.
std::optional<SaveHistory> openSaveHistory(const std::string &save);

int runCivs(const std::vector<std::string> &arguments);
int runDecompress(const std::vector<std::string> &arguments);
int runHistory(const std::vector<std::string> &arguments);
int runSaves(const std::vector<std::string> &arguments);
// In a build with the window, draws it (cmd_render.cpp); in one without,
// says that it cannot (cmd_render_none.cpp).
int runRender(const std::vector<std::string> &arguments);

} // namespace cli
