// The command-line parser: how each way of writing an option is read, the
// words of each mistake, the help's two columns at the edges of their
// widths, and whole numbers as options take them. The expected texts are
// those our programs have always printed.
#include "core/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// -n/--count <N> (default 10), --kind <KIND>, the flags --all and -x, and
// the help options as our commands have them.
cmdline::Parser commandParser()
{
    cmdline::Parser parser;
    parser.addOptions({
        {{"n", "count"}, "how many", "N", "10"},
        {{"kind"}, "which", "KIND", ""},
        {{"all"}, "everything", "", ""},
        {{"x"}, "a letter", "", ""},
        {{"h", "help"}, "help", "", ""},
        {{"help-all"}, "more help", "", ""},
    });
    return parser;
}

struct Line {
    Strings arguments;  // after the program's name
    const char *error;  // errorText(), empty when the line is read
    Strings positional;
    const char *set;    // the options set, by first long name, in the order count kind all x help help-all
    const char *count;  // value("count")
    const char *kind;   // value("kind")
};

const Line Lines[] = {
    // Positional arguments, options anywhere among them.
    {{}, "", {}, "", "10", ""},
    {{"a", "b"}, "", {"a", "b"}, "", "10", ""},
    {{"-", "--all"}, "", {"-"}, "all", "10", ""},
    {{""}, "", {""}, "", "10", ""},
    {{"-h", "extra"}, "", {"extra"}, "help", "10", ""},
    {{"--help-all"}, "", {}, "help-all", "10", ""},
    // "--" ends the options, once.
    {{"--", "-n", "--all"}, "", {"-n", "--all"}, "", "10", ""},
    {{"a", "--", "--"}, "", {"a", "--"}, "", "10", ""},
    // The ways of giving a value.
    {{"--count", "5"}, "", {}, "count", "5", ""},
    {{"--count=5"}, "", {}, "count", "5", ""},
    {{"--count="}, "", {}, "count", "", ""},
    {{"--kind=a=b"}, "", {}, "kind", "10", "a=b"},
    {{"--kind", "a=b"}, "", {}, "kind", "10", "a=b"},
    {{"-n", "5"}, "", {}, "count", "5", ""},
    {{"-n5"}, "", {}, "count", "5", ""},
    {{"-n=5"}, "", {}, "count", "5", ""},
    {{"-n="}, "", {}, "count", "", ""},
    // The next argument is the value, whatever it looks like.
    {{"--count", "--all"}, "", {}, "count", "--all", ""},
    {{"--count", "--"}, "", {}, "count", "--", ""},
    {{"-n", "-"}, "", {}, "count", "-", ""},
    // The last value counts.
    {{"--count", "1", "--count", "2"}, "", {}, "count", "2", ""},
    {{"-n", "1", "--count=2"}, "", {}, "count", "2", ""},
    // Letters together: flags until one takes a value.
    {{"-xx"}, "", {}, "x", "10", ""},
    {{"-xn", "5"}, "", {}, "count x", "5", ""},
    {{"-xn5"}, "", {}, "count x", "5", ""},
    {{"-nx"}, "", {}, "count", "x", ""},
    {{"-nx=3"}, "", {}, "count", "x=3", ""},
    // Mistakes.
    {{"--count"}, "Missing value after '--count'.", {}, "count", "10", ""},
    {{"-n"}, "Missing value after '-n'.", {}, "count", "10", ""},
    {{"-qn"}, "Missing value after '-qn'.", {}, "count", "10", ""},
    {{"--all=1"}, "Unexpected value after '--all'.", {}, "all", "10", ""},
    {{"-x=1"}, "Unexpected value after '-x'.", {}, "x", "10", ""},
    {{"-x=h"}, "Unexpected value after '-x'.", {}, "x", "10", ""},
    {{"-q"}, "Unknown option 'q'.", {}, "", "10", ""},
    {{"--ALL"}, "Unknown option 'ALL'.", {}, "", "10", ""},
    {{"---all"}, "Unknown option '-all'.", {}, "", "10", ""},
    {{"--=1"}, "Unknown option ''.", {}, "", "10", ""},
    {{"--bogus", "v"}, "Unknown option 'bogus'.", {"v"}, "", "10", ""},
    {{"-hq"}, "Unknown option 'q'.", {}, "help", "10", ""},
    {{"-qn", "7"}, "Unknown option 'q'.", {}, "count", "7", ""},
    {{"-qz"}, "Unknown options: q, z.", {}, "", "10", ""},
    {{"--bogus", "--other"}, "Unknown options: bogus, other.", {}, "", "10", ""},
    {{"-xq=1"}, "Unknown options: q, =, 1.", {}, "x", "10", ""},
    // A missing or unexpected value is named before unknown options, the
    // last one if there are several.
    {{"-q", "--all=1"}, "Unexpected value after '--all'.", {}, "all", "10", ""},
    {{"--all=1", "--count"}, "Missing value after '--count'.", {}, "count all", "10", ""},
};

