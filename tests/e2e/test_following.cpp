// vantorel --follow FOLDER on a real display, beside a game that writes its
// saves into FOLDER: one slowly, in two halves, then a newer one, then that
// one again at a later turn. The window charts each once it reads whole,
// alone, and its title names it. Following shows a save as Open shows a
// plain save, so each picture is compared with what vantorel-cli render
// draws when the same saves are opened one by one with Open: the scale, the
// fresh grid and the colour of each curve all have to agree.
#include "desktop.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <system_error>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

using e2e::save;

const QString MainTitle = QStringLiteral("Vantorel v.01");

// Between the titles of the program's windows, where a message box would
// add one.
const QString Separator = QStringLiteral(" | ");

// Longer than the window's look at the folder (once a second) twice over:
// the half-written save is seen, holds still and is read in the meantime.
constexpr int SlowDiskPauseMs = 2500;

// The title while the save at path is charted, its time in local time as
// the game's player reads a clock.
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

class Following : public ::testing::Test {
protected:
    void SetUp() override
    {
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

    // The folder followed, empty at first; kept apart from the plain
    // copies so that those are never taken for the game's saves.
    QString followed() const { return m_folder.filePath(QStringLiteral("Saves")); }
    QString inFollowed(const char *name) const { return followed() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir m_folder;
    QTemporaryDir m_plain;
    QString m_cotm162;  // plain, 238 turns, the scale that fits it 2000
    QString m_cotm163;  // plain, 244 turns, 2000
};

TEST_F(Following, ChartsEachSaveTheGameWritesOnceItReadsWhole)
{
    const QString unc = save("unc-test.sav");                  // plain, 258 turns, 1000
    const QString spaceRace = save("space-race-victory.SAV");  // plain, 433 turns, 1000
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, {QStringLiteral("--follow"), followed()});
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    const QSize size = app.clientSize();

    // An empty folder: the window as it opens without saves.
    const QImage empty = e2e::render(size, {});
    EXPECT_TRUE(e2e::showsPicture(app, empty, e2e::cursorMask(), QStringLiteral("FollowEmptyFolder")));
    EXPECT_EQ(app.title().toStdString(), MainTitle.toStdString());

    // A slow disk: half the save, a pause, the rest. Half a save is never
    // charted and brings up no message.
    const QString slow = inFollowed("Conquests Autosave 1000 AD.SAV");
    const QByteArray bytes = contentsOf(m_cotm162);
    const QByteArray firstHalf = bytes.left(bytes.size() / 2);
    const QByteArray secondHalf = bytes.mid(firstHalf.size());
    ASSERT_TRUE(writeSave(slow, firstHalf));
    QThread::msleep(SlowDiskPauseMs);
    EXPECT_TRUE(e2e::showsPicture(app, empty, e2e::cursorMask(), QStringLiteral("FollowHalfASave")));
    EXPECT_EQ(app.title().toStdString(), MainTitle.toStdString());
    EXPECT_EQ(app.windows().join(Separator).toStdString(), MainTitle.toStdString());
    QFile rest(slow);
    ASSERT_TRUE(rest.open(QIODevice::Append) && rest.write(secondHalf) == secondHalf.size());
    rest.close();
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(size, {m_cotm162}), e2e::cursorMask(),
                                  QStringLiteral("FollowTheWholeSave")));
    EXPECT_TRUE(app.waitForTitle(followTitle(slow))) << app.failure().toStdString();
    EXPECT_EQ(app.windows().join(Separator).toStdString(), followTitle(slow).toStdString());

    // A newer save, of a game that fits the scale: shown alone.
    const QString quick = inFollowed("Quicksave.SAV");
    ASSERT_TRUE(writeSave(quick, contentsOf(unc)));
    // From now on the folder looks as one last changed long ago, as it does
    // when a player saves over the same name turn after turn: the rewrite
    // below is seen through the save's own time alone, not through a
    // folder that changed just now and is listed again.
    std::error_code ec;
    std::filesystem::last_write_time(followed().toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1), ec);
    ASSERT_FALSE(ec) << ec.message();
    const QStringList oneByOne{QStringLiteral("--max"), QStringLiteral("2000"), QStringLiteral("--one-by-one"),
                               m_cotm162};
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(size, oneByOne + QStringList{unc}), e2e::cursorMask(),
                                  QStringLiteral("FollowANewerSave")));
    EXPECT_TRUE(app.waitForTitle(followTitle(quick))) << app.failure().toStdString();

    // The same file saved again at a later turn.
    ASSERT_TRUE(writeSave(quick, contentsOf(spaceRace)));
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(size, oneByOne + QStringList{unc, spaceRace}),
                                  e2e::cursorMask(), QStringLiteral("FollowTheSameSaveRewritten")));
    EXPECT_TRUE(app.waitForTitle(followTitle(quick))) << app.failure().toStdString();

    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
    EXPECT_FALSE(app.standardError().contains("vantorel:")) << app.standardError().toStdString();
}

// --max 1000 holds when a later save outgrows it: without it the scale
// would rise to 2000, the one that fits that save.
TEST_F(Following, TheScaleTheUserGaveStays)
{
    const QString unc = save("unc-test.sav");
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, {QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("--follow"), followed()});
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    const QSize size = app.clientSize();
    const QStringList oneByOne{QStringLiteral("--max"), QStringLiteral("1000"), QStringLiteral("--one-by-one")};

    ASSERT_TRUE(writeSave(inFollowed("Conquests Autosave 1000 AD.SAV"), contentsOf(unc)));
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(size, oneByOne + QStringList{unc}), e2e::cursorMask(),
                                  QStringLiteral("FollowAtMaxFirst")));
    const QString later = inFollowed("Conquests Autosave 1010 AD.SAV");
    ASSERT_TRUE(writeSave(later, contentsOf(m_cotm163)));
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(size, oneByOne + QStringList{unc, m_cotm163}),
                                  e2e::cursorMask(), QStringLiteral("FollowAtMaxOutgrown")));
    EXPECT_TRUE(app.waitForTitle(followTitle(later))) << app.failure().toStdString();

    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
}

}  // namespace
