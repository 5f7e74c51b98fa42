// vantorel.exe under Wine on a real X display, used as a player uses it:
// a maximum typed or pasted into the box, saves opened through the real
// file dialog by a typed Z:\ name (File > Open and the picture button),
// dropped from a file manager, Clear, the window maximized and restored,
// and every way out. After the actions the chart square on the screen
// equals what vantorel-cli.exe render draws under Wine for the same
// actions, pixel for pixel, and lights the same pixels as the Linux
// vantorel-cli render: only the curves' colours may differ, since each
// system's own rand picks them. Every way out ends with status 0.
//
// The registry road: the game's key, written with reg.exe into the
// prefix's 32-bit view, makes the dialog open in Install_Path\Saves, and a
// value of another type is reported in a message box before the window
// shows.
#include "wine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>

using e2e::save;
using e2e::Vantorel;
using e2e::windows::dosPath;
using e2e::windows::WineTest;

namespace {

const QString MainTitle = QStringLiteral("^Vantorel v.01$");

// The same actions as vantorel-cli render takes them: the text typed into
// the box, Clear, then the saves: one by one through the dialog, or
// together, as a drop opens them.
struct RenderedActions {
    QString max;
    bool clear = false;
    QStringList saves;      // file names in tests/data/saves
    bool together = false;  // dropped, not opened through the dialog

