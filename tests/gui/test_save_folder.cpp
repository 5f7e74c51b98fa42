// The window's start-up lookup of the game's save folder, through a Wine
// prefix's registry in a temporary home, and the other save folders it
// offers in the file dialog.
#include "formchart/formchart.h"
#include "vcl/qt/qtpeers.h"
#include "support/support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

// Gives gtest a printer for QString, so a failed EXPECT_EQ on two names shows both as quoted text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One case of the start-up lookup: name becomes the case's suffix, and the rest is what the
// registry holds and what the window must show.
struct Road {
    const char *name;
    const char *values;  // value lines of the game's key; nullptr: no key at all
    // The InitialDir the open dialog must hold once the window exists, compared after conversion
    // through toQFileName.
    const char *initialDir;
    const char *message;  // the one box shown, or nullptr for none
};

// A home of the test's own, without WINEPREFIX, for as long as the case
// runs; the window it made goes with it.
class PrivateHome : public ::testing::Test {
protected:
    // Deleting the form lets the next case's CreateForm build a fresh window, and clearing the
    // hook keeps a later box from calling a lambda that captured this case's locals.
    void TearDown() override
    {
        delete FormMain;
        FormMain = nullptr;
        vcl::MessageBoxHook = nullptr;
    }

    QTemporaryDir m_home;
    // Declared after m_home, so the temporary folder exists before its path is put in HOME;
    // members are destroyed in reverse, so HOME is restored before the folder goes.
    support::ScopedEnv m_homeVariable{"HOME", QFile::encodeName(m_home.path()).toStdString()};
    support::ScopedEnv m_prefixVariable{"WINEPREFIX", std::nullopt};
};

// Runs the one test body once per Road given to INSTANTIATE_TEST_SUITE_P.
class SaveFolder : public PrivateHome, public ::testing::WithParamInterface<Road> {
protected:

    // Writes the prefix's system.reg. An unrelated key is always there, and the game's key is
    // added only when values is non-null, so "NoKey" differs from "Missing" by the whole key. Each
    // "\\\\" in the source becomes "\\" in the file, the registry text's escaped single backslash.
    void writeRegistry(const char *values)
    {
        QByteArray text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
                          "[Software\\\\Microsoft\\\\Windows] 1700000000\n\"Other\"=\"x\"\n\n";
        if (values)
            text += QByteArray("[Software\\\\Infogrames\\\\Civ3PTW] 1700000000\n#time=1d9\n") + values + "\n\n";
        QDir(m_home.path()).mkpath(".wine");
        QFile file(m_home.filePath(".wine/system.reg"));
        // A failed ASSERT here ends only this helper. The case goes on and reports the failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile is closed when it leaves scope, so the file is complete before the window
        // reads it.
        file.write(text);
    }
};

} // namespace

