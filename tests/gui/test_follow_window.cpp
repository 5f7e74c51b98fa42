// Following the game in progress: the window charts the newest save of the
// followed folder alone, once it reads whole, at a scale that fits it and
// grows with the game, and names it in the caption. The timer's looks are
// taken one by one here, as the timer takes them about once a second.
#include "support/window_fixture.h"

#include "core/savefile.h"
#include "core/scorehistory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string Saves = VANTOREL_TEST_DATA "/saves/";

// The plain image of a real save, as the game writes its autosaves.
std::vector<uint8_t> plainImage(const std::string &save)
{
    return save::openSaveImage(Saves + save).bytes;
}

void write(const fs::path &path, const std::vector<uint8_t> &bytes, size_t count, fs::file_time_type when)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(count));
    file.close();
    fs::last_write_time(path, when);
}

chart::ScoreTable tableOf(const std::vector<uint8_t> &image)
{
    return *history::scoreTableOf(image.data(), image.size());
}

int32_t fitting(const std::vector<uint8_t> &image)
{
    const std::vector<chart::ScoreTable> tables{tableOf(image)};
    return chart::fittingMaxScore(tables);
}

// The caption that names a followed save: the window's title, the save's
// name, and when it was written, in local time, to the minute, as the file
// system gives it.
std::string captionFor(const fs::path &save)
{
    const QFileInfo file(QString::fromStdString(save.string()));
    return "Vantorel v.01 - " + file.fileName().toStdString() + ", saved "
        + file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

class Following : public WindowTest {
protected:
    void look(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            FormMainProbe::FollowTick(form());
            settle();
        }
    }
    fs::path folder() const { return fs::path(m_folder.path().toStdString()); }

    QTemporaryDir m_folder;
    const fs::file_time_type m_start = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

} // namespace

TEST_F(Following, ChartsTheNewestSaveOnceWholeAndFollowsTheGame)
{
    form().Follow({folder()}, std::nullopt);
    look(2);
    EXPECT_EQ(form().Caption(), "Vantorel v.01") << "an empty folder leaves the window as it starts";
    EXPECT_EQ(form().MemoMaxScore->Text(), "");

    // The game writes its autosave in two halves, as a slow disk would.
    const std::vector<uint8_t> unc = plainImage("unc-test.sav");
    const fs::path autosave = folder() / "AUTOSAVE.SAV";
    write(autosave, unc, unc.size() / 2, m_start);
    look(3);
    EXPECT_EQ(history(), chart::ScoreTable{}) << "never charted half-written";
    EXPECT_TRUE(m_boxes.empty()) << "nor any message";
    EXPECT_EQ(form().Caption(), "Vantorel v.01");

    write(autosave, unc, unc.size(), m_start + std::chrono::seconds(1));
    look(2);
    EXPECT_EQ(history(), tableOf(unc));
    const std::string fitted = form().MemoMaxScore->Text();
    EXPECT_EQ(maxScore(), fitting(unc));
    EXPECT_EQ(form().Caption(), captionFor(autosave));
    EXPECT_EQ(vcl::PathToString(autosave), form().OpenDialog->FileName) << "Open offers the shown save";

    // A newer save is shown alone; the scale grows to hold it.
    const std::vector<uint8_t> cotm = plainImage("COTM163_C3C122_01.SAV");
    write(folder() / "Rome, 1000 BC.SAV", cotm, cotm.size(), m_start + std::chrono::seconds(60));
    look(2);
    EXPECT_EQ(history(), tableOf(cotm));
    EXPECT_EQ(maxScore(), std::max(fitting(cotm), std::stoi(fitted)));
    // Each caption names the save shown alone: nothing of the one before.
    EXPECT_EQ(form().Caption(), captionFor(folder() / "Rome, 1000 BC.SAV"));
    form().Invalidate();
    settle();
    EXPECT_FALSE(rowsOfColour(100, curveColor()).empty()) << "the repaint shows the save's curve";

    // The same file written again with another game: the chart follows.
    const std::vector<uint8_t> space = plainImage("space-race-victory.SAV");
    write(folder() / "Rome, 1000 BC.SAV", space, space.size(), m_start + std::chrono::seconds(120));
    look(2);
    EXPECT_EQ(history(), tableOf(space));
    EXPECT_GE(maxScore(), std::stoi(fitted)) << "the scale is never lowered";
    EXPECT_EQ(form().Caption(), captionFor(folder() / "Rome, 1000 BC.SAV")) << "with the new time";
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Following, AGivenMaximumStays)
{
    form().SetMaxScoreText("5000");
    settle();
    form().Follow({folder()}, 5000);
    const std::vector<uint8_t> cotm = plainImage("COTM163_C3C122_01.SAV");
    write(folder() / "AUTOSAVE.SAV", cotm, cotm.size(), m_start);
    look(2);
    EXPECT_EQ(history(), tableOf(cotm));
    EXPECT_EQ(form().MemoMaxScore->Text(), "5000");
    EXPECT_EQ(maxScore(), 5000);
}

// The scale is set in the box only when it changes: a number the player
// types meanwhile stands while the game still fits the scale, and gives way
// once the game outgrows it.
TEST_F(Following, ANumberTypedMeanwhileStandsUntilTheGameOutgrowsTheScale)
{
    form().Follow({folder()}, std::nullopt);
    const std::vector<uint8_t> unc = plainImage("unc-test.sav");
    write(folder() / "AUTOSAVE.SAV", unc, unc.size(), m_start);
    look(2);
    ASSERT_EQ(maxScore(), fitting(unc));
    form().SetMaxScoreText("90000");
    settle();

    // The same game, saved again: the scale it fits has not changed.
    write(folder() / "AUTOSAVE.SAV", unc, unc.size(), m_start + std::chrono::seconds(60));
    look(2);
    EXPECT_EQ(history(), tableOf(unc));
    EXPECT_EQ(form().MemoMaxScore->Text(), "90000");
    EXPECT_EQ(maxScore(), 90000);

    // A game that outgrows the scale last set takes the box back.
    const std::vector<uint8_t> cotm = plainImage("COTM163_C3C122_01.SAV");
    ASSERT_GT(fitting(cotm), fitting(unc));
    write(folder() / "LATER.SAV", cotm, cotm.size(), m_start + std::chrono::seconds(120));
    look(2);
    EXPECT_EQ(history(), tableOf(cotm));
    EXPECT_EQ(form().MemoMaxScore->Text(), std::to_string(fitting(cotm)));
}

TEST_F(Following, TheTimerLooksOnItsOwn)
{
    const std::vector<uint8_t> unc = plainImage("unc-test.sav");
    write(folder() / "AUTOSAVE.SAV", unc, unc.size(), m_start);
    form().Follow({folder()}, std::nullopt);
    // The first look sees the save, the timer's next one charts it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (history() != tableOf(unc) && std::chrono::steady_clock::now() < deadline)
        settle();
    EXPECT_EQ(history(), tableOf(unc));
}
