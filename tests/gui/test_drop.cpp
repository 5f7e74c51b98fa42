// Files dropped on the window from a file manager: each local file is opened
// in turn as the Open command opens it, the box untouched; every other drag
// is refused before it is dropped. The drags are delivered to the window as
// the platform delivers them, so Qt picks the widget under the cursor.
#include "support/window_fixture.h"

#include "core/chart.h"

#include <QApplication>
#include <QWidget>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <cstdlib>
#include <vector>

namespace {

const QString Saves = QStringLiteral(VANTOREL_TEST_DATA "/saves/");
const QString Cotm162 = Saves + "COTM162_C3C122_01.SAV";
const QString Cotm163 = Saves + "COTM163_C3C122_01.SAV";

QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

struct DragSeen {
    bool entered = false;         // the window accepted the drag on entering
    Qt::DropAction action{};      // the action it asked for
    Qt::DropAction moveAction{};  // the action it asked for as the drag moved
    bool dropped = false;         // it accepted the drop
    Qt::DropAction dropAction{};  // the action it took the drop as
};

class Drop : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        form().Show();
        QApplication::setActiveWindow(vcl::qt::windowOf(form()));
        settle();
        ASSERT_NE(vcl::qt::windowOf(form())->windowHandle(), nullptr);
    }

    // A point of the chart, in the window's coordinates.
    QPoint overChart() { return vcl::qt::widgetOf(form())->mapTo(vcl::qt::windowOf(form()), QPoint(270, 270)); }
    QPoint overBox()
    {
        QWidget *box = vcl::qt::widgetOf(*form().MemoMaxScore);
        return box->mapTo(vcl::qt::windowOf(form()), box->rect().center());
    }

    // Drags `data` in at `at` and drops it there, as the platform would
    // even after a refusal; then lets the queued work run.
    // The keys held choose the action the file manager proposes: Shift a
    // move, Ctrl+Shift or Alt a link.
    DragSeen dragAndDrop(QMimeData *data, QPoint at = QPoint(),
                         Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                         Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        if (at.isNull())
            at = overChart();
        QWindow *window = vcl::qt::windowOf(form())->windowHandle();
        DragSeen seen;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(window, &enter);
        seen.entered = enter.isAccepted();
        seen.action = enter.dropAction();
        QDragMoveEvent move(at + QPoint(1, 1), actions, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(window, &move);
        seen.moveAction = move.dropAction();
        QDropEvent drop(at + QPoint(1, 1), actions, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(window, &drop);
        seen.dropped = drop.isAccepted();
        seen.dropAction = drop.dropAction();
        delete data;
        settle();
        return seen;
    }

    // Nothing was opened: no file named, no colour drawn, the picture kept.
    void expectNothingOpened(const DragSeen &seen, const char *name)
    {
        EXPECT_FALSE(seen.entered) << name;
        EXPECT_FALSE(seen.dropped) << name;
        EXPECT_EQ(form().OpenDialog->FileName, "") << name;
        EXPECT_EQ(history(), m_before) << name;
        EXPECT_EQ(std::rand(), m_nextDraw) << name << ": a colour was drawn";
        std::srand(3);
    }
    void noteState()
    {
        m_before = history();
        std::srand(3);
        m_nextDraw = std::rand();
        std::srand(3);
    }

    chart::ScoreTable m_before{};
    int m_nextDraw = 0;
};

TEST_F(Drop, TwoCompressedSavesOpenInTurnAndOverlayWithTheBoxUntouched)
{
    std::srand(1);
    form().SetMaxScoreText("3000");
    settle();
    const DragSeen seen = dragAndDrop(filesData({Cotm162, Cotm163}));
    EXPECT_TRUE(seen.entered);
    EXPECT_EQ(seen.action, Qt::CopyAction) << "never a move: the file manager would delete the save";
    EXPECT_TRUE(seen.dropped);
    EXPECT_EQ(form().MemoMaxScore->Text(), "3000");
    EXPECT_EQ(form().LabelMax->Caption(), "3000");
    EXPECT_EQ(maxScore(), 3000);
    EXPECT_EQ(vcl::qt::toQFileName(form().OpenDialog->FileName), Cotm163);

    // The same chart as typing 3000 and opening both saves: vantorel-cli
    // does exactly that through the Open command. (The window is shown
    // here, so only the chart square is compared: the box around it shows
    // its caret.)
    QTemporaryDir dir;
    QProcess cli;
    cli.start(QStringLiteral(VANTOREL_CLI), {"render", "--max", "3000", "-o", dir.filePath("cli.png"), Cotm162, Cotm163});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0);
    const QRect chartSquare(41, 41, 458, 458);
    const QImage expected = QImage(dir.filePath("cli.png")).convertToFormat(QImage::Format_RGB32).copy(chartSquare);
    EXPECT_EQ(vcl::qt::toQImage(form().ClientImage()).copy(chartSquare), expected);
}