TEST_P(SaveFolder, SetsTheDialogsFolderOrSaysWhy)
{
    const Road &road = GetParam();
    // The registry is written before the form is created, because the lookup happens while the
    // window is being built.
    writeRegistry(road.values);
    std::vector<QString> boxes;
    // Stays true only while every box arrives when FormMain is unset or hidden. One box shown over
    // a visible window turns it false for good.
    bool shownBeforeWindow = true;
    vcl::MessageBoxHook = [&](vcl::TMessageKind, const vcl::String &, const vcl::String &text) {
        boxes.push_back(vcl::qt::toQString(text));
        shownBeforeWindow = shownBeforeWindow && !(FormMain && FormMain->Visible());
    };
    vcl::Application->Initialize();
    vcl::Application->CreateForm(FormMain);
    ASSERT_NE(FormMain, nullptr);

    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDir), QString::fromUtf8(road.initialDir));
    if (road.message) {
        // Exactly one box is expected. A second, repeated or different box fails the size check
        // before the text is compared.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], QString::fromUtf8(road.message));
        EXPECT_TRUE(shownBeforeWindow);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

// The lambda names each case after Road::name. Traced cases: "C:\\Games\\Civ3\\" plus "\Saves"
// gives the doubled backslash in "C:\Games\Civ3\\Saves". An empty or absent Install_Path both give
// "\Saves". A dword value and an unterminated string each leave InitialDir empty and show their
// own single message.
INSTANTIATE_TEST_SUITE_P(
    Window, SaveFolder,
    ::testing::Values(
        Road{"NoKey", nullptr, "", nullptr},
        Road{"Path", R"("Install_Path"="C:\\Games\\Civ3")", R"(C:\Games\Civ3\Saves)", nullptr},
        Road{"TrailingBackslash", R"("Install_Path"="C:\\Games\\Civ3\\")", R"(C:\Games\Civ3\\Saves)", nullptr},
        Road{"Expandable", R"("Install_Path"=str(2):"%ProgramFiles%\\Civ3")", R"(%ProgramFiles%\Civ3\Saves)", nullptr},
        Road{"Empty", R"("Install_Path"="")", R"(\Saves)", nullptr},
        Road{"Missing", R"("Version"="1.22")", R"(\Saves)", nullptr},
        Road{"Number", R"("Install_Path"=dword:00000001)", "", "Invalid data type for 'Install_Path'"},
        Road{"Unreadable", R"("Install_Path"="C:\\Civ3)", "", "Failed to get data for 'Install_Path'"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The other save folders ---------------------------------------------------

namespace {

using Shortcuts = std::vector<std::pair<QString, QString>>; // caption, folder

// A home with a Wine prefix whose C: is linked, optionally the game's key in
// it, and the Steam edition in Steam's own library.
class SaveFolderShortcuts : public PrivateHome {
protected:
    // Builds Wine's layout, drive_c with dosdevices/c: linked to it, so a "C:\..." path from the
    // registry resolves under the temporary home. A failed ASSERT here skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(home()).mkpath(".wine/drive_c"));
        ASSERT_TRUE(QDir(home()).mkpath(".wine/dosdevices"));
        ASSERT_TRUE(QFile::link(home() + "/.wine/drive_c", home() + "/.wine/dosdevices/c:"));
    }

    QString home() const { return m_home.path(); }
    QString steamGame() const { return home() + "/.local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete"; }
    // canonicalFilePath resolves the c: link and returns an empty string for a path that does not
    // exist. For example, .wine/dosdevices/c:/Civ3 compares equal to .wine/drive_c/Civ3.
    QString folder(const QString &path) const { return QFileInfo(path).canonicalFilePath(); }

    void makeFolders(const QStringList &paths)
    {
        for (const QString &path : paths)
            ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    }

    // The keys text is appended as given. An empty argument leaves the header alone, with no keys
    // at all.
    void writeRegistry(const QByteArray &keys)
    {
        QFile file(home() + "/.wine/system.reg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n" + keys);
    }

    void createWindow()
    {
        // The hook captures this, so it must not outlive the fixture; TearDown clears it.
        vcl::MessageBoxHook = [this](vcl::TMessageKind, const vcl::String &, const vcl::String &text) { m_boxes.push_back(vcl::qt::toQString(text)); };
        vcl::Application->Initialize();
        vcl::Application->CreateForm(FormMain);
        ASSERT_NE(FormMain, nullptr);
    }

    // Keeps the dialog's order, so the comparisons below check the order of the shortcuts as well
    // as their contents.
    Shortcuts shortcuts() const
    {
        Shortcuts list;
        for (const auto &shortcut : FormMain->OpenDialog->Shortcuts)
            list.emplace_back(vcl::qt::toQString(shortcut.Caption), vcl::qt::toQFileName(shortcut.Folder));
        return list;
    }

    std::vector<QString> m_boxes;
};

// Install_Path sits under Wow6432Node, matching the win64 header. It names C:\Civ3\civ3PTW, which
// maps to home/.wine/drive_c/Civ3/civ3PTW.
const QByteArray PtwKey = "[Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW] 1700000000\n"
                          "\"Install_Path\"=\"C:\\\\Civ3\\\\civ3PTW\"\n\n";

} // namespace

TEST_F(SaveFolderShortcuts, WithoutTheKeyOpensSilentlyInTheFirstFolderFound)
{
    writeRegistry("");
    // mkpath of Saves/Auto also creates Conquests/Saves, which is the first of the three folders
    // expected.
    makeFolders({steamGame() + "/Conquests/Saves/Auto", steamGame() + "/Saves"});
    createWindow();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDir), folder(steamGame() + "/Conquests/Saves"));
    // With no key, only the Windows-style InitialDir is set; the host path stays empty.
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDirHost), QString());
    EXPECT_EQ(shortcuts(), (Shortcuts{{"Conquests saves", folder(steamGame() + "/Conquests/Saves")},
                                      {"Conquests autosaves", folder(steamGame() + "/Conquests/Saves/Auto")},
                                      {"Civilization III saves", folder(steamGame() + "/Saves")}}));
}

