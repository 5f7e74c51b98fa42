// vantorel-cli's exact words: every command's help, what each wrong
// invocation prints and how each way of writing an option is taken, held
// byte for byte against the files in tests/cli/golden. A script that reads
// our messages, or a user who knows our help by heart, sees no change when
// the code under them changes.
//
// Each file holds one run: the command line, the exit status and both
// streams with their length, so that a missing or extra newline shows. In
// the arguments and in what is printed, {saves} stands for tests/data/saves
// and {tmp} for the run's own folder, which is also its working folder and
// holds small.SAV, a plain save of two civilizations and three turns.
//
// VANTOREL_GOLDEN_RECORD=1 writes the files from the program under test
// instead of comparing; only do that for a change of wording that is meant.
#include "run_cli.h"

#include "core/history_writer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One run of the program. Its name picks tests/cli/golden/NAME.txt and, with dashes turned to
// underscores, the test's name, so names must be unique: a repeated name would clash in gtest and
// leave EachFileHasItsCase with one name too many.
struct Golden {
    const char *name;                     // tests/cli/golden/NAME.txt
    // An empty vector runs the program with no arguments at all, while {""} passes one empty
    // argument, so main-nothing and main-empty are different runs.
    std::vector<const char *> arguments;  // after vantorel-cli
};

