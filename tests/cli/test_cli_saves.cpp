// vantorel-cli saves, run as a process in a temporary home: the folders it
// finds, the newest saves with their turn and year, its options, and what it
// says when there is nothing to list.
#include "run_cli.h"

#include "core/history_writer.h"
#include "core/implode_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

// Googletest looks for a PrintTo overload when it prints a value in a failure message; this one
// prints a QByteArray as its text in quotes, so a listing that differs shows as readable lines.
void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

// The trailing slash lets a file name be appended directly, as in SavesDir + "unc-test.sav".
const QString SavesDir = QStringLiteral(VANTOREL_TEST_DATA "/saves/");

class CliSaves : public ::testing::Test {
protected:
    // Every path the tests build lies under this temporary home, so a home that could not be made
    // stops the test before anything is written.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString home() const { return m_home.path(); }
    QString game() const { return home() + "/.local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete"; }

    // vantorel-cli with this home, no WINEPREFIX.
    CliRun run(QStringList arguments)
    {
        // HOME points at the temporary home so the command searches only folders these tests make,
        // and WINEPREFIX is removed so a prefix set for the tester cannot add folders; "saves" is
        // prepended so each test passes only its options.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.remove(QStringLiteral("WINEPREFIX"));
        arguments.prepend(QStringLiteral("saves"));
        return runCli(arguments, QString(), environment);
    }

    // QDir::mkpath makes every missing parent too; a failed ASSERT here returns from this helper
    // only, not from the calling test.
    void makeFolder(const QString &path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

    // Copies a real save to `path`, written at `minutes` past 2026-01-01 00:00 UTC.
    void placeSave(const QString &from, const QString &path, int minutes)
    {
        // The folder is made first because QFile::copy makes no folders and does not replace an
        // existing file.
        makeFolder(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(from, path));
        // A copy gets a fresh modification time, so it is pinned afterwards; the listing's order
        // rests on these times.
        setTime(path, minutes);
    }

    void setTime(const QString &path, int minutes)
    {
        using namespace std::chrono;
        // Midnight of 2026-01-01 in system time plus the minutes: 90 gives 2026-01-01T01:30:00Z,
        // as the first test expects.
        setTime(path, sys_days(year(2026) / January / 1) + std::chrono::minutes(minutes));
    }

    void setTime(const QString &path, std::chrono::sys_seconds time)
    {
        using namespace std::chrono;
        // file_clock::from_sys converts the system time to the clock std::filesystem uses, and
        // QFile::encodeName gives the path in the local 8-bit encoding.
        std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), file_clock::from_sys(time));
    }

    QTemporaryDir m_home;
};

TEST_F(CliSaves, ListsTheFoldersThenTheNewestSavesWithTurnAndYear)
{
    placeSave(SavesDir + "COTM162_C3C122_01.SAV", game() + "/Conquests/Saves/COTM162.SAV", 30);
    placeSave(SavesDir + "unc-test.sav", game() + "/Conquests/Saves/Auto/Conquests Autosave 1340 AD.sav", 90);
    placeSave(SavesDir + "space-race-victory.SAV", game() + "/Saves/space race.SAV", 60);
    // A file ending in .SAV is listed even when its contents are no save; it then shows "-" for
    // turn and year.
    writeAll(game() + "/Saves/not a save.SAV", "neither plain nor compressed");
    setTime(game() + "/Saves/not a save.SAV", 10);
    // Neither a file without the .SAV ending nor a folder named like a save is listed.
    writeAll(game() + "/Saves/notes.txt", "C");
    makeFolder(game() + "/Saves/folder.SAV");

    const CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.err, QByteArray());
    // The listing shows resolved paths, so the expected ones are resolved the same way, in case
    // the temporary folder lies behind a symbolic link.
    const QString g = QDir(game()).canonicalPath();
    EXPECT_EQ(result.out, (QStringList{
                               "conquests\t" + g + "/Conquests/Saves",
                               "conquests-auto\t" + g + "/Conquests/Saves/Auto",
                               "civ3\t" + g + "/Saves",
                               "",
                               "2026-01-01T01:30:00Z\t258\t1340\t" + g + "/Conquests/Saves/Auto/Conquests Autosave 1340 AD.sav",
                               "2026-01-01T01:00:00Z\t433\t1936\t" + g + "/Saves/space race.SAV",
                               "2026-01-01T00:30:00Z\t238\t1230\t" + g + "/Conquests/Saves/COTM162.SAV",
                               "2026-01-01T00:10:00Z\t-\t-\t" + g + "/Saves/not a save.SAV",
                               ""})
                              .join('\n')
                              .toUtf8());
}