TEST_F(SaveFolderShortcuts, WithTheKeyItsFolderStandsAndTheOthersAreShortcuts)
{
    writeRegistry(PtwKey);
    makeFolders({home() + "/.wine/drive_c/Civ3/civ3PTW/Saves", steamGame() + "/Conquests/Saves/Auto"});
    createWindow();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDir), R"(C:\Civ3\civ3PTW\Saves)");
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDirHost), folder(home() + "/.wine/drive_c/Civ3/civ3PTW/Saves"));
    EXPECT_EQ(shortcuts(), (Shortcuts{{"Conquests saves", folder(steamGame() + "/Conquests/Saves")},
                                      {"Conquests autosaves", folder(steamGame() + "/Conquests/Saves/Auto")},
                                      {"Play the World saves", folder(home() + "/.wine/drive_c/Civ3/civ3PTW/Saves")}}));
}

// Only the Conquests folder exists. The key's path is still kept as InitialDir, but it has no host
// folder and no shortcut.
TEST_F(SaveFolderShortcuts, WithTheKeyButNoSuchFolderTheDialogKeepsItsOwnPlace)
{
    writeRegistry(PtwKey);
    makeFolders({steamGame() + "/Conquests/Saves"});
    createWindow();
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDir), R"(C:\Civ3\civ3PTW\Saves)");
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDirHost), QString());
    EXPECT_EQ(shortcuts(), (Shortcuts{{"Conquests saves", folder(steamGame() + "/Conquests/Saves")}}));
}

TEST_F(SaveFolderShortcuts, AMessageOfTheLookupStillLeavesTheShortcuts)
{
    // A dword Install_Path makes the lookup show its message, yet the Steam shortcut is still
    // offered.
    writeRegistry("[Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=dword:00000001\n\n");
    makeFolders({steamGame() + "/Conquests/Saves"});
    createWindow();
    EXPECT_EQ(m_boxes, std::vector<QString>{"Invalid data type for 'Install_Path'"});
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDir), QString());
    EXPECT_EQ(shortcuts(), (Shortcuts{{"Conquests saves", folder(steamGame() + "/Conquests/Saves")}}));
}

TEST_F(SaveFolderShortcuts, NoneFoundLeavesTheDialogAsItWas)
{
    writeRegistry("");
    createWindow();
    EXPECT_EQ(vcl::qt::toQFileName(FormMain->OpenDialog->InitialDir), QString());
    EXPECT_TRUE(shortcuts().empty());
}

TEST_F(SaveFolderShortcuts, QtsDialogOpensInTheFolderAndNamesTheShortcuts)
{
    writeRegistry(PtwKey);
    makeFolders({home() + "/.wine/drive_c/Civ3/civ3PTW/Saves", steamGame() + "/Conquests/Saves/Auto"});
    createWindow();
    QString opened;
    Shortcuts panel;
    // With a zero delay, the timer fires inside Execute's modal loop, once the dialog is the
    // active modal widget. A failed ASSERT returns from the lambda only, and the dialog is then
    // left open.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->directory().absolutePath();
        auto *sidebar = dialog->findChild<QListView *>("sidebar");
        ASSERT_NE(sidebar, nullptr);
        QAbstractItemModel *model = sidebar->model();
        // The panel names a place after its folder again whenever the file
        // system model reports on the folder; this is how it does so.
        QApplication::processEvents();
        for (int row = 0; row < model->rowCount(); ++row)
            model->setData(model->index(row, 0), model->index(row, 0).data(Qt::UserRole + 1));
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QUrl url = index.data(Qt::UserRole + 1).toUrl();
            // Only places under the temporary home are kept, which leaves out the sidebar's
            // default entries.
            if (url.toLocalFile().startsWith(home() + "/"))
                panel.emplace_back(index.data(Qt::DisplayRole).toString(), url.toLocalFile());
        }
        // Rejecting makes Execute return false after the panel has been read.
        dialog->reject();
    });
    EXPECT_FALSE(FormMain->OpenDialog->Execute());
    EXPECT_EQ(opened, folder(home() + "/.wine/drive_c/Civ3/civ3PTW/Saves"));
    EXPECT_EQ(panel, shortcuts());
    // Three places, matching the two Steam folders and the key's folder created above.
    EXPECT_EQ(panel.size(), 3u);
}