// Options first read as the long option, then each way of writing one, then
// what goes wrong; per command the help comes first.
const Golden Goldens[] = {
    // Before any command.
    {"main-nothing", {}},
    {"main-empty", {""}},
    {"main-help", {"--help"}},
    {"main-h", {"-h"}},
    {"main-help-then-more", {"--help", "history"}},
    {"main-version", {"--version"}},
    {"main-unknown-command", {"draw"}},
    {"main-command-in-capitals", {"HISTORY"}},
    {"main-option-first", {"--max", "3000"}},
    {"main-question-mark", {"-?"}},

    // decompress
    {"decompress-help", {"decompress", "--help"}},
    {"decompress-h", {"decompress", "-h"}},
    {"decompress-question-mark", {"decompress", "-?"}},
    {"decompress-help-with-arguments", {"decompress", "a", "b", "c", "--help"}},
    {"decompress-help-and-unknown", {"decompress", "--help", "--bogus"}},
    {"decompress-help-with-value", {"decompress", "--help=yes"}},
    {"decompress-h-with-value", {"decompress", "-h=yes"}},
    {"decompress-help-abbreviated", {"decompress", "--he"}},
    {"decompress-help-in-capitals", {"decompress", "--HELP"}},
    {"decompress-help-all-alone", {"decompress", "--help-all"}},
    {"decompress-help-all-runs", {"decompress", "--help-all", "{saves}/COTM162_C3C122_01.SAV", "{tmp}/plain.SAV"}},
    {"decompress-nothing", {"decompress"}},
    {"decompress-one", {"decompress", "{saves}/COTM162_C3C122_01.SAV"}},
    {"decompress-three", {"decompress", "a", "b", "c"}},
    {"decompress-unknown-long", {"decompress", "--frobnicate", "a", "b"}},
    {"decompress-unknown-long-with-value", {"decompress", "a", "--frobnicate=3", "b"}},
    {"decompress-two-unknown", {"decompress", "--frobnicate", "--bogus", "a", "b"}},
    {"decompress-unknown-short", {"decompress", "-x", "a", "b"}},
    {"decompress-unknown-cluster", {"decompress", "-xy", "a", "b"}},
    {"decompress-cluster-with-help", {"decompress", "-hx"}},
    {"decompress-cluster-help-first-unknown-value", {"decompress", "-xh=1"}},
    {"decompress-empty-long-name", {"decompress", "--=x", "a", "b"}},
    {"decompress-three-dashes", {"decompress", "---x", "a", "b"}},
    {"decompress-double-dash-alone", {"decompress", "--"}},
    {"decompress-double-dash-then-help", {"decompress", "--", "--help", "{tmp}/plain.SAV"}},
    {"decompress-two-double-dashes", {"decompress", "--", "--", "{tmp}/plain.SAV"}},
    {"decompress-single-dash", {"decompress", "-", "{tmp}/plain.SAV"}},
    {"decompress-missing-save", {"decompress", "{tmp}/missing.SAV", "{tmp}/plain.SAV"}},
    {"decompress-out-in-missing-folder", {"decompress", "{saves}/COTM162_C3C122_01.SAV", "{tmp}/no/plain.SAV"}},
    {"decompress-works", {"decompress", "{saves}/COTM162_C3C122_01.SAV", "{tmp}/plain.SAV"}},
    {"decompress-works-after-double-dash", {"decompress", "--", "{saves}/unc-test.sav", "{tmp}/plain.SAV"}},

    // history
    {"history-help", {"history", "--help"}},
    {"history-h", {"history", "-h"}},
    {"history-help-with-civ", {"history", "--civ", "3", "--help"}},
    {"history-help-after-save", {"history", "{tmp}/small.SAV", "-h"}},
    {"history-nothing", {"history"}},
    {"history-two-saves", {"history", "{tmp}/small.SAV", "{tmp}/small.SAV"}},
    {"history-all", {"history", "--all", "{tmp}/small.SAV"}},
    {"history-all-after-save", {"history", "{tmp}/small.SAV", "--all"}},
    {"history-all-twice", {"history", "--all", "--all", "{tmp}/small.SAV"}},
    {"history-all-with-value", {"history", "--all=1", "{tmp}/small.SAV"}},
    {"history-all-with-one-dash", {"history", "-all", "{tmp}/small.SAV"}},
    {"history-civ", {"history", "--civ", "2", "{tmp}/small.SAV"}},
    {"history-civ-equals", {"history", "--civ=7", "{tmp}/small.SAV"}},
    {"history-civ-last-wins", {"history", "--civ", "2", "--civ", "9", "{tmp}/small.SAV"}},
    {"history-civ-with-one-dash", {"history", "-civ", "2", "{tmp}/small.SAV"}},
    {"history-civ-missing-value", {"history", "--civ"}},
    {"history-civ-missing-value-after-save", {"history", "{tmp}/small.SAV", "--civ"}},
    {"history-civ-takes-an-option-as-value", {"history", "--civ", "--all", "{tmp}/small.SAV"}},
    {"history-civ-takes-double-dash-as-value", {"history", "--civ", "--", "{tmp}/small.SAV"}},
    {"history-civ-empty", {"history", "--civ=", "{tmp}/small.SAV"}},
    {"history-civ-word", {"history", "--civ", "two", "{tmp}/small.SAV"}},
    {"history-civ-spaces-around", {"history", "--civ", " \t7 \n", "{tmp}/small.SAV"}},
    {"history-civ-space-inside", {"history", "--civ", "1 0", "{tmp}/small.SAV"}},
    {"history-civ-plus", {"history", "--civ", "+7", "{tmp}/small.SAV"}},
    {"history-civ-negative", {"history", "--civ", "-1", "{tmp}/small.SAV"}},
    {"history-civ-two-signs", {"history", "--civ", "+-1", "{tmp}/small.SAV"}},
    {"history-civ-sign-alone", {"history", "--civ", "-", "{tmp}/small.SAV"}},
    {"history-civ-leading-zeros", {"history", "--civ", "0007", "{tmp}/small.SAV"}},
    {"history-civ-hex", {"history", "--civ", "0x10", "{tmp}/small.SAV"}},
    {"history-civ-decimal-point", {"history", "--civ", "1.0", "{tmp}/small.SAV"}},
    {"history-civ-int-max", {"history", "--civ", "2147483647", "{tmp}/small.SAV"}},
    {"history-civ-past-int-max", {"history", "--civ", "2147483648", "{tmp}/small.SAV"}},
    {"history-civ-int-min", {"history", "--civ", "-2147483648", "{tmp}/small.SAV"}},
    {"history-civ-past-int-min", {"history", "--civ", "-2147483649", "{tmp}/small.SAV"}},
    {"history-civ-fullwidth-digit", {"history", "--civ", "\uff13", "{tmp}/small.SAV"}},
    {"history-civ-no-break-space", {"history", "--civ", "\u00a03", "{tmp}/small.SAV"}},
    {"history-civ-and-all", {"history", "--civ", "2", "--all", "{tmp}/small.SAV"}},
    {"history-civ-word-and-all", {"history", "--all", "--civ", "x", "{tmp}/small.SAV"}},
    {"history-unknown-and-missing-value", {"history", "--bogus", "--civ"}},
    {"history-missing-save", {"history", "{tmp}/missing.SAV"}},
    {"history-not-a-save", {"history", "{saves}/README.md"}},

    // render
    {"render-help", {"render", "--help"}},
    {"render-h", {"render", "-h"}},
    {"render-help-after-o", {"render", "-o", "{tmp}/a.png", "--help"}},
    {"render-help-cluster-with-o", {"render", "-ho", "{tmp}/a.png"}},
    {"render-o-missing-value", {"render", "-o"}},
    {"render-output-missing-value", {"render", "--output"}},
    {"render-max-missing-value", {"render", "--max"}},
    {"render-size-missing-value", {"render", "--size"}},
    {"render-help-then-o-missing-value", {"render", "-h", "-o"}},
    {"render-cluster-o-missing-value", {"render", "-ho"}},
    {"render-unknown-then-o", {"render", "-co", "x.png"}},
    {"render-unknown-long", {"render", "--colour", "red"}},
    {"render-clear-with-value", {"render", "--clear=1"}},
    {"render-size-word", {"render", "--size", "big"}},
    {"render-size-zero", {"render", "--size", "0x10"}},
    {"render-size-too-wide", {"render", "--size", "8193x1"}},
    {"render-size-empty", {"render", "--size="}},
    {"render-o-empty", {"render", "-o=", "--max", "1000"}},
    {"render-works", {"render", "--max", "3000", "-o", "{tmp}/a.png", "{saves}/unc-test.sav"}},
    {"render-works-o-attached", {"render", "--max=3000", "-o{tmp}/a.png"}},
    {"render-works-o-equals", {"render", "--clear", "-o={tmp}/a.png", "--size=8192x1"}},
    {"render-works-default-output", {"render", "--max", "1000"}},
    {"render-fits-the-scale", {"render", "-o", "{tmp}/a.png", "{saves}/unc-test.sav"}},
    {"render-missing-save", {"render", "-o", "{tmp}/a.png", "{tmp}/missing.SAV"}},
    {"render-qt-option", {"render", "-reverse", "--max", "1000", "-o", "{tmp}/a.png"}},

    // saves (in a home of its own, with nothing to find)
    {"saves-help", {"saves", "--help"}},
    {"saves-h", {"saves", "-h"}},
    {"saves-argument", {"saves", "extra"}},
    {"saves-works", {"saves"}},
    {"saves-count", {"saves", "--count", "3"}},
    {"saves-count-equals", {"saves", "--count=0"}},
    {"saves-n", {"saves", "-n", "0"}},
    {"saves-n-attached", {"saves", "-n0"}},
    {"saves-n-equals", {"saves", "-n=0"}},
    {"saves-n-missing-value", {"saves", "-n"}},
    {"saves-count-missing-value", {"saves", "--count"}},
    {"saves-count-word", {"saves", "-n", "x"}},
    {"saves-count-negative", {"saves", "-n", "-1"}},
    {"saves-count-spaces", {"saves", "-n", " 5 "}},
    {"saves-count-past-int-max", {"saves", "-n", "2147483648"}},
    {"saves-n-takes-the-cluster-rest", {"saves", "-nk"}},
    {"saves-unknown-then-n", {"saves", "-kn", "0"}},
    {"saves-kind", {"saves", "--kind", "ptw"}},
    {"saves-kind-unknown", {"saves", "--kind", "bogus"}},
    {"saves-kind-in-capitals", {"saves", "--kind=PTW"}},
    {"saves-kind-missing-value", {"saves", "--kind"}},
    {"saves-kind-and-bad-count", {"saves", "--kind", "bogus", "-n", "x"}},
};

