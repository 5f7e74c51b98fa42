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
#include <string>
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
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right() && p.Y >= Top && p.Y < Bottom(); }
    friend bool operator==(const TRect &, const TRect &) = default;
};

// The part both rectangles cover (empty when they do not meet), and the
// smallest rectangle that holds both (an empty one adds nothing).
TRect Intersection(const TRect &a, const TRect &b);
TRect Union(const TRect &a, const TRect &b);

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize &, const TSize &) = default;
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

class TBrush {
public:
    TColor Color = clWhite;  // what FillRect fills with
};

// Text is drawn in the system's user-interface font, at its usual size.
struct TFontSpec {
    bool Bold = false;
    friend bool operator==(const TFontSpec &, const TFontSpec &) = default;
};

class TFont {
public:
    TColor Color = clBlack;
    bool Bold = false;
    TFontSpec Spec() const { return TFontSpec{Bold}; }
};

// Measures and draws text in the system's font on a surface: the running
// system's own text rasterizer, which the platform provides.
class TTextRenderer {
public:
    virtual ~TTextRenderer() = default;
    // The text's advance and line height in pixels; 0 wide when empty.
    virtual TSize Measure(const TFontSpec &font, const std::string &text) = 0;
    // Draws the line with its top left corner at `at`, touching no pixel
    // outside `clip` (nor outside the surface).
    virtual void Draw(TSurface &surface, TPoint at, const std::string &text, const TFontSpec &font,
                          TColor color, const TRect &clip) = 0;
};

class TCanvas {
public:
    explicit TCanvas(TSurface *surface) : m_surface(surface) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen *const Pen = &m_pen;
    TBrush *const Brush = &m_brush;
    TFont *const Font = &m_font;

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

    // Fills the rectangle, clipped to the surface, with Brush->Color.
    void FillRect(const TRect &rect);
    // Copies the pixels of `source` inside `rect` to the same place here,
    // as far as both have them.
    void CopyRect(const TRect &rect, const TSurface &source);

    // Text in the system's font, Font->Color, its top left corner at (X, Y);
    // nothing is drawn outside the clip rectangle. Without a text renderer
    // (a canvas of no platform) text takes no room and draws nothing.
    void TextOut(int X, int Y, const std::string &Text);
    TSize TextExtent(const std::string &Text);
    int TextWidth(const std::string &Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::string &Text) { return TextExtent(Text).cy; }
    void SetTextRenderer(TTextRenderer *renderer) { m_text = renderer; }
    // Text is drawn inside this rectangle only; the whole surface when empty.
    TRect ClipRect;

    // Called after every change to the surface with the part that changed,
    // so the window can schedule a repaint of it. Tests also use it to see
    // the drawing as it happens.
    std::function<void(const TRect &changed)> OnChange;
    // Sees every MoveTo and LineTo, for tests that check a polyline's vertices.
    std::function<void(bool isLine, TPoint point)> OnTrace;

private:
    void hLine(int64_t y, int64_t x0, int64_t x1);

    void changed(const TRect &area);

    TSurface *m_surface;
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    TPoint m_pos;
    TTextRenderer *m_text = nullptr;
};

} // namespace vcl
