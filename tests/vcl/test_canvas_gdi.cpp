// The canvas against the Windows GDI itself: random lines drawn by both onto
// 32-bit DIB sections of the same size must light the same pixels. Under
// Wine in the cross builds, and on Windows, the GDI is the oracle.
#include "vcl/graphics.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int Width = 61;
constexpr int Height = 43;

// A white DIB section with a memory DC drawing into it through a black
// 1-pixel solid pen, as a window's canvas draws by default.
class GdiSurface {
public:
    GdiSurface()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;  // top-down, as our surface
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
        m_pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        m_oldPen = SelectObject(m_dc, m_pen);
    }
    ~GdiSurface()
    {
        SelectObject(m_dc, m_oldPen);
        SelectObject(m_dc, m_oldBitmap);
        DeleteObject(m_pen);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    GdiSurface(const GdiSurface &) = delete;
    GdiSurface &operator=(const GdiSurface &) = delete;

    bool valid() const { return m_bits != nullptr; }
    void clear()
    {
        GdiFlush();
        for (int i = 0; i < Width * Height; ++i)
            m_bits[i] = 0x00FFFFFF;
    }
    void line(vcl::TPoint from, vcl::TPoint to)
    {
        MoveToEx(m_dc, from.X, from.Y, nullptr);
        LineTo(m_dc, to.X, to.Y);
        GdiFlush();
    }
    bool black(int x, int y) const { return (m_bits[y * Width + x] & 0xFFFFFF) == 0; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HPEN m_pen = nullptr;
    HGDIOBJ m_oldPen = nullptr;
    uint32_t *m_bits = nullptr;
};

TEST(CanvasAgainstTheGdi, RandomLinesLightTheSamePixels)
{
    GdiSurface gdi;
    ASSERT_TRUE(gdi.valid());
    std::mt19937 random(20261213);
    const auto coordinate = [&](int reach) { return int(random() % unsigned(2 * reach + 1)) - reach + Width / 2; };
    int differing = 0;
    for (int line = 0; line < 4000 && differing < 10; ++line) {
        // Mostly on the surface and a little beyond it; every fourth line
        // reaches far past its edges.
        const int reach = line % 4 == 0 ? 3000 : 40;
        const vcl::TPoint from{coordinate(reach), coordinate(reach)};
        const vcl::TPoint to{coordinate(reach), coordinate(reach)};
        gdi.clear();
        gdi.line(from, to);

        vcl::TSurface surface(Width, Height, vcl::ColorToPixel(vcl::clWhite));
        vcl::TCanvas canvas(&surface);
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);

        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const bool ours = surface.Pixel(x, y) == vcl::ColorToPixel(vcl::clBlack);
                if (ours != gdi.black(x, y)) {
                    ADD_FAILURE() << "(" << from.X << ", " << from.Y << ") to (" << to.X << ", " << to.Y
                                  << "): pixel (" << x << ", " << y << ") " << (ours ? "drawn only by us" : "drawn only by the GDI");
                    ++differing;
                    y = Height;
                    break;
                }
            }
        }
    }
}

} // namespace
