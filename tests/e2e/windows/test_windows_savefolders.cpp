// The game's save folders on Windows, under Wine: offered by the Open
// dialog, and found in a Steam library on a second drive.
//
// The dialog is the system's Common Item Dialog, with every save folder the
// finder finds asked for as a place at the bottom of its navigation pane.
// Wine 8's dialog takes places but shows none (its AddPlace is a stub that
// says so in Wine's trace, and Wine has no libraries, which name the places
// on Windows), so what is checked is what can be: the controls of the
// dialog that shows (wintool controls), that it starts in the first save
// folder, that each folder was asked for, in order and at the bottom (from
// Wine's trace), that the last name is offered again and that a typed name
// opens, and where the modern dialog cannot be had, the older one without
// its read-only box.
//
// The Steam edition: Steam's registry entry leads to its libraryfolders.vdf,
// which lists a library on D:, a drive of the prefix mapped to a folder of
// the test; `vantorel-cli.exe saves` lists the game's save folders there.
#include "wine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using e2e::save;
using e2e::Vantorel;
using e2e::windows::dosPath;
using e2e::windows::WineTest;

namespace {

const QString DialogTitle = QStringLiteral("Open");
// The Common Item Dialog's class, registered for the prefix by comdlg32.
const QString FileOpenDialogClass = QStringLiteral("HKCR\\CLSID\\{DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}");

// A save folder as a Windows path, with the folder on the prefix's C: drive.
struct GameFolder {
    QString windowsPath;
    QString hostPath() const
    {
        QString path = e2e::windows::driveC() + QLatin1Char('/') + windowsPath.mid(3);
        return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
};

// The Windows name of a file of this machine, for vantorel-cli.exe.
QString windowsName(const char *save)
{
    return dosPath(e2e::save(save));
}

class SaveFolders : public WineTest {
protected:
    void SetUp() override
    {
        WineTest::SetUp();
        if (HasFatalFailure())
            return;
        deleteKeys();
    }
    void TearDown() override
    {
        deleteKeys();
        for (const QString &folder : m_folders)
            QDir(folder).removeRecursively();
        QFile::remove(driveD());
        WineTest::TearDown();
    }

    // reg.exe with these arguments. As in test_windows_window.cpp, reg.exe,
    // the first program of a fresh wineserver, now and then ends with 1
    // while the prefix's services start; writing again is harmless.
    bool reg(const QStringList &arguments)
    {
        for (int tries = 0; tries < 3; ++tries) {
            if (tries)
                QThread::msleep(1000);
            if (wine(QStringList{QStringLiteral("reg")} + arguments).exitCode == 0)
                return true;
        }
        return false;
    }

    // A folder on the prefix's C: drive, gone with the test.
    bool makeFolder(const QString &windowsPath)
    {
        const QString folder = GameFolder{windowsPath}.hostPath();
        m_folders << folder;
        return QDir().mkpath(folder);
    }

    // The prefix's drive D:, a link in its dosdevices folder.
    QString driveD() const { return e2e::windows::prefix() + QStringLiteral("/dosdevices/d:"); }

    // The controls of the dialog, once it is up, as wintool lists them:
    // class, "visible" or "hidden", text.
    QStringList dialogControls()
    {
        const QString wintool = QStringLiteral(VANTOREL_WINTOOL);
        if (!QFileInfo(wintool).isFile()) {
            ADD_FAILURE() << wintool.toStdString()
                          << " is missing: it is built with x86_64-w64-mingw32-g++ (Debian package mingw-w64)";
            return {};
        }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            const e2e::windows::WineRun run = wine({wintool, QStringLiteral("controls"), DialogTitle});
            // Lines end in CR LF: standard output is in text mode.
            if (run.exitCode == 0)
                return QString::fromUtf8(run.out).remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        ADD_FAILURE() << "no dialog titled " << DialogTitle.toStdString() << " came up";
        return {};
    }