TEST(CmdlineParser, ReadsEachLineAsOurProgramsAlwaysHave)
{
    for (const Line &line : Lines) {
        std::string shown;
        for (const std::string &argument : line.arguments)
            shown += " [" + argument + ']';
        SCOPED_TRACE("arguments:" + shown);
        cmdline::Parser parser = commandParser();
        Strings arguments{"program"};
        arguments.insert(arguments.end(), line.arguments.begin(), line.arguments.end());

        EXPECT_EQ(parser.parse(arguments), *line.error == '\0');
        EXPECT_EQ(parser.errorText(), line.error);
        EXPECT_EQ(parser.positionalArguments(), line.positional);
        std::string set;
        for (const char *name : {"count", "kind", "all", "x", "help", "help-all"})
            if (parser.isSet(name))
                set += (set.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(set, line.set);
        EXPECT_EQ(parser.value("count"), line.count);
        EXPECT_EQ(parser.value("n"), line.count);
        EXPECT_EQ(parser.value("kind"), line.kind);
        EXPECT_EQ(parser.value("all"), "");
    }
}

// A second parse forgets the first.
TEST(CmdlineParser, EachParseStartsAfresh)
{
    cmdline::Parser parser = commandParser();
    ASSERT_FALSE(parser.parse({"program", "--bogus", "-n", "3", "--all", "a"}));
    ASSERT_TRUE(parser.parse({"program", "b"}));
    EXPECT_EQ(parser.errorText(), "");
    EXPECT_EQ(parser.positionalArguments(), Strings{"b"});
    EXPECT_FALSE(parser.isSet("all"));
    EXPECT_EQ(parser.value("count"), "10");
}

// "-x" gives a names column of 3, so a description line holds 73
// characters (79 less the indent, the column and a space) and the lines
// after the first one more.
const std::string A72(72, 'a');
const std::string A73(73, 'a');
const std::string A74(74, 'a');
const std::string B74(74, 'b');
const std::string C71(71, 'c');

TEST(CmdlineParser, WrapsDescriptionsAtTheirWidth)
{
    const struct {
        const char *what;
        std::string description;
        std::string lines;
    } cases[] = {
        {"a word one short of the width", A72, "  -x  " + A72 + "\n"},
        {"a word as wide as the line", A73, "  -x  " + A73 + "\n"},
        {"a word wider than the line is cut", std::string(75, 'a'), "  -x  " + A73 + "\n      aa\n"},
        {"a line filled to its width", "ab " + C71.substr(1), "  -x  ab " + C71.substr(1) + "\n"},
        {"a line one past it breaks at its space", "ab " + C71, "  -x  ab\n      " + C71 + "\n"},
        {"a later line holds one more", std::string(60, 'a') + " " + B74 + " cc",
         "  -x  " + std::string(60, 'a') + "\n      " + B74 + "\n      cc\n"},
        {"a tab breaks as a space does", std::string(70, 'a') + "\tbbbb",
         "  -x  " + std::string(70, 'a') + "\n      bbbb\n"},
        {"newlines break, and an empty line is dropped", "first\nsecond\n\nfourth",
         "  -x  first\n      second\n      fourth\n"},
        {"a newline at the end leaves an empty line", "first\n", "  -x  first\n\n"},
        {"two spaces at a break: one is kept", A72 + "  bb", "  -x  " + A72 + " \n      bb\n"},
        {"no description", "", "  -x\n"},
        // One character left after a break is not lost.
        {"a word one wider than the line", A74, "  -x  " + A73 + "\n      a\n"},
        {"one character after a full line", A72 + "  b", "  -x  " + A72 + " \n      b\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cmdline::Parser parser;
        parser.addOption({{"x"}, c.description, "", ""});
        EXPECT_EQ(parser.helpText("program"), "Usage: program [options]\n\nOptions:\n" + c.lines);
    }
}

TEST(CmdlineParser, HelpListsOptionsThenArguments)
{
    cmdline::Parser parser;
    parser.setDescription("desc\nmore");
    parser.addOption({{"n"}, "count", "N", "5"});
    parser.addArgument({"SAVE", "a save", ""});
    parser.addArgument({"OUT", "", "[OUT...]"});
    EXPECT_EQ(parser.usageLine("program"), "Usage: program [options] SAVE [OUT...]");
    EXPECT_EQ(parser.helpText("program"),
              "Usage: program [options] SAVE [OUT...]\n"
              "desc\n"
              "more\n"
              "\n"
              "Options:\n"
              "  -n <N>  count\n"
              "\n"
              "Arguments:\n"
              "  SAVE    a save\n"
              "  OUT\n");

    EXPECT_EQ(cmdline::Parser().helpText("program"), "Usage: program\n\n");
}

// The names column is as wide as the widest names and a space, up to 50;
// wider names go on over the next lines.
TEST(CmdlineParser, NamesWiderThanTheColumnGoOnBelow)
{
    cmdline::Parser parser;
    parser.addOption({{"a-very-long-option-name-that-goes-on", "and-another-long-name-too"}, "short", "VALUE", ""});
    parser.addOption({{"b"}, "two", "", ""});
    parser.addOption({{"a-very-long-option-name-that-goes-on-alone"}, "", "", ""});
    EXPECT_EQ(parser.helpText("program"),
              "Usage: program [options]\n"
              "\n"
              "Options:\n"
              "  --a-very-long-option-name-that-goes-on, --and-anot short\n"
              "  her-long-name-too <VALUE>\n"
              "  -b                                                 two\n"
              "  --a-very-long-option-name-that-goes-on-alone\n");
}

// A hidden option is read like any other, but neither listed nor counted
// in the names column's width.
TEST(CmdlineParser, HiddenOptionsAreTakenButNotOffered)
{
    cmdline::Parser parser;
    parser.addOption({{"n"}, "count", "N", ""});
    parser.addOption({{"an-option-wider-than-the-rest"}, "offered nowhere", "", "", true});
    parser.addArgument({"SAVE", "a save", ""});
    ASSERT_TRUE(parser.parse({"program", "--an-option-wider-than-the-rest", "-n", "2", "a.SAV"}));
    EXPECT_TRUE(parser.isSet("an-option-wider-than-the-rest"));
    EXPECT_EQ(parser.value("n"), "2");
    EXPECT_EQ(parser.positionalArguments(), Strings{"a.SAV"});
    EXPECT_EQ(parser.helpText("program"),
              "Usage: program [options] SAVE\n"
              "\n"
              "Options:\n"
              "  -n <N>  count\n"
              "\n"
              "Arguments:\n"
              "  SAVE    a save\n");
}

TEST(CmdlineParser, ToIntTakesWholeNumbersAsOptionsAlwaysHave)
{
    const struct {
        const char *text;
        std::optional<int> number;
    } cases[] = {
        {"3", 3},
        {"+3", 3},
        {"-3", -3},
        {"0007", 7},
        {"-0", 0},
        {" \t3\n\v\f\r", 3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-3", std::nullopt},
        {"--3", std::nullopt},
        {"1 0", std::nullopt},
        {"3a", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"\u00a03", std::nullopt},  // no-break space
        {"\u22123", std::nullopt},  // minus sign
        {"\uff13", std::nullopt},   // fullwidth 3
        {"\x1c\x33", std::nullopt},  // a file separator, then 3
    };
    for (const auto &c : cases)
        EXPECT_EQ(cmdline::toInt(c.text), c.number) << "[" << c.text << "]";
}

// What a system does to main's arguments when it takes its own options out,
// as Qt's QApplication takes -platform and -style with their values: the
// pointers after them move up, argc shrinks, argv[argc] stays null.
void takeOptionOut(int &argc, char **argv, std::string_view option)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != option)
            continue;
        const int taken = i + 1 < argc ? 2 : 1;
        for (int j = i; j + taken <= argc; ++j)
            argv[j] = argv[j + taken];
        argc -= taken;
        return;
    }
}

