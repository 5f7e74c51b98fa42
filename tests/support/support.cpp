/*
 * Implements the shared test helpers: whole-file reads and writes, paths into the test data, an
 * environment guard, a scratch folder that removes itself, a self-contained SHA-256 and, on POSIX,
 * a forked child that drops to the nobody user. Beyond each call's own work, the only shared state
 * is the temporary folder captured once when the program starts. Because of it, ScratchFolder
 * keeps using that folder even after a test points TMPDIR elsewhere through ScopedEnv.
 * openToEveryone prepares a tree so that, once a test locks what it wants closed,
 * runUnprivileged's child meets only those locks.
 */
#include "support/support.h"

#include "core/utf.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace support {

Bytes readFile(const fs::path &path)
{
    // Opening at the end lets tellg report the size, so the buffer is allocated once before
    // seeking back to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    Bytes bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    // A failed or short read gives an empty vector, so an unreadable file and an empty file look
    // the same to the caller.
    return in ? bytes : Bytes();
}

bool writeFile(const fs::path &path, const Bytes &bytes)
{
    // The stream's state after write covers both a failed open and a failed write, since writing
    // to an unopened stream leaves it failed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

fs::path standardPath(const std::string &name)
{
#ifdef _WIN32
    // The UTF-8 name is widened first, since a narrow string would be read in the system's narrow
    // encoding.
    return fs::path(utf::wideFromUtf8(name));
#else
    return fs::path(name);
#endif
}

fs::path savePath(const std::string &name)
{
    return fs::path(VANTOREL_TEST_DATA) / "saves" / name;
}

// Fields in declaration order: save, hand-walked history CSV, stored compressed, plain image size,
// history entry count, and the expected hash. The hash is null where none is given, so a test must
// check for it before comparing.
const std::vector<RealSave> RealSaves = {
    {"COTM162_C3C122_01.SAV", "COTM162_C3C122_01.hist.csv", true, 2664877, 239,
     "5b9a262c3904ef61d4d132ccae2bdb43e69ff046465db8b6f20bfbf92b9fb8cf"},
    {"COTM163_C3C122_01.SAV", "COTM163_C3C122_01.hist.csv", true, 2951003, 245,
     "602fb1d5c13ef4ef6fbeaa439d4323c0a35582f8f3fb9150f479defac9343827"},
    {"unc-test.sav", "unc-test.hist.csv", false, 914641, 259, nullptr},
    {"space-race-victory.SAV", "space-race-victory.hist.csv", false, 2418911, 434, nullptr},
};

ScopedEnv::ScopedEnv(const char *name, const std::optional<std::string> &value) : m_name(name)
{
    // Only a variable that exists is remembered. An unset one leaves m_old empty, so the
    // destructor removes it again rather than setting it to an empty value.
    if (const char *old = std::getenv(name))
        m_old = old;
    set(name, value);
}

ScopedEnv::~ScopedEnv()
{
    set(m_name, m_old);
}

void ScopedEnv::set(const char *name, const std::optional<std::string> &value)
{
#ifdef _WIN32
    _putenv_s(name, value ? value->c_str() : "");  // an empty value removes it there
#else
    // The third argument 1 lets setenv replace a value that is already there.
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

namespace {

// Where the tests' own folders go: the temporary folder as it was before any
// test pointed TMPDIR elsewhere.
const fs::path TestFolders = fs::temp_directory_path();

} // namespace

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    // create_directory returns true only when it made a new folder, so a folder left by another
    // run is never reused. After 100 failed names m_path stays empty.
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        const fs::path folder = TestFolders / ("vantorel-test-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(folder, ec))
            m_path = folder;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (m_path.empty())
        return;
    // A test may have taken the owner's rights away to make a file unreadable.
    std::error_code ec;
    // Rights are only added, and errors go to ec and are ignored, so the destructor never throws.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string sha256Hex(const Bytes &data)
{
    static constexpr uint32_t K[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };

    // Padding: one 0x80 byte, then zeros until the size is 8 short of a multiple of 64, then the
    // 64-bit big-endian bit length. A 3-byte input gets 1 + 52 bytes to reach 56, then 8 length
    // bytes (value 24), making one 64-byte block.
    Bytes message = data;
    message.push_back(0x80);
    while (message.size() % 64 != 56)
        message.push_back(0);
    const uint64_t bitLength = uint64_t(data.size()) * 8;
    for (int i = 7; i >= 0; --i)
        message.push_back(uint8_t(bitLength >> (8 * i)));

    // Each 64-byte block is read as 16 big-endian words, expanded to 64 words, then mixed through
    // 64 rounds into a working copy of h.
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(message[block + 4 * i]) << 24 | uint32_t(message[block + 4 * i + 1]) << 16 |
                   uint32_t(message[block + 4 * i + 2]) << 8 | uint32_t(message[block + 4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // k here is the eighth working variable, not the constant table K.
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The assignments run from the last variable back, so each one still reads its
            // neighbour's value from before this round.
            k = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        // Adding the block's result into h chains each block onto the ones before it.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
    }
    std::string hex;
    for (uint32_t word : h) {
        char part[9];
        // Each word prints as exactly eight lower-case hex digits, so the digest is always 64
        // characters.
        std::snprintf(part, sizeof part, "%08x", word);
        hex += part;
    }
    return hex;
}

#ifndef _WIN32
std::string runUnprivileged(const std::function<std::string()> &work)
{
    int pipeEnds[2];
    // Failures are returned in the same bracketed form as the child's own, so a test compares them
    // like any other answer.
    if (pipe(pipeEnds) != 0)
        return "<no pipe>";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string answer;
        // Supplementary groups and the group are dropped first, because after setuid the process
        // no longer has the right to change them. A user other than root runs work unchanged.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            answer = "<could not become user 65534>";
        else
            answer = work();
        // Loops over partial writes. A failed write exits with status 1, so the parent reports a
        // failure instead of a truncated answer.
        for (size_t written = 0; written < answer.size();) {
            const ssize_t n = write(pipeEnds[1], answer.data() + written, answer.size() - written);
            if (n <= 0)
                _exit(1);
            written += size_t(n);
        }
        _exit(0);  // no gtest or static teardown in the child
    }
    // The parent must close its copy of the write end, or read would never see end of file once
    // the child exits.
    close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    // The pipe is read until end of file before waitpid, so a large answer cannot fill the pipe
    // and leave the child blocked on it.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    // A failed fork also ends here, because child is negative. The text read is returned only when
    // the child exited normally with status 0.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<the child failed>";
    return answer;
}

void openToEveryone(const fs::path &root)
{
    std::error_code error;
    const auto read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Rights are only added, so anything already more open stays so. Errors are gathered in error
    // and not reported.
    fs::permissions(root, read | enter, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Symlinks are skipped, so their targets, which may lie outside root, keep their rights.
        if (it->is_symlink(error))
            continue;
        // Folders also get execute so they can be entered; files get read only.
        fs::permissions(it->path(), it->is_directory(error) ? read | enter : read, fs::perm_options::add, error);
    }
}
#endif

} // namespace support