// Built from the VANTOREL_TEST_DATA macro by literal concatenation. The same path is put into
// arguments in place of {saves} and taken back out of the output, so no golden file holds a path
// of the machine that ran it.
const QString SavesDir = QStringLiteral(VANTOREL_TEST_DATA "/saves");
// Files are read from here when comparing and written here when recording; EachFileHasItsCase
// lists this folder too.
const QString GoldenDir = QStringLiteral(VANTOREL_GOLDEN_DIR);

// The argument as a shell would need it written, so that the file's first
// line reads as the command that was run.
QByteArray shellWord(const QByteArray &word)
{
    // Bytes a shell leaves as they are. Braces are included so that {saves} and {tmp} print
    // unquoted; any byte outside this set quotes the whole word.
    static const QByteArray plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=+./{}:,";
    // An empty argument must be quoted, or it would vanish from the printed line; it comes out as
    // $''.
    bool quote = word.isEmpty();
    for (const char c : word)
        quote = quote || !plain.contains(c);
    if (!quote)
        return word;
    // ANSI-C quoting lets control and non-ASCII bytes be written as \xHH. For example, " \t7 \n"
    // becomes $' \x097 \x0a'.
    QByteArray quoted = "$'";
    for (const char c : word) {
        // The byte is needed as 0 to 255 so that number(u, 16) gives two hex digits, e.g. 0xa0
        // gives "a0"; rightJustified pads 0x9 to "09". As a signed char it would be negative.
        const unsigned char u = static_cast<unsigned char>(c);
        // Inside $'...' a quote would end the word and a backslash would start an escape, so both
        // are escaped.
        if (c == '\'' || c == '\\')
            quoted += '\\' + QByteArray(1, c);
        else if (u < 0x20 || u >= 0x7f)
            quoted += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            quoted += c;
    }
    return quoted + '\'';
}

