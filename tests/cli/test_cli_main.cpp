// vantorel-cli without a command it knows: the overview of the commands, the
// version, and the exit codes that tell a script what happened.
#include "run_cli.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    const char *what;
    QStringList arguments;
    int exitCode;
    const char *out;  // how stdout starts; empty: nothing on stdout
    const char *err;  // how stderr starts; empty: nothing on stderr
};

TEST(CliMain, EachWayInGivesItsExitCode)
{
    const Entry cases[] = {
        {"no command", {}, 2, "", "Usage: vantorel-cli COMMAND"},
        {"an unknown command", {"draw"}, 2, "", "vantorel-cli: unknown command 'draw'\nUsage: vantorel-cli COMMAND"},
        {"an option for a command", {"--max"}, 2, "", "vantorel-cli: unknown command '--max'\n"},
        {"--help", {"--help"}, 0, "Usage: vantorel-cli COMMAND", ""},
        {"-h", {"-h"}, 0, "Usage: vantorel-cli COMMAND", ""},
        {"--version", {"--version"}, 0, "vantorel-cli " VANTOREL_VERSION "\n", ""},
    };
    for (const Entry &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.constData();
        EXPECT_EQ(run.out.isEmpty(), *c.out == '\0');
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.constData();
        EXPECT_EQ(run.err.isEmpty(), *c.err == '\0');
    }
}

// The overview names every command, so that --help is a way to find them.
TEST(CliMain, HelpListsTheCommands)
{
    const CliRun run = runCli({"--help"});
    for (const char *command : {"\n  decompress ", "\n  history ", "\n  render "})
        EXPECT_TRUE(run.out.contains(command)) << command;
    EXPECT_TRUE(run.out.contains("Exit status: 0 on success, 1 when a file cannot be read or written, 2 on wrong usage."));
}

} // namespace