    QStringList arguments(const std::function<QString(const QString &)> &name) const
    {
        QStringList arguments;
        if (!max.isEmpty())
            arguments << QStringLiteral("--max") << max;
        if (clear)
            arguments << QStringLiteral("--clear");
        if (!together)
            arguments << QStringLiteral("--one-by-one");
        for (const QString &file : saves)
            arguments << name(file);
        return arguments;
    }
};

QString windowsName(const QString &file)
{
    return dosPath(e2e::savePath(file));
}

// The ways out, each as a player takes it.
struct Way {
    const char *name;
    std::function<bool(Vantorel &)> leave;
};

const Way MenuExit{"MenuExit", [](Vantorel &app) { return app.menuExit(); }};
const Way CloseBox{"CloseBox", [](Vantorel &app) { return app.closeBox(); }};
// The window manager closes the window that has the focus.
const Way AltF4{"AltF4", [](Vantorel &app) { return app.activate() && app.key(QStringLiteral("alt+F4")); }};

class WindowsTest : public WineTest {
protected:
    // The screen's chart square equals the Windows render of the same
    // actions, which lights the same pixels as the Linux render. The rest
    // of the client area, strips, labels and controls, equals the render
    // too, but for the box's text cursor and frame (Wine prints no frame of
    // a control) and, when it has the focus, the Clear button.
    void expectPicture(Vantorel &app, const RenderedActions &actions, const QString &name, bool clearHasFocus = false)
    {
        const QSize size = app.clientSize();
        const QImage windows = renderOnWindows(size, actions.arguments(windowsName));
        EXPECT_TRUE(e2e::showsPicture(app, windows, e2e::windows::outsideTheChartSquare(size), name));
        std::vector<e2e::Mask> masks = e2e::cursorMask();
        for (const auto &more : {e2e::boxFrameMask(), clearHasFocus ? e2e::clearMask() : std::vector<e2e::Mask>{}})
            masks.insert(masks.end(), more.begin(), more.end());
        EXPECT_TRUE(e2e::showsPicture(app, windows, masks, name + QStringLiteral("-client")));
        const QImage onLinux = e2e::render(size, actions.arguments(e2e::savePath));
        EXPECT_TRUE(e2e::windows::lightTheSamePixels(windows, onLinux, name + QStringLiteral("-linux")));
    }
};

// ---------------------------------------------------------------------------
// The prefix every other test uses, made afresh: ctest runs this first.

TEST(WinePrefix, MadeAfresh)
{
    const QString missing = e2e::windows::missingWin64Programs();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    e2e::Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    e2e::windows::useWine(desktop);
    e2e::windows::endWineserver(desktop.environment());
    // Links, such as the Z: drive's to the root folder, go as links: Qt
    // never follows one into the folder it names.
    QDir(e2e::windows::prefix()).removeRecursively();
    ASSERT_FALSE(QFileInfo::exists(e2e::windows::prefix())) << "the last run's prefix is still there";
    ASSERT_TRUE(QDir().mkpath(e2e::windows::prefix()));

    QProcess wine;
    wine.setProcessEnvironment(desktop.environment());
    wine.start(QStringLiteral(VANTOREL_WINE), {QStringLiteral("wineboot"), QStringLiteral("--init")});
    ASSERT_TRUE(wine.waitForFinished(90000)) << "wineboot --init did not end";
    // The prefix is whole once its server has written the registry.
    e2e::windows::endWineserver(desktop.environment());
    EXPECT_TRUE(QFile::exists(e2e::windows::prefix() + QStringLiteral("/system.reg")));
    // Wine links the user's Desktop, Documents and the like to the folders
    // of HOME, here a temporary one that is gone with this test: a link to
    // nowhere hangs the file dialog. The prefix gets folders of its own, so
    // that nothing of the user's is ever shown or touched.
    QDirIterator users(e2e::windows::driveC() + QStringLiteral("/users"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (users.hasNext()) {
        QDirIterator entries(users.next(), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QFileInfo entry(entries.next());
            if (entry.isSymLink()) {
                ASSERT_TRUE(QFile::remove(entry.filePath())) << entry.filePath().toStdString();
                ASSERT_TRUE(QDir().mkdir(entry.filePath())) << entry.filePath().toStdString();
            }
        }
    }

    // The command line companion runs in it.
    wine.start(QStringLiteral(VANTOREL_WINE),
               {e2e::windows::win64Program("src/cli/vantorel-cli.exe"), QStringLiteral("--version")});
    ASSERT_TRUE(wine.waitForFinished(60000));
    EXPECT_EQ(wine.exitCode(), 0);
    EXPECT_EQ(wine.readAllStandardOutput().trimmed(), QByteArray("vantorel-cli " VANTOREL_VERSION));
    e2e::windows::endWineserver(desktop.environment());
}

// ---------------------------------------------------------------------------
// Pictures

struct PictureCase {
    const char *name;
    std::function<bool(Vantorel &)> actions;
    RenderedActions rendered;
    const Way &way;              // how the player leaves afterwards
    bool clearHasFocus = false;  // the last control clicked is Clear
};

// render types its maximum in one change, as a paste does; typing runs the
// box's handler once a character, each time in a new colour. So a maximum
// of more than one character is pasted.
const PictureCase Pictures[] = {
    {"TypedMaximum", [](Vantorel &app) { return app.clickBox() && app.type(QStringLiteral("7")); },
     {QStringLiteral("7"), false, {}}, MenuExit},
    {"PastedMaximum", [](Vantorel &app) { return app.clickBox() && app.paste(QStringLiteral("3000")); },
     {QStringLiteral("3000"), false, {}}, CloseBox},
    {"CompressedSaveThroughFileOpen",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("3000")) && app.menuOpen()
             && app.dialogChoose(windowsName(QStringLiteral("COTM162_C3C122_01.SAV")));
     },
     {QStringLiteral("3000"), false, {QStringLiteral("COTM162_C3C122_01.SAV")}}, AltF4},
    // The plain save repaints the window: the reference curve is gone.
    {"PlainSaveThroughThePictureButton",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("3000")) && app.menuOpen()
             && app.dialogChoose(windowsName(QStringLiteral("COTM162_C3C122_01.SAV"))) && app.clickOpenButton()
             && app.dialogChoose(windowsName(QStringLiteral("unc-test.sav")));
     },
     {QStringLiteral("3000"), false, {QStringLiteral("COTM162_C3C122_01.SAV"), QStringLiteral("unc-test.sav")}},
     MenuExit},
    {"SaveAfterClearTakesTheWhitePen",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("2000")) && app.clickClear() && app.clickOpenButton()
             && app.dialogChoose(windowsName(QStringLiteral("COTM163_C3C122_01.SAV")));
     },
     {QStringLiteral("2000"), true, {QStringLiteral("COTM163_C3C122_01.SAV")}}, CloseBox, true},
    // Dropped files open together, and the box stays as it is.
    {"TwoSavesDropped",
     [](Vantorel &app) {
         return app.clickBox() && app.paste(QStringLiteral("3000"))
             && app.drop({e2e::savePath(QStringLiteral("COTM162_C3C122_01.SAV")),
                          e2e::savePath(QStringLiteral("COTM163_C3C122_01.SAV"))},
                         270, 270);
     },
     {QStringLiteral("3000"), false, {QStringLiteral("COTM162_C3C122_01.SAV"), QStringLiteral("COTM163_C3C122_01.SAV")}, true},
     AltF4},
};

