// The surface and the canvas. Lines are drawn pixel by pixel, so that every
// pixel of a line is known exactly and is the same on every system: the
// longer axis is stepped, the shorter offset rounded to nearest with exact
// halves going left or up, the end point left out, as the Windows GDI draws
// its cosmetic lines; and only the part of a line that lies on the surface
// is walked, however far away its ends are.
#include "vcl/graphics.h"

#include <algorithm>
#include <cstdlib>

namespace vcl {

// ---------------------------------------------------------------------------
// TSurface

TSurface::TSurface(int width, int height, TPixel fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(size_t(m_width) * size_t(m_height), fill)
{
}

void TSurface::Fill(TPixel pixel)
{
    std::fill(m_pixels.begin(), m_pixels.end(), pixel);
}

void TSurface::Resize(int width, int height, TPixel fill)
{
    TSurface resized(width, height, fill);
    const int columns = std::min(m_width, resized.m_width);
    for (int y = 0; y < std::min(m_height, resized.m_height); ++y)
        std::copy(Row(y), Row(y) + columns, resized.Row(y));
    *this = std::move(resized);
}

// ---------------------------------------------------------------------------
// TCanvas

namespace {

// (a * b + c) / d and its remainder, for a, b, c, d below 2^63 and a
// quotient that fits 64 bits, without a 128-bit type (MSVC has none).
uint64_t mulAddDiv(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t &remainder)
{
    // 128-bit product as two 64-bit halves, from 32-bit partial products.
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    uint64_t lo = (ll & 0xFFFFFFFFu) | (mid << 32);
    uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    lo += c;
    hi += lo < c;
    // Long division, one bit at a time: this runs once per line.
    uint64_t quotient = 0, rest = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const bool carry = rest >> 63;
        rest = (rest << 1) | ((bit >= 64 ? hi >> (bit - 64) : lo >> bit) & 1);
        quotient <<= 1;
        if (carry || rest >= d) {
            rest -= d;
            quotient |= 1;
        }
    }
    remainder = rest;
    return quotient;
}

} // namespace

void TCanvas::MoveTo(int32_t X, int32_t Y)
{
    m_pos = {X, Y};
    if (OnTrace)
        OnTrace(false, m_pos);
}

void TCanvas::hLine(int64_t y, int64_t x0, int64_t x1)
{
    // Grid lines span the whole client width, and there can be a thousand of
    // them at a large size: fill the row directly.
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, m_surface->Width() - 1);
    if (y < 0 || y >= m_surface->Height() || x0 > x1)
        return;
    TPixel *row = m_surface->Row(int(y));
    std::fill(row + x0, row + x1 + 1, ColorToPixel(Pen->Color));
}

void TCanvas::LineTo(int32_t X, int32_t Y)
{
    const TPoint from = m_pos;
    m_pos = {X, Y};
    if (OnTrace)
        OnTrace(true, m_pos);

    const int64_t dx = int64_t(X) - from.X;
    const int64_t dy = int64_t(Y) - from.Y;
    if (dx == 0 && dy == 0)
        return;

    if (dy == 0) {
        // The end point is left out: a line drawn leftwards stops just right of X.
        if (dx > 0)
            hLine(from.Y, from.X, int64_t(X) - 1);
        else
            hLine(from.Y, int64_t(X) + 1, from.X);
    } else {
        // Step k of n = |major| lies at major + k·sign and at the minor offset
        // floor((2·k·dMinor + n − 1) / 2n), dMinor signed: nearest, and a
        // tie goes to the smaller coordinate. By magnitude that is
        // floor((2·k·|dMinor| + n − 1) / 2n) going forwards and
        // floor((2·k·|dMinor| + n) / 2n) going backwards. Computing each pixel
        // from k rather than by accumulating an error term lets the walk start
        // and stop at the surface's edges, so a point millions of pixels away
        // costs no more than one on screen.
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const int64_t major = xMajor ? dx : dy;
        const int64_t minor = xMajor ? dy : dx;
        const int64_t majorStart = xMajor ? from.X : from.Y;
        const int64_t minorStart = xMajor ? from.Y : from.X;
        const int64_t majorStep = major > 0 ? 1 : -1;
        const int64_t majorLength = std::llabs(major);
        const int64_t majorLimit = xMajor ? m_surface->Width() : m_surface->Height();
        const int64_t minorLimit = xMajor ? m_surface->Height() : m_surface->Width();

        // Steps k in [0, majorLength) whose major coordinate lies on the surface.
        int64_t kFirst = 0;
        int64_t kLast = majorLength - 1;
        if (majorStep > 0) {
            kFirst = std::max<int64_t>(kFirst, -majorStart);
            kLast = std::min<int64_t>(kLast, majorLimit - 1 - majorStart);
        } else {
            kFirst = std::max<int64_t>(kFirst, majorStart - (majorLimit - 1));
            kLast = std::min<int64_t>(kLast, majorStart);
        }

        // The quotient and remainder are found once for the first visible
        // step (the product can pass 64 bits there) and then advanced by
        // 2|dMinor| a step, as Bresenham's error term is.
        const TPixel pixel = ColorToPixel(Pen->Color);
        const uint64_t absMinor = uint64_t(std::llabs(minor));
        const uint64_t twoN = 2 * uint64_t(majorLength);
        const int64_t minorStep = minor >= 0 ? 1 : -1;
        const uint64_t addend = minor >= 0 ? uint64_t(majorLength) - 1 : uint64_t(majorLength);
        uint64_t remainder = 0;
        int64_t offset = int64_t(mulAddDiv(2 * uint64_t(std::max<int64_t>(kFirst, 0)), absMinor, addend, twoN, remainder));
        for (int64_t k = kFirst; k <= kLast; ++k) {
            const int64_t m = minorStart + minorStep * offset;
            if (m >= 0 && m < minorLimit) {
                const int64_t a = majorStart + majorStep * k;
                m_surface->SetPixel(int(xMajor ? a : m), int(xMajor ? m : a), pixel);
            }
            remainder += 2 * absMinor;
            if (remainder >= twoN) {
                remainder -= twoN;
                ++offset;
            }
        }
    }
    // The box of the two ends, as far as it lies on the surface.
    const int64_t left = std::max<int64_t>(std::min(from.X, X), 0);
    const int64_t top = std::max<int64_t>(std::min(from.Y, Y), 0);
    const int64_t right = std::min<int64_t>(std::max(from.X, X), int64_t(m_surface->Width()) - 1);
    const int64_t bottom = std::min<int64_t>(std::max(from.Y, Y), int64_t(m_surface->Height()) - 1);
    if (left <= right && top <= bottom)
        changed(TRect{int(left), int(top), int(right - left + 1), int(bottom - top + 1)});
}

