// The downloads that scripts/package-windows.sh makes, used as a player
// uses them, under Wine: the zip unpacked and its vantorel.exe started and
// left by File > Exit; the installer run silently (/S), for the current
// user and for all users, with what it puts on the machine checked, its
// programs run, and its uninstaller run silently, which takes all of that
// away again. Neither claims the .SAV type.
#include "wine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using e2e::Vantorel;
using e2e::windows::dosPath;
using e2e::windows::WineTest;

namespace {

const QString Version = QStringLiteral(VANTOREL_VERSION);
const QString Name = QStringLiteral("vantorel-") + Version + QStringLiteral("-win64");

QString download(const QString &suffix)
{
    return e2e::windows::win64File(Name + suffix);
}

class Download : public WineTest {
protected:
    void SetUp() override
    {
        WineTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const QString &file : {download(QStringLiteral(".zip")), download(QStringLiteral("-setup.exe"))})
            ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString()
                                                  << " is missing: scripts/package-windows.sh makes it";
    }

    // Whether `key` is in the prefix's registry (reg query).
    bool keyExists(const QString &key) { return wine({QStringLiteral("reg"), QStringLiteral("query"), key}).exitCode == 0; }

    // The file types a program may claim: none of them is .SAV.
    void expectNoClaimOnSaves()
    {
        for (const char *key : {"HKCR\\.SAV", "HKLM\\Software\\Classes\\.sav", "HKCU\\Software\\Classes\\.sav"})
            EXPECT_FALSE(keyExists(QString::fromLatin1(key))) << key;
    }
};

// Started from the folder "Extract All" makes, the program shows its window
// and ends with 0 by File > Exit; the command-line companion runs beside it.
TEST_F(Download, TheZipsProgramsRunWhereTheyAreUnpacked)
{
    QTemporaryDir folder(desktop().home() + QStringLiteral("/zip-XXXXXX"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cmake"),
                                {QStringLiteral("-E"), QStringLiteral("chdir"), folder.path(), QStringLiteral("cmake"),
                                 QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("xf"),
                                 download(QStringLiteral(".zip"))}),
              0);
    const QString unpacked = folder.filePath(Name);
    for (const char *file : {"vantorel.exe", "vantorel-cli.exe", "README-Windows.txt", "LICENSE.txt"})
        EXPECT_TRUE(QFileInfo(unpacked + QLatin1Char('/') + QLatin1String(file)).isFile()) << file;
    QFile readme(unpacked + QStringLiteral("/README-Windows.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    EXPECT_TRUE(text.startsWith("Vantorel " + Version.toLatin1() + " for Windows\r\n")) << text.left(80).toStdString();

    const e2e::windows::WineRun cli =
        wine({unpacked + QStringLiteral("/vantorel-cli.exe"), QStringLiteral("--version")});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.out.trimmed(), "vantorel-cli " + Version.toLatin1());

    const auto app = start({}, {}, unpacked + QStringLiteral("/vantorel.exe"));
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
    expectNoClaimOnSaves();
}

// The installer's modes: /S alone installs for the current user, with no
// administrator rights; /AllUsers for everyone.
struct InstallMode {
    const char *name;
    QStringList switches;  // after /S
    bool allUsers;
};

void PrintTo(const InstallMode &mode, std::ostream *out)
{
    *out << mode.name;
}

const InstallMode InstallModes[] = {
    {"Default", {}, false},
    {"CurrentUser", {QStringLiteral("/CurrentUser")}, false},
    {"AllUsers", {QStringLiteral("/AllUsers")}, true},
};

const QString UninstallKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantorel");
const QStringList StartMenuEntries = {QStringLiteral("Vantorel.lnk"),
                                      QStringLiteral("Vantorel - Follow the game in progress.lnk")};

class Installer : public Download, public ::testing::WithParamInterface<InstallMode> {
protected:
    // A folder of the prefix's environment (%LOCALAPPDATA%), as Windows
    // names it.
    QString windowsFolder(const char *variable)
    {
        const e2e::windows::WineRun run =
            wine({QStringLiteral("cmd"), QStringLiteral("/c"),
                  QStringLiteral("echo %") + QLatin1String(variable) + QLatin1Char('%')});
        EXPECT_EQ(run.exitCode, 0) << variable;
        return QString::fromLocal8Bit(run.out).trimmed();
    }

    // The same folder as a folder here: C:\ is the prefix's drive_c.
    static QString hostFolder(const QString &windowsPath)
    {
        EXPECT_TRUE(windowsPath.startsWith(QStringLiteral("C:\\"), Qt::CaseInsensitive)) << windowsPath.toStdString();
        QString path = windowsPath.mid(3);
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return e2e::windows::driveC() + QLatin1Char('/') + path;
    }

    // Every file and folder of the C: drive but Wine's own (windows\) and
    // the temporary folders, where the uninstaller runs from a copy of
    // itself that Windows takes away at the next start.
    static std::string driveContents()
    {
        QStringList contents;
        const QString root = e2e::windows::driveC() + QLatin1Char('/');
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(root.size());
            if (path.startsWith(QStringLiteral("windows/"), Qt::CaseInsensitive)
                || path.contains(QStringLiteral("/Temp/"), Qt::CaseInsensitive))
                continue;
            contents << path;
        }
        contents.sort();
        return contents.join(QLatin1Char('\n')).toStdString();
    }

    // Whether the uninstall entry is in this hive.
    bool listedIn(const char *hive) { return keyExists(QLatin1String(hive) + QLatin1Char('\\') + UninstallKey); }
};