// Whatever keys the user holds, the window takes the save as a copy: a file
// manager that sees a move accepted deletes the player's save.
TEST_F(Drop, ADropIsACopyWhateverKeysAreHeld)
{
    const struct {
        const char *keys;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"none", Qt::NoModifier},
        {"Shift", Qt::ShiftModifier},
        {"Ctrl", Qt::ControlModifier},
        {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier},
        {"Alt", Qt::AltModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        form().OpenDialog->FileName.clear();
        const DragSeen seen = dragAndDrop(filesData({Cotm162}), overChart(),
                                          Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, c.modifiers);
        EXPECT_TRUE(seen.entered);
        EXPECT_EQ(seen.action, Qt::CopyAction);
        EXPECT_EQ(seen.moveAction, Qt::CopyAction);
        EXPECT_TRUE(seen.dropped);
        EXPECT_EQ(seen.dropAction, Qt::CopyAction);
        EXPECT_EQ(vcl::qt::toQFileName(form().OpenDialog->FileName), Cotm162);
    }
}

TEST_F(Drop, FilesDroppedOverTheBoxGoToTheWindowAndLeaveTheBoxAlone)
{
    form().SetMaxScoreText("1000");
    settle();
    const DragSeen seen = dragAndDrop(filesData({Cotm162}), overBox());
    EXPECT_TRUE(seen.entered);
    EXPECT_TRUE(seen.dropped);
    EXPECT_EQ(form().MemoMaxScore->Text(), "1000");
    EXPECT_EQ(vcl::qt::toQFileName(form().OpenDialog->FileName), Cotm162);
}

TEST_F(Drop, AFolderIsRefused)
{
    QTemporaryDir folder;
    noteState();
    expectNothingOpened(dragAndDrop(filesData({folder.path()})), "a folder");
    expectNothingOpened(dragAndDrop(filesData({Cotm162, folder.path()})), "a save and a folder");
}

TEST_F(Drop, EverythingElseIsRefused)
{
    QTemporaryDir dir;
    noteState();
    auto text = [] {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("1000"));
        return data;
    };
    auto web = [] {
        auto *data = new QMimeData;
        data->setUrls({QUrl(QStringLiteral("https://example.org/game.SAV"))});
        return data;
    };
    expectNothingOpened(dragAndDrop(text()), "text over the chart");
    expectNothingOpened(dragAndDrop(text(), overBox()), "text over the box");
    EXPECT_EQ(form().MemoMaxScore->Text(), "");
    expectNothingOpened(dragAndDrop(web()), "a web address");
    expectNothingOpened(dragAndDrop(filesData({dir.filePath("gone.SAV")})), "a file that is gone");
    expectNothingOpened(dragAndDrop(filesData({Cotm162}), overChart(), Qt::MoveAction), "a move only");
    expectNothingOpened(dragAndDrop(new QMimeData), "nothing");
}

TEST_F(Drop, AnUnreadableFileIsNamedOnStderr)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.SAV");
    QFile(empty).open(QIODevice::WriteOnly);
    testing::internal::CaptureStderr();
    const DragSeen seen = dragAndDrop(filesData({empty, Cotm162}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vantorel: " + empty.toStdString() + ": not a saved game: the file is empty\n");
    EXPECT_TRUE(seen.dropped);
    EXPECT_EQ(vcl::qt::toQFileName(form().OpenDialog->FileName), Cotm162);
}

TEST_F(Drop, AFormWithoutAHandlerRefusesFiles)
{
    form().OnDropFiles = nullptr;
    noteState();
    expectNothingOpened(dragAndDrop(filesData({Cotm162})), "no handler");
}

} // namespace