class Picture : public WindowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(Picture, MatchesTheRenderAndEndsWithZero)
{
    const PictureCase &c = Pictures[GetParam()];
    const auto app = start();
    ASSERT_TRUE(app->started()) << app->failure().toStdString();

    ASSERT_TRUE(c.actions(*app)) << app->failure().toStdString();
    expectPicture(*app, c.rendered, QString::fromLatin1(c.name), c.clearHasFocus);

    ASSERT_TRUE(c.way.leave(*app)) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

INSTANTIATE_TEST_SUITE_P(UnderWine, Picture, ::testing::Range(0, int(std::size(Pictures))),
                         [](const auto &info) {
                             return std::string(Pictures[info.param].name) + "_" + Pictures[info.param].way.name;
                         });

// The main window maximized through its system menu, in a frame Wine draws
// itself (WineTest::drawOwnFrames).
class OwnFrame : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(drawOwnFrames());
    }
};

// Maximized, the strips keep their widths and the chart grows; restored,
// the window is back at its designed size and shows what a repaint of the
// same state shows there: the save's curve alone, in the colour Open
// picked, as after opening its image as a plain save.
TEST_F(OwnFrame, MaximizedAndRestoredThroughTheSystemMenu)
{
    const auto app = start();
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    ASSERT_EQ(app->clientSize(), QSize(540, 540));
    ASSERT_TRUE(systemMenu(*app, QStringLiteral("x"), true)) << "the window did not grow";
    ASSERT_TRUE(app->clickBox() && app->paste(QStringLiteral("3000")) && app->clickOpenButton()
                && app->dialogChoose(windowsName(QStringLiteral("COTM162_C3C122_01.SAV"))))
        << app->failure().toStdString();
    expectPicture(*app, {QStringLiteral("3000"), false, {QStringLiteral("COTM162_C3C122_01.SAV")}},
                  QStringLiteral("Maximized"));

    ASSERT_TRUE(systemMenu(*app, QStringLiteral("r"), false)) << "the window did not come back to 540x540";
    const QString plain = desktop().home() + QStringLiteral("/COTM162-plain.SAV");
    ASSERT_EQ(wine({e2e::windows::win64Program("src/cli/vantorel-cli.exe"), QStringLiteral("decompress"),
                    windowsName(QStringLiteral("COTM162_C3C122_01.SAV")), dosPath(plain)})
                  .exitCode,
              0);
    const QImage windows = renderOnWindows({540, 540}, {QStringLiteral("--max"), QStringLiteral("3000"), dosPath(plain)});
    EXPECT_TRUE(e2e::showsPicture(*app, windows, e2e::windows::outsideTheChartSquare({540, 540}),
                                  QStringLiteral("Restored")));
    EXPECT_TRUE(e2e::windows::lightTheSamePixels(
        windows, e2e::render({540, 540}, {QStringLiteral("--max"), QStringLiteral("3000"), plain}),
        QStringLiteral("Restored-linux")));

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// ---------------------------------------------------------------------------
// Every way out, straight after start-up (after actions, the pictures'
// cases above take each of them)

const Way *const Ways[] = {&MenuExit, &CloseBox, &AltF4};

class WayOut : public WindowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(WayOut, StraightAfterStartUpEndsWithZero)
{
    const auto app = start();
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    ASSERT_TRUE(Ways[GetParam()]->leave(*app)) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WayOut, ::testing::Range(0, int(std::size(Ways))),
                         [](const auto &info) { return std::string(Ways[info.param]->name); });

// ---------------------------------------------------------------------------
// The game's registry key

class Registry : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        if (HasFatalFailure())
            return;
        deleteKeys();
    }
    void TearDown() override
    {
        deleteKeys();
        for (const QString &folder : m_folders)
            QDir(folder).removeRecursively();
        WindowsTest::TearDown();
    }

    // reg add KEY /v NAME /t TYPE /d DATA in one of the registry's views.
    bool addValue(const QString &view, const QString &type, const QString &data)
    {
        // As in OwnFrame: reg.exe now and then ends with 1 while a fresh
        // wineserver's services start; writing the value again is harmless.
        for (int tries = 0; tries < 3; ++tries) {
            if (tries)
                QThread::msleep(1000);
            const e2e::windows::WineRun run =
                wine({QStringLiteral("reg"), QStringLiteral("add"), GameKey, QStringLiteral("/v"),
                      QStringLiteral("Install_Path"), QStringLiteral("/t"), type, QStringLiteral("/d"), data,
                      QStringLiteral("/reg:") + view, QStringLiteral("/f")});
            if (run.exitCode == 0)
                return true;
        }
        return false;
    }

    // A game folder on the prefix's C: drive with one save in its Saves
    // folder; it goes with the test.
    void makeGameFolder(const QString &windowsFolder, const QString &saveName, const QString &save)
    {
        QString folder = e2e::windows::driveC() + QLatin1Char('/') + windowsFolder.mid(3);
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        m_folders << folder;
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Saves")));
        ASSERT_TRUE(QFile::copy(e2e::savePath(save), folder + QStringLiteral("/Saves/") + saveName));
    }

    const QString GameKey = QStringLiteral("HKLM\\SOFTWARE\\Infogrames\\Civ3PTW");