    QStringList m_folders;

private:
    void deleteKeys()
    {
        // The game's and Steam's keys, in both views, and the Common Item
        // Dialog's stand-in; absent is fine.
        for (const char *view : {"32", "64"}) {
            for (const char *key : {"HKLM\\SOFTWARE\\Infogrames", "HKLM\\SOFTWARE\\Valve"})
                wine({QStringLiteral("reg"), QStringLiteral("delete"), QString::fromLatin1(key),
                      QStringLiteral("/reg:") + QString::fromLatin1(view), QStringLiteral("/f")});
        }
        wine({QStringLiteral("reg"), QStringLiteral("delete"), QStringLiteral("HKCU\\Software\\Valve"),
              QStringLiteral("/f")});
        wine({QStringLiteral("reg"), QStringLiteral("delete"), FileOpenDialogClass + QStringLiteral("\\TreatAs"),
              QStringLiteral("/f")});
    }
};

bool anyLineContains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

// The places the window asked the dialog for, in order, each as "FOLDER at
// N" (N the FDAP, 0 for the bottom). Wine's dialog keeps none and traces
// each call; the place's folder is the last one the shell's desktop folder
// parsed before it, for the shell item the place was made of.
QStringList askedPlaces(const QByteArray &trace)
{
    static const QRegularExpression Parsed(
        QStringLiteral("trace:shell:ISF_Desktop_fnParseDisplayName .*=L\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression Added(
        QStringLiteral("fixme:commdlg:IFileDialog2_fnAddPlace stub - \\S+ \\(\\S+, (\\d+)\\)"));
    QString parsed;
    QStringList places;
    for (const QByteArray &line : trace.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (const auto match = Parsed.match(text); match.hasMatch())
            parsed = match.captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        else if (const auto added = Added.match(text); added.hasMatch())
            places << parsed + QStringLiteral(" at ") + added.captured(1);
    }
    return places;
}

// Each save folder of the game that the finder finds is asked for as a
// place. Play the World's key is missing, so the dialog starts in the first
// of them, Conquests' saves, and a bare name opens from there; opened again,
// the dialog offers that name, and Return takes it.
TEST_F(SaveFolders, TheDialogOffersEachSaveFolderAndOpensTypedNames)
{
    const QString root = QStringLiteral("C:\\Civ3 Places Test");
    const QStringList folders{root + QStringLiteral("\\Conquests\\Saves"), root + QStringLiteral("\\Conquests\\Saves\\Auto"),
                              root + QStringLiteral("\\civ3PTW\\Saves"), root + QStringLiteral("\\Saves")};
    ASSERT_TRUE(makeFolder(root));
    for (const QString &folder : folders)
        ASSERT_TRUE(QDir().mkpath(GameFolder{folder}.hostPath())) << folder.toStdString();
    ASSERT_TRUE(QFile::copy(save("COTM163_C3C122_01.SAV"),
                            GameFolder{folders[0]}.hostPath() + QStringLiteral("/PLACES.SAV")));
    ASSERT_TRUE(reg({QStringLiteral("add"), QStringLiteral("HKLM\\SOFTWARE\\Infogrames\\Conquests"),
                     QStringLiteral("/v"), QStringLiteral("install_path"), QStringLiteral("/t"), QStringLiteral("REG_SZ"),
                     QStringLiteral("/d"), root + QStringLiteral("\\Conquests"), QStringLiteral("/reg:32"),
                     QStringLiteral("/f")}));

    // Wine's trace of the dialog's calls and of the shell's parsing.
    desktop().setVariable(QStringLiteral("WINEDEBUG"), QStringLiteral("-all,trace+shell,+commdlg"));
    const auto app = start();
    desktop().setVariable(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    ASSERT_TRUE(app->started()) << app->failure().toStdString();

    ASSERT_TRUE(app->clickBox() && app->paste(QStringLiteral("2000")) && app->menuOpen())
        << app->failure().toStdString();
    const QStringList controls = dialogControls();
    EXPECT_TRUE(anyLineContains(controls, QStringLiteral("ExplorerBrowserControl\tvisible")))
        << "not the Common Item Dialog: " << controls.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(anyLineContains(controls, QStringLiteral("read-only"))) << controls.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(app->dialogChoose(QStringLiteral("PLACES.SAV"))) << app->failure().toStdString();
    const QString places = QStringLiteral("%1/PLACES.SAV").arg(GameFolder{folders[0]}.hostPath());
    expectRenders(*app, {QStringLiteral("--max"), QStringLiteral("2000"), QStringLiteral("--one-by-one"), places},
                  QStringLiteral("DialogStartsInTheFirstSaveFolder"));

    const QByteArray trace = app->standardError();
    EXPECT_TRUE(trace.contains("trace:commdlg:IFileDialog2_fnShow"));
    QStringList expected;
    for (const QString &folder : folders)
        expected << folder + QStringLiteral(" at 0");
    EXPECT_EQ(askedPlaces(trace).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // The last name, offered again: the compressed save is drawn over itself
    // in a new colour.
    ASSERT_TRUE(app->clickOpenButton() && app->dialogAccept()) << app->failure().toStdString();
    expectRenders(*app,
                  {QStringLiteral("--max"), QStringLiteral("2000"), QStringLiteral("--one-by-one"), places, places},
                  QStringLiteral("DialogOffersTheLastNameAgain"));

    // A typed name need not exist: the dialog takes it, with no message of
    // its own, and the window finds nothing there to chart.
    ASSERT_TRUE(app->clickOpenButton()
                && app->dialogChoose(dosPath(desktop().home() + QStringLiteral("/No such save.SAV"))))
        << app->failure().toStdString();
    EXPECT_EQ(app->windows().size(), 1) << app->windows().join(QStringLiteral(" | ")).toStdString();

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// Where the Common Item Dialog cannot be made (its class taken for one that
// is not there), the older dialog comes up, without its read-only box, and
// a typed path opens as before.
TEST_F(SaveFolders, WithoutTheModernDialogTheOlderOneHasNoReadOnlyBox)
{
    ASSERT_TRUE(reg({QStringLiteral("add"), FileOpenDialogClass + QStringLiteral("\\TreatAs"), QStringLiteral("/ve"),
                     QStringLiteral("/d"), QStringLiteral("{5A1C0C8E-6E43-4B8B-9F3D-0B7E2C4D1A00}"),
                     QStringLiteral("/f")}));
    const auto app = start();
    ASSERT_TRUE(app->started()) << app->failure().toStdString();

    ASSERT_TRUE(app->clickBox() && app->paste(QStringLiteral("3000")) && app->menuOpen())
        << app->failure().toStdString();
    const QStringList controls = dialogControls();
    EXPECT_TRUE(controls.contains(QStringLiteral("Static\tvisible\tLook &in:")))
        << "not the older dialog: " << controls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(controls.contains(QStringLiteral("Button\thidden\tOpen as &read-only")))
        << controls.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(app->dialogChoose(windowsName("COTM162_C3C122_01.SAV"))) << app->failure().toStdString();
    expectRenders(*app,
                  {QStringLiteral("--max"), QStringLiteral("3000"), QStringLiteral("--one-by-one"),
                   save("COTM162_C3C122_01.SAV")},
                  QStringLiteral("OlderDialogOpensATypedPath"));

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// ---------------------------------------------------------------------------
// The Steam edition in a library on D:

struct SteamEntry {
    const char *name;
    const char *key;
    const char *value;
    const char *data;  // Steam's folder, as Steam writes it there
    const char *view;  // the registry view reg.exe writes, or none
};

// The user's entry, as Steam's client writes it, and the machine's, as its
// 32-bit installer does, or a 64-bit one would.
const SteamEntry SteamEntries[] = {
    {"UsersSteamPath", "HKCU\\Software\\Valve\\Steam", "SteamPath", "c:/program files (x86)/steam", nullptr},
    {"MachinesInstallPathIn32BitView", "HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath",
     "C:\\Program Files (x86)\\Steam", "32"},
    {"MachinesInstallPathIn64BitView", "HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath",
     "C:\\Program Files (x86)\\Steam", "64"},
};

class SteamLibrary : public SaveFolders, public ::testing::WithParamInterface<int> {};

TEST_P(SteamLibrary, SavesListsTheGamesFoldersOnASecondDrive)
{
    const SteamEntry &entry = SteamEntries[GetParam()];
    const QString game = QStringLiteral("D:\\SteamLibrary\\steamapps\\common\\Sid Meier's Civilization III Complete");
    // D: is a folder of the test.
    QTemporaryDir drive;
    ASSERT_TRUE(drive.isValid());
    QFile::remove(driveD());
    ASSERT_TRUE(QFile::link(drive.path(), driveD()));
    const QString hostGame = drive.path() + QStringLiteral("/SteamLibrary/steamapps/common/Sid Meier's Civilization III Complete");
    for (const char *folder : {"/Conquests/Saves/Auto", "/civ3PTW/Saves", "/Saves"})
        ASSERT_TRUE(QDir().mkpath(hostGame + QLatin1String(folder)));
    ASSERT_TRUE(QFile::copy(save("unc-test.sav"), hostGame + QStringLiteral("/Conquests/Saves/Auto/AUTOSAVE.SAV")));
    // Steam in its usual folder on C:, its list naming itself and the
    // library on D:, in Windows' escaped separators.
    ASSERT_TRUE(makeFolder(QStringLiteral("C:\\Program Files (x86)\\Steam")));
    ASSERT_TRUE(QDir().mkpath(GameFolder{QStringLiteral("C:\\Program Files (x86)\\Steam\\steamapps")}.hostPath()));
    QFile vdf(GameFolder{QStringLiteral("C:\\Program Files (x86)\\Steam\\steamapps\\libraryfolders.vdf")}.hostPath());
    ASSERT_TRUE(vdf.open(QIODevice::WriteOnly));
    vdf.write("\"libraryfolders\"\n{\n"
              "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n\t}\n"
              "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n"
              "\t\t\"apps\"\n\t\t{\n\t\t\t\"3910\"\t\t\"1236178496\"\n\t\t}\n\t}\n}\n");
    vdf.close();

    const QStringList saves{e2e::windows::win64Program("src/cli/vantorel-cli.exe"), QStringLiteral("saves")};
    // Without Steam's entry the library is not known.
    const e2e::windows::WineRun before = wine(saves);
    EXPECT_FALSE(before.out.contains("D:\\")) << before.out.toStdString();

    QStringList add{QStringLiteral("add"), QString::fromLatin1(entry.key), QStringLiteral("/v"),
                    QString::fromLatin1(entry.value), QStringLiteral("/t"), QStringLiteral("REG_SZ"),
                    QStringLiteral("/d"), QString::fromLatin1(entry.data), QStringLiteral("/f")};
    if (entry.view)
        add << QStringLiteral("/reg:") + QString::fromLatin1(entry.view);
    ASSERT_TRUE(reg(add));
    const e2e::windows::WineRun after = wine(saves);
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    // Its lines end in CR LF, as wintool's do.
    const QString listed = QString::fromUtf8(after.out).remove(QLatin1Char('\r'));
    const QStringList lines = listed.split(QLatin1Char('\n'));
    const QStringList expected{
        QStringLiteral("conquests\t%1\\Conquests\\Saves").arg(game),
        QStringLiteral("conquests-auto\t%1\\Conquests\\Saves\\Auto").arg(game),
        QStringLiteral("ptw\t%1\\civ3PTW\\Saves").arg(game),
        QStringLiteral("civ3\t%1\\Saves").arg(game),
        QString(),
    };
    EXPECT_EQ(lines.mid(0, expected.size()).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    // Then the save in them, last.
    EXPECT_TRUE(listed.endsWith(QStringLiteral("\t%1\\Conquests\\Saves\\Auto\\AUTOSAVE.SAV\n").arg(game)))
        << listed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(UnderWine, SteamLibrary, ::testing::Range(0, int(std::size(SteamEntries))),
                         [](const auto &info) { return std::string(SteamEntries[info.param].name); });

}  // namespace