// /S installs without a question: the programs in the mode's folder, two
// entries straight in the Start menu's programs (the second one following
// the game), the uninstaller listed among the apps of the user or of the
// machine, with the mode it must uninstall in. The uninstaller, silent too,
// takes every one of them away and leaves the drive as it found it.
TEST_P(Installer, InstallsAndUninstallsSilently)
{
    const InstallMode &mode = GetParam();
    const QString windowsFolder =
        mode.allUsers ? QStringLiteral("C:\\Program Files\\Vantorel")
                      : this->windowsFolder("LOCALAPPDATA") + QStringLiteral("\\Programs\\Vantorel");
    const QString folder = hostFolder(windowsFolder);
    const QString startMenu = hostFolder(this->windowsFolder(mode.allUsers ? "ProgramData" : "APPDATA")
                                         + QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs"));
    const char *hive = mode.allUsers ? "HKLM" : "HKCU";
    const char *otherHive = mode.allUsers ? "HKCU" : "HKLM";
    ASSERT_FALSE(QFileInfo::exists(folder)) << "installed before the test";
    ASSERT_FALSE(listedIn(hive));
    const std::string before = driveContents();

    ASSERT_EQ(wine(QStringList{download(QStringLiteral("-setup.exe")), QStringLiteral("/S")} + mode.switches, 120000)
                  .exitCode,
              0);
    for (const char *file : {"vantorel.exe", "vantorel-cli.exe", "README-Windows.txt", "LICENSE.txt", "Uninstall.exe"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(file)).isFile()) << file;
    for (const QString &entry : StartMenuEntries)
        EXPECT_TRUE(QFileInfo(startMenu + QLatin1Char('/') + entry).isFile()) << entry.toStdString();
    // A shortcut keeps its arguments as UTF-16 text.
    QFile follow(startMenu + QLatin1Char('/') + StartMenuEntries[1]);
    ASSERT_TRUE(follow.open(QIODevice::ReadOnly));
    const QByteArray link = follow.readAll();
    const QString argument = QStringLiteral("--follow");
    EXPECT_TRUE(link.contains(QByteArray(reinterpret_cast<const char *>(argument.utf16()), argument.size() * 2)))
        << "the second entry does not run vantorel.exe --follow";
    EXPECT_TRUE(listedIn(hive));
    EXPECT_FALSE(listedIn(otherHive)) << "listed in the other mode's hive too";
    const QString key = QLatin1String(hive) + QLatin1Char('\\') + UninstallKey;
    const auto value = [&](const char *name) {
        return wine({QStringLiteral("reg"), QStringLiteral("query"), key, QStringLiteral("/v"), QLatin1String(name)})
            .out;
    };
    EXPECT_TRUE(value("DisplayName").contains("Vantorel"));
    EXPECT_TRUE(value("InstallLocation").contains(windowsFolder.toLocal8Bit()))
        << value("InstallLocation").toStdString();
    const QByteArray quiet = value("QuietUninstallString");
    EXPECT_TRUE(quiet.contains(mode.allUsers ? "/AllUsers /S" : "/CurrentUser /S")) << quiet.toStdString();
    expectNoClaimOnSaves();

    // The installed programs run: the companion, and the window from the
    // place the Start-menu entry names.
    const e2e::windows::WineRun cli =
        wine({windowsFolder + QStringLiteral("\\vantorel-cli.exe"), QStringLiteral("--version")});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.out.trimmed(), "vantorel-cli " + Version.toLatin1());
    {
        const auto app = start({}, {}, windowsFolder + QStringLiteral("\\vantorel.exe"));
        ASSERT_TRUE(app->started()) << app->failure().toStdString();
        ASSERT_TRUE(app->closeBox()) << app->failure().toStdString();
        EXPECT_TRUE(e2e::endsWithZero(*app));
    }

    // The uninstaller copies itself away and runs from there, so it is done
    // when the folder is gone, not when the command returns. It runs as the
    // entry under Apps runs it.
    ASSERT_EQ(wine(QStringList{windowsFolder + QStringLiteral("\\Uninstall.exe"),
                               QLatin1String(mode.allUsers ? "/AllUsers" : "/CurrentUser"), QStringLiteral("/S")})
                  .exitCode,
              0);
    for (int tries = 0; tries < 300 && QFileInfo::exists(folder); ++tries)
        QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the program folder is still there";
    for (const QString &entry : StartMenuEntries)
        EXPECT_FALSE(QFileInfo::exists(startMenu + QLatin1Char('/') + entry)) << entry.toStdString();
    EXPECT_FALSE(listedIn(hive));
    EXPECT_EQ(driveContents(), before);
    expectNoClaimOnSaves();
}

