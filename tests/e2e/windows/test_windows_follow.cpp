// vantorel.exe --follow FOLDER under Wine on a real display, beside a game
// that writes its saves into FOLDER, as ../test_following.cpp drives the
// Linux program: an empty folder, a save written slowly in two halves,
// never charted half-written, a newer save, the same file written again,
// the scale kept with --max, and the title naming the save shown. Each
// picture equals what vantorel-cli.exe render --one-by-one draws for the
// saves charted so far, as the leg's other tests compare.
//
// Everything the window does here comes from its follow timer, ticking on
// the Win32 backend: the folder is empty when following starts.
//
// The game also renames and deletes a save over and over while the window
// reads it, through Windows' own calls in the same wineserver (wintool
// churn), where a save locked against them makes them fail: the window
// must let every one of them through and bring up no message.
//
// When the window has looked at a save is read from Wine's trace of its
// file calls (WINEDEBUG +file): a CreateFileW of the save for reading, then
// the next look at the folder, which begins the next poll.
#include "wine.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <system_error>

using e2e::save;
using e2e::Vantorel;
using e2e::windows::dosPath;
using e2e::windows::WineTest;

namespace {

const QString MainTitle = QStringLiteral("Vantorel v.01");

// Between the titles of the program's windows, where a message box would
// add one.
const QString Separator = QStringLiteral(" | ");

// The title while the save at path is charted, its time in local time, as
// the game's player reads a clock (Wine takes the zone of this machine).
QString followTitle(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1 - %2, saved %3")
        .arg(MainTitle, info.fileName(), info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes into path from the start, as the game saves; the file is
// made anew or cut short first.
bool writeSave(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A Windows name as Wine's trace prints it: in quotes after L, each
// backslash doubled.
QByteArray traced(const QString &unixPath)
{
    QString name = dosPath(unixPath);
    name.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return "L\"" + name.toUtf8() + '"';
}

// Polls `done` until it holds or the deadline passes.
bool waitFor(int timeoutMs, const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

class FollowingUnderWine : public WineTest {
protected:
    void SetUp() override
    {
        WineTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_plain.isValid());
        ASSERT_TRUE(QDir().mkpath(followed()));
        // The game writes plain saves; the real compressed ones are
        // unpacked as the game would have written them.
        m_cotm162 = e2e::decompressed(save("COTM162_C3C122_01.SAV"), m_plain.path());
        m_cotm163 = e2e::decompressed(save("COTM163_C3C122_01.SAV"), m_plain.path());
        ASSERT_FALSE(m_cotm162.isEmpty());
        ASSERT_FALSE(m_cotm163.isEmpty());
    }

    // vantorel.exe with these arguments, its file calls traced.
    std::unique_ptr<Vantorel> startTraced(const QStringList &arguments)
    {
        desktop().setVariable(QStringLiteral("WINEDEBUG"), QStringLiteral("-all,trace+file"));
        auto app = start(arguments);
        // What runs next, vantorel-cli.exe render, goes untraced.
        desktop().setVariable(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        return app;
    }

    // How many times the window has opened the save at path for reading.
    static int reads(Vantorel &app, const QString &path)
    {
        return int(app.standardError().count(QByteArray("trace:file:CreateFileW ") + traced(path) + " GENERIC_READ"));
    }

    // Waits until the window has tried to read the save at path and has
    // then begun its next poll: whatever it did with what it read is done.
    bool waitUntilRead(Vantorel &app, const QString &path)
    {
        const QByteArray read = QByteArray("trace:file:CreateFileW ") + traced(path) + " GENERIC_READ";
        const QByteArray look = QByteArray("trace:file:GetFileAttributesExW ") + traced(followed()) + ' ';
        return waitFor(60000, [&] {
            const QByteArray trace = app.standardError();
            const qsizetype at = trace.indexOf(read);
            return at >= 0 && trace.indexOf(look, at) >= 0;
        });
    }

    // The folder followed, empty at first; kept apart from the plain
    // copies so that those are never taken for the game's saves.
    QString followed() const { return m_folder.filePath(QStringLiteral("Saves")); }
    QString inFollowed(const char *name) const { return followed() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir m_folder;
    QTemporaryDir m_plain;
    QString m_cotm162;  // plain, 238 turns, the scale that fits it 2000
    QString m_cotm163;  // plain, 244 turns, 2000
};

TEST_F(FollowingUnderWine, ChartsEachSaveTheGameWritesOnceItReadsWhole)
{
    const QString unc = save("unc-test.sav");                  // plain, 258 turns, 1000
    const QString spaceRace = save("space-race-victory.SAV");  // plain, 433 turns, 1000
    const auto app = startTraced({QStringLiteral("--follow"), dosPath(followed())});
    ASSERT_TRUE(app->started()) << app->failure().toStdString();

    // An empty folder: the window as it opens without saves.
    expectRenders(*app, {}, QStringLiteral("WindowsFollowEmptyFolder"));
    EXPECT_EQ(app->title().toStdString(), MainTitle.toStdString());

    // A slow disk: half the save, then the rest once the window has seen
    // the half and tried to read it. Half a save is never charted and
    // brings up no message.
    const QString slow = inFollowed("Conquests Autosave 1000 AD.SAV");
    const QByteArray bytes = contentsOf(m_cotm162);
    const QByteArray firstHalf = bytes.left(bytes.size() / 2);
    const QByteArray secondHalf = bytes.mid(firstHalf.size());
    ASSERT_TRUE(writeSave(slow, firstHalf));
    ASSERT_TRUE(waitUntilRead(*app, slow)) << "the window never read the half-written save";
    expectRenders(*app, {}, QStringLiteral("WindowsFollowHalfASave"));
    EXPECT_EQ(app->title().toStdString(), MainTitle.toStdString());
    EXPECT_EQ(app->windows().join(Separator).toStdString(), MainTitle.toStdString());
    QFile rest(slow);
    ASSERT_TRUE(rest.open(QIODevice::Append) && rest.write(secondHalf) == secondHalf.size());
    rest.close();
    expectRenders(*app, {QStringLiteral("--one-by-one"), m_cotm162}, QStringLiteral("WindowsFollowTheWholeSave"));
    EXPECT_TRUE(app->waitForTitle(followTitle(slow))) << app->failure().toStdString();
    EXPECT_EQ(app->windows().join(Separator).toStdString(), followTitle(slow).toStdString());

    // A newer save, of a game that fits the scale: shown alone.
    const QString quick = inFollowed("Quicksave.SAV");
    ASSERT_TRUE(writeSave(quick, contentsOf(unc)));
    // From now on the folder looks as one last changed long ago, as it does
    // when a player saves over the same name turn after turn: the rewrite
    // below is seen through the save's own time alone.
    std::error_code ec;
    std::filesystem::last_write_time(followed().toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1), ec);
    ASSERT_FALSE(ec) << ec.message();
    const QStringList oneByOne{QStringLiteral("--max"), QStringLiteral("2000"), QStringLiteral("--one-by-one"),
                               m_cotm162};
    expectRenders(*app, oneByOne + QStringList{unc}, QStringLiteral("WindowsFollowANewerSave"));
    EXPECT_TRUE(app->waitForTitle(followTitle(quick))) << app->failure().toStdString();

    // The same file saved again at a later turn.
    ASSERT_TRUE(writeSave(quick, contentsOf(spaceRace)));
    expectRenders(*app, oneByOne + QStringList{unc, spaceRace}, QStringLiteral("WindowsFollowTheSameSaveRewritten"));
    EXPECT_TRUE(app->waitForTitle(followTitle(quick))) << app->failure().toStdString();

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// --max 1000 holds when a later save outgrows it: without it the scale
// would rise to 2000, the one that fits that save.
TEST_F(FollowingUnderWine, TheScaleTheUserGaveStays)
{
    const QString unc = save("unc-test.sav");
    const auto app = start({QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("--follow"),
                            dosPath(followed())});
    ASSERT_TRUE(app->started()) << app->failure().toStdString();
    const QStringList oneByOne{QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("--one-by-one")};

    const QString first = inFollowed("Conquests Autosave 1000 AD.SAV");
    ASSERT_TRUE(writeSave(first, contentsOf(unc)));
    expectRenders(*app, oneByOne + QStringList{unc}, QStringLiteral("WindowsFollowAtMaxFirst"));
    EXPECT_TRUE(app->waitForTitle(followTitle(first))) << app->failure().toStdString();
    const QString later = inFollowed("Conquests Autosave 1010 AD.SAV");
    ASSERT_TRUE(writeSave(later, contentsOf(m_cotm163)));
    expectRenders(*app, oneByOne + QStringList{unc, m_cotm163}, QStringLiteral("WindowsFollowAtMaxOutgrown"));
    EXPECT_TRUE(app->waitForTitle(followTitle(later))) << app->failure().toStdString();

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

// The game renames its save and back, deletes it and brings it back, over
// and over, while the window reads it now under one name, now under the
// other. Every rename and delete goes through, no message comes up, and
// the window goes on following: the next save is charted.
TEST_F(FollowingUnderWine, TheGameRenamesAndDeletesASaveWhileItIsRead)
{
    // A read holds the save open while it reads it, and the game renames
    // or deletes it every millisecond or two: a few reads make a lock show.
    constexpr int ReadsAmidTheChurn = 4;
    const QString wintool = QStringLiteral(VANTOREL_WINTOOL);
    ASSERT_TRUE(QFileInfo(wintool).isFile())
        << wintool.toStdString() << " is missing: it is built with x86_64-w64-mingw32-g++ (Debian package mingw-w64)";
    const auto app = startTraced({QStringLiteral("--max"), QStringLiteral("2000"), QStringLiteral("--follow"),
                                  dosPath(followed())});
    ASSERT_TRUE(app->started()) << app->failure().toStdString();

    const QString churned = inFollowed("Churned.SAV");
    const QString renamed = inFollowed("Churned renamed.SAV");
    const QString stop = m_plain.filePath(QStringLiteral("stop"));
    QProcess game;
    game.setProcessEnvironment(desktop().environment());
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.start(QStringLiteral(VANTOREL_WINE),
               {wintool, QStringLiteral("churn"), dosPath(followed()), QStringLiteral("Churned.SAV"),
                QStringLiteral("Churned renamed.SAV"), dosPath(m_cotm163),
                dosPath(m_plain.filePath(QStringLiteral("Churned link.SAV"))), dosPath(stop)});
    ASSERT_TRUE(game.waitForStarted(10000));
    // Until the window has read the save a few times amid the renames and
    // deletes, or the game has given up.
    const auto readsSoFar = [&] { return reads(*app, churned) + reads(*app, renamed); };
    waitFor(120000, [&] { return readsSoFar() >= ReadsAmidTheChurn || game.waitForFinished(0); });
    const int readsAmidTheChurn = readsSoFar();
    QFile stopFile(stop);
    EXPECT_TRUE(stopFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(game.waitForFinished(60000)) << "the game did not stop";
    const QByteArray told = game.readAll();
    EXPECT_GE(readsAmidTheChurn, ReadsAmidTheChurn) << "the game said: " << told.toStdString();
    EXPECT_EQ(game.exitCode(), 0) << told.toStdString();
    EXPECT_TRUE(told.contains(" times, deleted ")) << told.toStdString();
    EXPECT_EQ(app->windows().size(), 1) << app->windows().join(Separator).toStdString();
    ASSERT_TRUE(app->running());

    // The game's next save, newer than the churned one, is charted.
    const QString next = inFollowed("After the churn.SAV");
    ASSERT_TRUE(writeSave(next, contentsOf(save("unc-test.sav"))));
    EXPECT_TRUE(app->waitForTitle(followTitle(next), 30000)) << app->failure().toStdString();
    // How many saves the churn charted, each in a colour of its own, is
    // not known: the curve is compared by the pixels it lights alone.
    const QImage linux = e2e::render(app->clientSize(), {QStringLiteral("--max"), QStringLiteral("2000"), next});
    bool same = false;
    waitFor(10000, [&] {
        app->parkPointer();
        same = e2e::windows::lightTheSamePixels(app->screenshot(), linux, QStringLiteral("WindowsFollowAfterTheChurn"));
        return same;
    });
    EXPECT_TRUE(same) << "the chart after the churn is not the next save's";

    ASSERT_TRUE(app->menuExit()) << app->failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(*app));
}

}  // namespace
