// explode_time OUT SCRATCH RUNS STREAM...: ExplodeFile's time on each
// stream, as a plain program that builds wherever the core does: the win64
// build makes it too, to time the decoder under Wine, where there is no
// Google Benchmark (bench_explode is that benchmark on Linux). Each stream
// is decoded once into the file SCRATCH, for its image size, then RUNS times
// into OUT: the null device (/dev/null, or NUL on Windows) for the decoder's
// own figure. Prints the fastest and the median run and the median's
// throughput, in bytes of decoded image per second. For example:
//   wine64 build-win64/bench/explode_time.exe NUL scratch.bin 15 save-like-4096.imp
#include "core/explode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The image's size: one run into a file of its own, then its length.
long long imageSize(const char *stream, const char *scratch)
{
    long long size = -1;
    if (ExplodeFile(stream, scratch) == 1) {
        if (std::FILE *file = std::fopen(scratch, "rb")) {
            if (std::fseek(file, 0, SEEK_END) == 0)
                size = std::ftell(file);
            std::fclose(file);
        }
    }
    std::remove(scratch);
    return size;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || std::atoi(argv[3]) < 1) {
        std::fprintf(stderr, "usage: explode_time OUT SCRATCH RUNS STREAM...\n");
        return 2;
    }
    const char *out = argv[1];
    const char *scratch = argv[2];
    const int runs = std::atoi(argv[3]);
    int status = 0;
    for (int i = 4; i < argc; ++i) {
        const char *stream = argv[i];
        const long long size = imageSize(stream, scratch);
        if (size < 0) {
            std::fprintf(stderr, "explode_time: %s: %s\n", stream, explodeStatusText(explodeFileStatus(stream, out)));
            status = 1;
            continue;
        }
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            if (ExplodeFile(stream, out) != 1) {
                std::fprintf(stderr, "explode_time: %s no longer decodes into %s\n", stream, out);
                return 1;
            }
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];
        std::printf("%s: %lld bytes, fastest %.2f ms, median %.2f ms, %.1f MB/s\n", stream, size,
                    seconds.front() * 1e3, median * 1e3, double(size) / median / 1e6);
    }
    return status;
}
