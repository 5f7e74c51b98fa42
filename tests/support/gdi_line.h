// The pixels of a 1-pixel cosmetic line as the Windows GDI draws it, written
// out plainly from the rule, to check the canvas's clipped, incremental walk
// against: for n = max(|dx|, |dy|) steps, step i = 0 … n−1 lies at
// major = start + i·sign and minor = start + floor((2·i·dMinor + n − 1) / 2n),
// dMinor signed; the end point is not drawn, and a line of no length draws
// nothing. Only for lines of modest length: every step is visited.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gdi {

struct Pixel {
    int64_t x;
    int64_t y;
    friend bool operator==(const Pixel &, const Pixel &) = default;
};

inline int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline std::vector<Pixel> linePixels(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t dMinor = xMajor ? dy : dx;
    const int64_t sign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    std::vector<Pixel> pixels;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t major = (xMajor ? x0 : y0) + i * sign;
        const int64_t minor = (xMajor ? y0 : x0) + floorDiv(2 * i * dMinor + n - 1, 2 * n);
        pixels.push_back(xMajor ? Pixel{major, minor} : Pixel{minor, major});
    }
    return pixels;
}

} // namespace gdi