// The program reads what the system left of its line: on Windows, reading
// the wide command line again would bring -platform back as an unknown
// option of ours.
TEST(SystemArguments, TheProgramReadsWhatTheSystemLeaves)
{
    const struct {
        Strings line;
        const char *taken;  // the system's own option, with its value; null: none
        Strings left;
    } cases[] = {
        {{"vantorel", "-platform", "offscreen", "--max", "3000"}, "-platform", {"vantorel", "--max", "3000"}},
        {{"vantorel", "G\u0142\u00f3d\u017a.SAV", "-style", "fusion"},
         "-style",
         {"vantorel", "G\u0142\u00f3d\u017a.SAV"}},
        {{"vantorel-cli", "render", "", "-o", "a.png"}, nullptr, {"vantorel-cli", "render", "", "-o", "a.png"}},
        {{"vantorel"}, nullptr, {"vantorel"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.size() > 1 ? c.line[1] : c.line[0]);
        cmdline::SystemArguments arguments(c.line);
        ASSERT_EQ(arguments.argc(), int(c.line.size()));
        ASSERT_EQ(arguments.argv()[arguments.argc()], nullptr);
        EXPECT_EQ(arguments.left(), c.line);
        if (c.taken)
            takeOptionOut(arguments.argc(), arguments.argv(), c.taken);
        EXPECT_EQ(arguments.left(), c.left);
        EXPECT_EQ(arguments.argv()[arguments.argc()], nullptr);
    }
}

} // namespace