INSTANTIATE_TEST_SUITE_P(Modes, Installer, ::testing::ValuesIn(InstallModes),
                         [](const ::testing::TestParamInfo<InstallMode> &info) {
                             return std::string(info.param.name);
                         });

// The installer asks Windows for no administrator rights when it starts:
// only choosing all users does, by starting it again.
TEST_F(Download, TheInstallerStartsWithoutElevation)
{
    QFile setup(download(QStringLiteral("-setup.exe")));
    ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
    const QByteArray bytes = setup.readAll();
    EXPECT_TRUE(bytes.contains("requestedExecutionLevel level=\"asInvoker\""));
    EXPECT_FALSE(bytes.contains("requireAdministrator"));
    EXPECT_FALSE(bytes.contains("highestAvailable"));
}

// Two modes at once is a mistake: nothing is installed.
TEST_F(Download, TheInstallerTakesOneMode)
{
    const auto programFiles = [] {
        const QDir folder(e2e::windows::driveC() + QStringLiteral("/Program Files"));
        return folder.entryList().join(QLatin1Char(' ')).toStdString();
    };
    const std::string before = programFiles();
    EXPECT_EQ(wine({download(QStringLiteral("-setup.exe")), QStringLiteral("/S"), QStringLiteral("/AllUsers"),
                    QStringLiteral("/CurrentUser")})
                  .exitCode,
              2);
    EXPECT_EQ(programFiles(), before);
    for (const char *hive : {"HKLM", "HKCU"})
        EXPECT_FALSE(keyExists(QLatin1String(hive) + QLatin1Char('\\') + UninstallKey)) << hive;
}

} // namespace
