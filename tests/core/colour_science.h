// Colour arithmetic for the palette's tests: sRGB to CIELAB (D65), the
// CIEDE2000 colour difference, WCAG's contrast ratio, and the simulation of
// protanopia and deuteranopia by Machado, Oliveira and Fernandes (2009),
// severity 1, applied to linear RGB.
//
// Colours are 0x00BBGGRR, red in the low byte, as chart.h and the canvas
// hold them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace colour {

// L runs from 0 for black to 100 for the white point, and a and b are signed; labOf fills it and
// deltaE2000 compares two of them.
struct Lab {
    double l, a, b;
};
using Rgb = std::array<double, 3>;  // linear, 0 to 1

// Undoes the sRGB curve: the channel is scaled to 0..1, then a straight segment applies up to
// 0.04045 and a power curve above it. For example, 128 gives 0.502, which becomes ((0.502 + 0.055)
// / 1.055)^2.4, about 0.216.
inline double toLinear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline Rgb linearOf(uint32_t bgr)
{
    // Red sits in the low byte, so index 0 is red, which is the order that luminance and labOf
    // weight.
    return {toLinear(int(bgr & 0xFF)), toLinear(int((bgr >> 8) & 0xFF)), toLinear(int((bgr >> 16) & 0xFF))};
}

// WCAG 2's relative luminance.
inline double luminance(const Rgb &rgb)
{
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

inline double contrastRatio(uint32_t a, uint32_t b)
{
    const double la = luminance(linearOf(a));
    const double lb = luminance(linearOf(b));
    // The lighter colour goes over the darker, each plus 0.05, so the ratio runs from 1 for equal
    // luminance to 21 for white on black (1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline Lab labOf(const Rgb &rgb)
{
    // Linear RGB becomes XYZ. Dividing by the white point's X, Y and Z below maps white to L 100
    // with a and b at 0.
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    const auto f = [](double t) {
        constexpr double e = 216.0 / 24389.0;
        constexpr double k = 24389.0 / 27.0;
        // Above e this is the cube root. Below it a straight line that meets the cube root keeps
        // very dark colours off the cube root's steep start.
        return t > e ? std::cbrt(t) : (k * t + 16) / 116;
    };
    const double fx = f(x / 0.95047);
    const double fy = f(y / 1.0);
    const double fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

inline Lab labOf(uint32_t bgr)
{
    return labOf(linearOf(bgr));
}

// CIEDE2000 (Sharma, Wu and Dalal 2005), with kL = kC = kH = 1.
inline double deltaE2000(const Lab &p, const Lab &q)
{
    constexpr double Pi = 3.14159265358979323846;
    const auto deg = [](double r) { return r * 180 / Pi; };
    const auto rad = [](double d) { return d * Pi / 180; };
    const double c1 = std::hypot(p.a, p.b);
    const double c2 = std::hypot(q.a, q.b);
    const double cMean = (c1 + c2) / 2;
    const double c7 = std::pow(cMean, 7);
    // g stretches a for low-chroma pairs: a mean chroma of 0 gives g = 0.5, so a is scaled by 1.5,
    // and large chroma brings g near 0.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a;
    const double a2 = (1 + g) * q.a;
    const double cp1 = std::hypot(a1, p.b);
    const double cp2 = std::hypot(a2, q.b);
    const auto hue = [&](double b, double a) {
        // A colour with no chroma has no hue. It gets 0 here, and the zero-chroma checks below
        // keep that 0 out of the hue difference.
        if (a == 0 && b == 0)
            return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double hp1 = hue(p.b, a1);
    const double hp2 = hue(q.b, a2);

    const double dL = q.l - p.l;
    const double dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        // This takes the short way round the circle: hp1 = 350 and hp2 = 10 give dh = -340, which
        // becomes 20.
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2));

    const double lMean = (p.l + q.l) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    double hMean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        // Hues on either side of 0 are averaged across it: 350 and 10 differ by 340 and sum to
        // 360, which is not below 360, so hMean becomes (360 - 360) / 2 = 0. When one chroma is 0,
        // hMean stays the plain sum.
        if (std::abs(hp1 - hp2) <= 180)
            hMean /= 2;
        else
            hMean = hMean < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean))
        + 0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cp7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    // This rotation term matters only near hue 275, where dTheta peaks at 30, and it couples the
    // chroma and hue differences.
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2)
                     + rt * (dC / sc) * (dH / sh));
}

enum class Vision { Normal,
                    Protanopia,
                    Deuteranopia };

// What an eye with the given vision sees of a colour, as linear RGB.
inline Rgb seenBy(Vision vision, const Rgb &rgb)
{
    using Matrix = std::array<std::array<double, 3>, 3>;
    static constexpr Matrix Protan = {{{0.152286, 1.052583, -0.204868},
                                       {0.114503, 0.786281, 0.099216},
                                       {-0.003882, -0.048116, 1.051998}}};
    static constexpr Matrix Deutan = {{{0.367322, 0.860646, -0.227968},
                                       {0.280085, 0.672501, 0.047413},
                                       {-0.011820, 0.042940, 0.968881}}};
    if (vision == Vision::Normal)
        return rgb;
    const Matrix &m = vision == Vision::Protanopia ? Protan : Deutan;
    Rgb out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
    return out;
}

inline double distance(Vision vision, uint32_t a, uint32_t b)
{
    // Both colours pass through the same simulated vision before they are compared, so a pair that
    // is far apart for Normal can come out close for a simulated vision.
    return deltaE2000(labOf(seenBy(vision, linearOf(a))), labOf(seenBy(vision, linearOf(b))));
}

}  // namespace colour