void TCanvas::changed(const TRect &area)
{
    const TRect visible = Intersection(area, TRect{0, 0, m_surface->Width(), m_surface->Height()});
    if (OnChange && !visible.Empty())
        OnChange(visible);
}

void TCanvas::FillRect(const TRect &rect)
{
    const TRect visible = Intersection(rect, TRect{0, 0, m_surface->Width(), m_surface->Height()});
    if (visible.Empty())
        return;
    const TPixel pixel = ColorToPixel(Brush->Color);
    for (int y = visible.Top; y < visible.Bottom(); ++y)
        std::fill(m_surface->Row(y) + visible.Left, m_surface->Row(y) + visible.Right(), pixel);
    changed(visible);
}

void TCanvas::CopyRect(const TRect &rect, const TSurface &source)
{
    const TRect visible = Intersection(Intersection(rect, TRect{0, 0, m_surface->Width(), m_surface->Height()}),
                                       TRect{0, 0, source.Width(), source.Height()});
    if (visible.Empty())
        return;
    for (int y = visible.Top; y < visible.Bottom(); ++y)
        std::copy(source.Row(y) + visible.Left, source.Row(y) + visible.Right(), m_surface->Row(y) + visible.Left);
    changed(visible);
}

TSize TCanvas::TextExtent(const std::string &Text)
{
    return m_text && !Text.empty() ? m_text->Measure(Font->Spec(), Text) : TSize{};
}

void TCanvas::TextOut(int X, int Y, const std::string &Text)
{
    if (!m_text || Text.empty())
        return;
    const TRect surface{0, 0, m_surface->Width(), m_surface->Height()};
    const TRect clip = ClipRect.Empty() ? surface : Intersection(ClipRect, surface);
    if (clip.Empty())
        return;
    m_text->Draw(*m_surface, TPoint{X, Y}, Text, Font->Spec(), Font->Color, clip);
    const TSize extent = m_text->Measure(Font->Spec(), Text);
    changed(Intersection(TRect{X, Y, extent.cx, extent.cy}, clip));
}

// ---------------------------------------------------------------------------
// Rectangles

TRect Intersection(const TRect &a, const TRect &b)
{
    const int64_t left = std::max<int64_t>(a.Left, b.Left);
    const int64_t top = std::max<int64_t>(a.Top, b.Top);
    const int64_t right = std::min<int64_t>(int64_t(a.Left) + a.Width, int64_t(b.Left) + b.Width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.Top) + a.Height, int64_t(b.Top) + b.Height);
    if (right <= left || bottom <= top)
        return TRect{};
    return TRect{int(left), int(top), int(right - left), int(bottom - top)};
}

TRect Union(const TRect &a, const TRect &b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    const int left = std::min(a.Left, b.Left);
    const int top = std::min(a.Top, b.Top);
    return TRect{left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

} // namespace vcl
