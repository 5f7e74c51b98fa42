// The downloads that scripts/package-windows.sh makes, used as a player
// uses them, under Wine: the zip unpacked and its vantorel.exe started and
// left by File > Exit; the installer run silently (/S), with what it puts
// on the machine checked, its programs run, and its uninstaller run
// silently, which takes all of that away again. Neither claims the .SAV
// type.
#include "wine.h"

#include <gtest/gtest.h>

#include <QDir>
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

// /S installs without a question: the programs in Program Files, two
// entries straight in the Start menu's programs (the second one following
// the game), the uninstaller listed among the machine's apps. The
// uninstaller, silent too, takes every one of them away.
TEST_F(Download, TheInstallerInstallsAndUninstallsSilently)
{
    const QString folder = e2e::windows::driveC() + QStringLiteral("/Program Files/Vantorel");
    const QString startMenu =
        e2e::windows::driveC() + QStringLiteral("/ProgramData/Microsoft/Windows/Start Menu/Programs");
    const QString uninstallKey =
        QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantorel");
    const QStringList entries = {QStringLiteral("Vantorel.lnk"),
                                 QStringLiteral("Vantorel - Follow the game in progress.lnk")};
    ASSERT_FALSE(QFileInfo::exists(folder)) << "installed before the test";

    ASSERT_EQ(wine({download(QStringLiteral("-setup.exe")), QStringLiteral("/S")}, 120000).exitCode, 0);
    for (const char *file : {"vantorel.exe", "vantorel-cli.exe", "README-Windows.txt", "LICENSE.txt", "Uninstall.exe"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(file)).isFile()) << file;
    for (const QString &entry : entries)
        EXPECT_TRUE(QFileInfo(startMenu + QLatin1Char('/') + entry).isFile()) << entry.toStdString();
    // A shortcut keeps its arguments as UTF-16 text.
    QFile follow(startMenu + QLatin1Char('/') + entries[1]);
    ASSERT_TRUE(follow.open(QIODevice::ReadOnly));
    const QByteArray link = follow.readAll();
    const QString argument = QStringLiteral("--follow");
    EXPECT_TRUE(link.contains(QByteArray(reinterpret_cast<const char *>(argument.utf16()), argument.size() * 2)))
        << "the second entry does not run vantorel.exe --follow";
    EXPECT_TRUE(keyExists(uninstallKey));
    const e2e::windows::WineRun displayName =
        wine({QStringLiteral("reg"), QStringLiteral("query"), uninstallKey, QStringLiteral("/v"),
              QStringLiteral("DisplayName")});
    EXPECT_TRUE(displayName.out.contains("Vantorel")) << displayName.out.toStdString();
    expectNoClaimOnSaves();

    // The installed programs run: the companion, and the window from the
    // place the Start-menu entry names.
    const e2e::windows::WineRun cli = wine({QStringLiteral("C:\\Program Files\\Vantorel\\vantorel-cli.exe"),
                                            QStringLiteral("--version")});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.out.trimmed(), "vantorel-cli " + Version.toLatin1());
    {
        const auto app = start({}, {}, QStringLiteral("C:\\Program Files\\Vantorel\\vantorel.exe"));
        ASSERT_TRUE(app->started()) << app->failure().toStdString();
        ASSERT_TRUE(app->closeBox()) << app->failure().toStdString();
        EXPECT_TRUE(e2e::endsWithZero(*app));
    }

    // The uninstaller copies itself away and runs from there, so it is done
    // when the folder is gone, not when the command returns.
    ASSERT_EQ(wine({QStringLiteral("C:\\Program Files\\Vantorel\\Uninstall.exe"), QStringLiteral("/S")}).exitCode, 0);
    for (int tries = 0; tries < 300 && QFileInfo::exists(folder); ++tries)
        QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the program folder is still there";
    for (const QString &entry : entries)
        EXPECT_FALSE(QFileInfo::exists(startMenu + QLatin1Char('/') + entry)) << entry.toStdString();
    EXPECT_FALSE(keyExists(uninstallKey));
    expectNoClaimOnSaves();
}

} // namespace