// The day of a time before 1970 is the one it falls in, not the next.
TEST_F(CliSaves, TimesBefore1970AndOnALeapDay)
{
    using namespace std::chrono;
    const struct {
        const char *name;
        sys_seconds time;
        const char *shown;
    } cases[] = {
        {"leap.SAV", sys_days(year(2000) / February / 29) + 12h + 34min + 56s, "2000-02-29T12:34:56Z"},
        {"eve.SAV", sys_days(year(1970) / January / 1) - 1s, "1969-12-31T23:59:59Z"},
        {"old.SAV", sys_days(year(1902) / March / 1), "1902-03-01T00:00:00Z"},
    };
    for (const auto &c : cases) {
        // placeSave pins minute 0, and the case's own time then replaces it.
        placeSave(SavesDir + "unc-test.sav", game() + "/Saves/" + c.name, 0);
        setTime(game() + "/Saves/" + c.name, c.time);
    }
    const QString g = QDir(game()).canonicalPath();
    // Only the civ3 folder exists here, so it is the only folder line.
    QStringList expected = {"civ3\t" + g + "/Saves", ""};
    for (const auto &c : cases)
        expected << QString::fromLatin1(c.shown) + "\t258\t1340\t" + g + "/Saves/" + c.name;
    expected << "";

    const CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.out, expected.join('\n').toUtf8());
}

