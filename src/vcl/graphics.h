// Colours, the retained pixel surface, the pen and the canvas.
//
// A form's client area is a retained pixel surface that the layer owns. The
// canvas draws into it at any moment, inside a paint event or from any other
// handler, and the window shows the surface at its next repaint. So a direct
// draw lands over whatever is already there, and only an invalidation clears
// it. Every system shows the same surface, so a line lights the same pixels
// everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vcl {

// 0x00BBGGRR: red in the low byte.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// The system colours the layer draws with, as the running system gives them
// (defined with the controls, which ask the system).
TColor clBtnFace();
TColor clBtnShadow();
TColor clBtnHighlight();

// A pixel as the surface holds it, 0xFFRRGGBB: the bytes B, G, R, 255 in
// memory, which is what a 32-bit Windows DIB and Qt's RGB32 image both hold.
using TPixel = uint32_t;

constexpr TPixel ColorToPixel(TColor color)
{
    return 0xFF000000u | (uint32_t(color) & 0xFFu) << 16 | (uint32_t(color) & 0xFF00u)
        | (uint32_t(color) >> 16 & 0xFFu);
}

constexpr TColor PixelToColor(TPixel pixel)
{
    return TColor((pixel >> 16 & 0xFFu) | (pixel & 0xFF00u) | (pixel & 0xFFu) << 16);
}

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }    // one past the last column
    int Bottom() const { return Top + Height; }   // one past the last row
    friend bool operator==(const TRect &, const TRect &) = default;
};

// Width × Height pixels, row by row from the top, no padding.
class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height, TPixel fill = ColorToPixel(clBlack));

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_pixels.empty(); }

    TPixel Pixel(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    void SetPixel(int x, int y, TPixel pixel) { m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = pixel; }
    TPixel *Row(int y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const TPixel *Row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
    TPixel *Bits() { return m_pixels.data(); }
    const TPixel *Bits() const { return m_pixels.data(); }

    void Fill(TPixel pixel);
    // The new size keeps the picture at the top left; what is new is filled.
    void Resize(int width, int height, TPixel fill);

    friend bool operator==(const TSurface &, const TSurface &) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<TPixel> m_pixels;
};

class TPen {
public:
    TColor Color = clBlack;  // lines are always 1 pixel wide and solid
};

class TCanvas {
public:
    explicit TCanvas(TSurface *surface) : m_surface(surface) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen *const Pen = &m_pen;

    void MoveTo(int32_t X, int32_t Y);
    // A straight line from the current position to (X, Y), which becomes the
    // current position, drawn as Windows draws a 1-pixel cosmetic line: one
    // pixel per step of the longer axis, from the start point up to but not
    // including the end point, the shorter axis rounded to nearest with
    // exact halves going to the left or the top pixel whatever the
    // direction. Pixels off the surface are clipped; the work is bounded by
    // the surface, however far away the points lie.
    void LineTo(int32_t X, int32_t Y);
    TPoint PenPos() const { return m_pos; }

    // Called after every change to the surface, so the window can schedule
    // a repaint. Tests also use it to see the drawing as it happens.
    std::function<void()> OnChange;
    // Sees every MoveTo and LineTo, for tests that check a polyline's vertices.
    std::function<void(bool isLine, TPoint point)> OnTrace;

private:
    void hLine(int64_t y, int64_t x0, int64_t x1);

    TSurface *m_surface;
    TPen m_pen;
    TPoint m_pos;
};

} // namespace vcl