private:
    void deleteKeys()
    {
        // Infogrames and all below it, in both views; absent is fine.
        for (const char *view : {"32", "64"})
            wine({QStringLiteral("reg"), QStringLiteral("delete"), QStringLiteral("HKLM\\SOFTWARE\\Infogrames"),
                  QStringLiteral("/reg:") + QString::fromLatin1(view), QStringLiteral("/f")});
    }

    QStringList m_folders;
};

// The game is 32-bit and its key lives in the 32-bit view. A key of the
// same name in the 64-bit view leads to another folder with a save of the
// same name: the picture tells which of them the dialog opened in.
TEST_F(Registry, InstallPathOpensTheDialogInItsSavesFolder)
{
    const QString game = QStringLiteral("C:\\Civ3 Registry Test");
    const QString decoy = QStringLiteral("C:\\Civ3 Other View");
    ASSERT_NO_FATAL_FAILURE(makeGameFolder(game, QStringLiteral("REGISTRY-TEST.SAV"),
                                           QStringLiteral("COTM163_C3C122_01.SAV")));
    ASSERT_NO_FATAL_FAILURE(makeGameFolder(decoy, QStringLiteral("REGISTRY-TEST.SAV"),
                                           QStringLiteral("COTM162_C3C122_01.SAV")));
    ASSERT_TRUE(addValue(QStringLiteral("32"), QStringLiteral("REG_SZ"), game));
    ASSERT_TRUE(addValue(QStringLiteral("64"), QStringLiteral("REG_SZ"), decoy));

    const auto app = start();
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    // The bare name opens from the folder the dialog shows.
    ASSERT_TRUE(app->clickBox() && app->paste(QStringLiteral("2000")) && app->menuOpen()
                && app->dialogChoose(QStringLiteral("REGISTRY-TEST.SAV")))
        << app->failure().toStdString();
    expectPicture(*app, {QStringLiteral("2000"), false, {QStringLiteral("COTM163_C3C122_01.SAV")}},
                  QStringLiteral("RegistryInstallPath"));

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// A value that is not a string stops the reading with the message box;
// the window shows once it is answered, and the program goes on.
TEST_F(Registry, AValueOfAnotherTypeIsReportedBeforeTheWindowShows)
{
    ASSERT_TRUE(addValue(QStringLiteral("32"), QStringLiteral("REG_DWORD"), QStringLiteral("3")));

    // Wine's trace of its message boxes names their text.
    desktop().setVariable(QStringLiteral("WINEDEBUG"), QStringLiteral("-all,+msgbox"));
    // The message box bears the program's name.
    const auto app = start({}, QStringLiteral("^vantorel$"));
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    EXPECT_TRUE(app->standardError().contains("\"Invalid data type for 'Install_Path'\""))
        << app->standardError().toStdString();
    EXPECT_FALSE(desktop()
                     .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--name"), MainTitle})
                     .has_value())
        << "the window shows before the message is answered";

    ASSERT_TRUE(app->key(QStringLiteral("Return")) && app->attach(MainTitle)) << app->failure().toStdString();
    ASSERT_TRUE(app->clickBox() && app->paste(QStringLiteral("3000")) && app->menuOpen()
                && app->dialogChoose(windowsName(QStringLiteral("COTM162_C3C122_01.SAV"))))
        << app->failure().toStdString();
    expectPicture(*app, {QStringLiteral("3000"), false, {QStringLiteral("COTM162_C3C122_01.SAV")}},
                  QStringLiteral("RegistryInvalidType"));

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

} // namespace