// Builds the whole text of a golden file: the command line, the exit status, then each stream
// under a header with its byte count. Because the count is taken after the paths are replaced, a
// dropped or extra newline changes both the count and the body.
QByteArray record(const Golden &golden, const CliRun &run)
{
    // The program name is written as it is, not the path of the binary under test, and the
    // arguments are the unreplaced ones. The first line therefore does not depend on the build
    // folder or the temporary folder.
    QByteArray text = "$ vantorel-cli";
    for (const char *argument : golden.arguments)
        text += ' ' + shellWord(argument);
    text += "\nexit " + QByteArray::number(run.exitCode) + '\n';
    // The stream is appended raw, with no newline added. Output that lacks a final newline runs
    // straight into the "--- stderr" header, where the difference shows.
    text += "--- stdout, " + QByteArray::number(run.out.size()) + " bytes\n" + run.out;
    text += "--- stderr, " + QByteArray::number(run.err.size()) + " bytes\n" + run.err;
    return text;
}

// The fixture holds no state; each case builds its own temporary folder inside the test body.
class CliGolden : public testing::TestWithParam<Golden> {};

TEST_P(CliGolden, PrintsWhatItAlwaysPrinted)
{
    const Golden &golden = GetParam();
    // The folder is removed when the test ends, so every case starts from a fresh small.SAV. Files
    // that decompress or render write there cannot reach the next case.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Two civilizations over three turns, no victory points.
    HistoryWriter writer;
    writer.raw("CIV3").hist(3).turns(2, 0, 3);
    const std::vector<uint8_t> small = writer.done();
    // The writer's bytes go into the file unchanged; the cast only views the uint8_t buffer as
    // chars.
    writeAll(tmp.filePath(QStringLiteral("small.SAV")),
             QByteArray(reinterpret_cast<const char *>(small.data()), qsizetype(small.size())));
    // A home of its own, so that saves finds nothing of the machine's.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("home")));

    // Each argument is decoded as UTF-8 and has its placeholders replaced. The program thus
    // receives the same bytes that shellWord prints, with real paths in place of {saves} and
    // {tmp}.
    QStringList arguments;
    for (const char *argument : golden.arguments) {
        QString text = QString::fromUtf8(argument);
        text.replace(QStringLiteral("{saves}"), SavesDir).replace(QStringLiteral("{tmp}"), tmp.path());
        arguments << text;
    }
    // The rest of the machine's environment is passed on; only the variables below are pinned or
    // dropped.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    // Pinning the locale keeps locale-dependent text, such as system error messages, the same on
    // every machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The program sees these four unset, so their values on the machine running the tests cannot
    // reach it.
    for (const char *name : {"WINEPREFIX", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    // The temporary folder is also the working folder, so a relative output, as in
    // render-works-default-output, lands there.
    CliRun run = runCli(arguments, tmp.path(), environment);
    // Absolute paths in both streams are turned back into placeholders, so the temporary folder's
    // changing name never appears in the recorded text.
    for (QByteArray *stream : {&run.out, &run.err})
        stream->replace(tmp.path().toUtf8(), "{tmp}").replace(SavesDir.toUtf8(), "{saves}");

    const QByteArray actual = record(golden, run);
    const QString file = GoldenDir + QLatin1Char('/') + QString::fromLatin1(golden.name) + QStringLiteral(".txt");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so any
    // value that does not read as 1 compares.
    if (qEnvironmentVariableIntValue("VANTOREL_GOLDEN_RECORD") == 1) {
        // Recording overwrites the file and returns before any check, so in this mode every case
        // passes whatever the program printed.
        writeAll(file, actual);
        return;
    }
    // Both sides are compared as std::string so that gtest prints the two texts when they differ;
    // the file name is added to say which one to look at.
    EXPECT_EQ(readAll(file).toStdString(), actual.toStdString()) << "compared with " << file.toStdString();
}

// gtest parameter names allow only letters, digits and underscores, so dashes become underscores,
// e.g. "main-help-then-more" becomes main_help_then_more.
INSTANTIATE_TEST_SUITE_P(Runs, CliGolden, testing::ValuesIn(Goldens),
                         [](const testing::TestParamInfo<Golden> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 name += *c == '-' ? '_' : *c;
                             return name;
                         });

// Every file in the folder belongs to a case, so that a case that is
// dropped takes its file with it.
TEST(CliGoldenFiles, EachFileHasItsCase)
{
    QStringList names;
    for (const Golden &golden : Goldens)
        names << QString::fromLatin1(golden.name) + QStringLiteral(".txt");
    // Only files are listed, not subfolders; README.md is the one file allowed without a case.
    QStringList files = QDir(GoldenDir).entryList(QDir::Files);
    files.removeAll(QStringLiteral("README.md"));
    // Both lists are sorted so their order does not matter. The comparison then fails for a file
    // without a case, for a case whose file was never recorded, and for a name that appears twice.
    names.sort();
    files.sort();
    EXPECT_EQ(files, names);
}

} // namespace
