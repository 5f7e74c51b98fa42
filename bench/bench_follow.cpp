// What following the game costs with a folder of 500 saves, the poll the
// window makes about once a second:
// - IdlePoll: nothing has changed since the last poll, as for nearly every
//   poll of a game. The counters show that it lists no folder and reads no
//   save.
// - PollAfterAChange: a file was made, removed or renamed in the folder, so
//   the poll lists the folder again and finds the newest save; the save
//   itself is unchanged and not read (reading a new one costs what
//   bench_loadsave's OpenSaveToTable measures).
// The saves are one real plain save, the newest, and 499 small files: the
// listing looks at names and times alone, so their contents cost nothing.
#include "core/follow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int SaveCount = 500;

const fs::path RealSave = fs::path(VANTOREL_TEST_DATA) / "saves" / "unc-test.sav";
const fs::file_time_type Base =
    std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) - 1h;

// A folder of SaveCount saves, the real one newest, removed afterwards.
class SavesFolder {
public:
    SavesFolder()
    {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("vantorel-bench-follow-" + std::to_string(random()));
        fs::create_directory(m_path);
        const std::string filler(1024, 'C');
        for (int i = 1; i < SaveCount; ++i) {
            const fs::path save = m_path / ("Conquests Autosave " + std::to_string(4000 - 10 * i) + " BC.SAV");
            std::ofstream(save, std::ios::binary) << filler;
            fs::last_write_time(save, Base + std::chrono::seconds(i));
        }
        fs::copy_file(RealSave, m_path / "AUTOSAVE.SAV");
        fs::last_write_time(m_path / "AUTOSAVE.SAV", Base + std::chrono::seconds(SaveCount));
        fs::last_write_time(m_path, Base);
    }
    ~SavesFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

// A follower that has charted the folder's newest save.
bool startFollowing(follow::Follower &follower)
{
    follower.poll();
    return follower.poll().has_value();
}

void reportWork(benchmark::State &state, const follow::Follower &follower, const follow::Follower::Work &before)
{
    const auto perPoll = benchmark::Counter::kAvgIterations;
    state.counters["listings_per_poll"] = benchmark::Counter(follower.work().listings - before.listings, perPoll);
    state.counters["reads_per_poll"] = benchmark::Counter(follower.work().reads - before.reads, perPoll);
}

void IdlePoll(benchmark::State &state)
{
    const SavesFolder folder;
    follow::Follower follower({folder.path()});
    if (!startFollowing(follower))
        state.SkipWithError("the newest save was not charted");
    const follow::Follower::Work before = follower.work();
    for (auto _ : state)
        benchmark::DoNotOptimize(follower.poll());
    reportWork(state, follower, before);
}
BENCHMARK(IdlePoll)->Unit(benchmark::kMicrosecond);

void PollAfterAChange(benchmark::State &state)
{
    const SavesFolder folder;
    follow::Follower follower({folder.path()});
    if (!startFollowing(follower))
        state.SkipWithError("the newest save was not charted");
    const follow::Follower::Work before = follower.work();
    int change = 0;
    for (auto _ : state) {
        // A new time for the folder, still an old one, as a file made in it
        // long ago would have left.
        state.PauseTiming();
        fs::last_write_time(folder.path(), Base + std::chrono::milliseconds(++change));
        state.ResumeTiming();
        benchmark::DoNotOptimize(follower.poll());
    }
    reportWork(state, follower, before);
}
BENCHMARK(PollAfterAChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