TEST_F(CliSaves, CountAndKindNarrowTheList)
{
    placeSave(SavesDir + "unc-test.sav", game() + "/Conquests/Saves/Auto/older.SAV", 1);
    placeSave(SavesDir + "unc-test.sav", game() + "/Conquests/Saves/Auto/newer.SAV", 2);
    placeSave(SavesDir + "unc-test.sav", game() + "/Conquests/Saves/newest.SAV", 3);
    const QString g = QDir(game()).canonicalPath();

    // --kind keeps the Auto folder alone, and -n 1 keeps its newest save (newer.SAV at minute 2);
    // newest.SAV, in another folder, is left out.
    CliRun result = run({"--kind", "conquests-auto", "-n", "1"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ("conquests-auto\t" + g + "/Conquests/Saves/Auto\n\n2026-01-01T00:02:00Z\t258\t1340\t" + g
                           + "/Conquests/Saves/Auto/newer.SAV\n")
                              .toUtf8());

    // With a count of 0, only the folder lines are printed, with no empty line after them; civ3 is
    // absent because no /Saves folder was made.
    result = run({"--count", "0"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ("conquests\t" + g + "/Conquests/Saves\nconquests-auto\t" + g + "/Conquests/Saves/Auto\n").toUtf8());
}

// Every kind can be asked for by its tag, each giving its folder alone.
TEST_F(CliSaves, EveryKindByItsTag)
{
    // mkpath of the Auto folder also makes /Conquests/Saves, so all four kinds have a folder.
    for (const char *folder : {"/Conquests/Saves/Auto", "/civ3PTW/Saves", "/Saves"})
        makeFolder(game() + folder);
    const QString g = QDir(game()).canonicalPath();
    const struct {
        const char *kind;
        const char *folder;
    } cases[] = {
        {"conquests", "/Conquests/Saves"},
        {"conquests-auto", "/Conquests/Saves/Auto"},
        {"ptw", "/civ3PTW/Saves"},
        {"civ3", "/Saves"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const CliRun result = run({"--kind", c.kind});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        // With no saves in it, a folder's line is all that stdout gets.
        EXPECT_EQ(result.out, (c.kind + QStringLiteral("\t") + g + c.folder + "\n").toUtf8());
    }
}

// Without --count, a screenful: the ten newest of eleven saves.
TEST_F(CliSaves, TenSavesWithoutACount)
{
    // Padding to two digits makes the names 01.SAV to 11.SAV; the newest is 11 and the tenth is
    // 02, so 01 is dropped.
    for (int minute = 1; minute <= 11; ++minute)
        placeSave(SavesDir + "unc-test.sav", game() + QStringLiteral("/Saves/%1.SAV").arg(minute, 2, 10, QLatin1Char('0')), minute);
    const CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    const QList<QByteArray> lines = result.out.split('\n');
    ASSERT_EQ(lines.size(), 2 + 10 + 1) << result.out.constData();  // the folder, an empty line, ten saves, the end
    EXPECT_TRUE(lines[2].endsWith("/11.SAV")) << lines[2].constData();
    EXPECT_TRUE(lines[11].endsWith("/02.SAV")) << lines[11].constData();
}

// Saves written in the same second come in name order, whichever folder
// holds them, so that two runs agree.
TEST_F(CliSaves, SavesOfOneMomentComeInNameOrder)
{
    // All four share minute 5, and the expected order is that of the whole paths:
    // "Conquests/Saves/Auto/a.SAV" comes before "Conquests/Saves/c.SAV" because 'A' sorts before
    // 'c'.
    for (const char *name : {"/Saves/b.SAV", "/Conquests/Saves/c.SAV", "/Saves/a.SAV", "/Conquests/Saves/Auto/a.SAV"})
        placeSave(SavesDir + "unc-test.sav", game() + name, 5);
    const QString g = QDir(game()).canonicalPath();

    const CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    QStringList expected = {"conquests\t" + g + "/Conquests/Saves", "conquests-auto\t" + g + "/Conquests/Saves/Auto",
                            "civ3\t" + g + "/Saves", ""};
    for (const char *name : {"/Conquests/Saves/Auto/a.SAV", "/Conquests/Saves/c.SAV", "/Saves/a.SAV", "/Saves/b.SAV"})
        expected += "2026-01-01T00:05:00Z\t258\t1340\t" + g + name;
    expected += "";
    EXPECT_EQ(result.out, expected.join('\n').toUtf8());
}

// A save whose score history has no entries has no turn to show, whether
// its count says none or the save ends right after the count; nor has a
// compressed file whose image does not begin with "C", history or not. Only
// files ending in .SAV, in any case, are listed.
TEST_F(CliSaves, ASaveWhoseHistoryHasNoEntriesShowsNoTurn)
{
    makeFolder(game() + "/Saves");
    HistoryWriter writer;
    // The image begins with "D", so the save shows no turn whatever history follows.
    writer.raw("DIV3").hist(3).turns(1, 0, 3);
    const std::vector<uint8_t> other = implodeImage(writer.done());
    writeAll(game() + "/Saves/other.SAV", QByteArray(reinterpret_cast<const char *>(other.data()), qsizetype(other.size())));
    setTime(game() + "/Saves/other.SAV", 3);
    // These names end in .SAX, .SA and .SAVE, not .SAV, so none of them is listed.
    QFile::copy(SavesDir + "unc-test.sav", game() + "/Saves/unc-test.SAX");
    QFile::copy(SavesDir + "unc-test.sav", game() + "/Saves/unc-test.SA");
    QFile::copy(SavesDir + "unc-test.sav", game() + "/Saves/unc-test.SAVE");
    // The explicit length of 17 keeps the embedded zero bytes, which would end a plain C string;
    // the four zero bytes after "HIST" give a count of none.
    writeAll(game() + "/Saves/none.SAV", QByteArray("CIV3 HIST\0\0\0\0\xfe\x01\0\0", 17));
    setTime(game() + "/Saves/none.SAV", 2);
    // A count of 5, with the file ending right after it at 13 bytes.
    writeAll(game() + "/Saves/cut.SAV", QByteArray("CIV3 HIST\x05\0\0\0", 13));
    setTime(game() + "/Saves/cut.SAV", 1);
    const QString g = QDir(game()).canonicalPath();

    const CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.err, QByteArray());
    const QStringList expected = {
        "civ3\t" + g + "/Saves",
        "",
        "2026-01-01T00:03:00Z\t-\t-\t" + g + "/Saves/other.SAV",
        "2026-01-01T00:02:00Z\t-\t-\t" + g + "/Saves/none.SAV",
        "2026-01-01T00:01:00Z\t-\t-\t" + g + "/Saves/cut.SAV",
        "",
    };
    EXPECT_EQ(result.out, expected.join('\n').toUtf8());
}

TEST_F(CliSaves, TheWindowsKeyOfAWinePrefixLeadsThereToo)
{
    const QString prefix = home() + "/.wine";
    makeFolder(prefix + "/drive_c/Civ3/civ3PTW/Saves");
    makeFolder(prefix + "/dosdevices");
    ASSERT_TRUE(QFile::link(prefix + "/drive_c", prefix + "/dosdevices/c:"));
    // Backslashes are doubled twice: once for the C++ literal and once for the escaping inside the
    // registry file.
    writeAll(prefix + "/system.reg", "WINE REGISTRY Version 2\n#arch=win64\n\n"
                                     "[Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW] 1700000000\n"
                                     "\"Install_Path\"=\"C:\\\\Civ3\\\\civ3PTW\\\\\"\n");
    const CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ("ptw\t" + QDir(prefix + "/drive_c/Civ3/civ3PTW/Saves").canonicalPath() + "\n").toUtf8());
    // Folders found but holding no save still give exit status 0, with the folder on stdout and
    // the note on stderr.
    EXPECT_EQ(result.err, "vantorel-cli: no saves in these folders\n");
}

TEST_F(CliSaves, NothingFoundIsNoError)
{
    CliRun result = run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QByteArray());
    EXPECT_EQ(result.err, "vantorel-cli: no save folders found\n");

    makeFolder(game() + "/Saves");
    // A civ3 folder exists, but asking for a kind that has no folder counts as finding none.
    result = run({"--kind", "conquests"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QByteArray());
    EXPECT_EQ(result.err, "vantorel-cli: no save folders found\n");
}

TEST_F(CliSaves, WrongUsage)
{
    // A folder exists, so exit status 2 comes from the arguments alone: a negative count, a count
    // that is no number, an unknown kind and an extra argument.
    makeFolder(game() + "/Saves");
    for (const QStringList &arguments : {QStringList{"-n", "-1"}, QStringList{"--count", "many"},
                                         QStringList{"--kind", "autosaves"}, QStringList{"extra"}}) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(result.out, QByteArray());
        EXPECT_TRUE(result.err.startsWith("vantorel-cli: ")) << result.err.constData();
    }
}

} // namespace
