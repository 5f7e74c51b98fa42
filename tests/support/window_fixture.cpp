// The window fixture of the window's tests: a fresh main window offscreen, with
// HOME of its own and message boxes caught, and what the tests read of it.
#include "support/window_fixture.h"

#include <QCoreApplication>

#include <cstdlib>

std::vector<vcl::TColor> coloursFromStart(int count)
{
    std::srand(1);
    std::vector<vcl::TColor> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(chart::nextCurveColor());
    std::srand(1);
    return colours;
}

void WindowTest::SetUp()
{
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("WINEPREFIX");
    vcl::MessageBoxHook = [this](vcl::TMessageKind kind, const vcl::String &, const vcl::String &text) {
        m_boxes.push_back({kind, text});
    };
    vcl::Application->Initialize();
    vcl::Application->CreateForm(FormMain);
    ASSERT_NE(FormMain, nullptr);
    settle();
}

void WindowTest::TearDown()
{
    // Closing the last window while the loop runs leaves Qt's own quit
    // posted behind it. Delivered in a later case, it would end the next
    // loop at once, a modal dialog's say: each case takes it with it.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    delete FormMain;
    FormMain = nullptr;
    vcl::MessageBoxHook = nullptr;
    vcl::TOpenDialog::ExecuteHook = nullptr;
    qputenv("HOME", m_oldHome);
}

void WindowTest::settle()
{
    vcl::Application->ProcessMessages();
}

std::vector<int> WindowTest::rowsOfColour(int x, vcl::TColor colour)
{
    std::vector<int> rows;
    for (int y = 0; y < surface().Height(); ++y)
        if (pixelIs(x, y, colour))
            rows.push_back(y);
    return rows;
}

bool WindowTest::pixelIs(int x, int y, vcl::TColor colour)
{
    return surface().Pixel(x, y) == vcl::ColorToPixel(colour);
}
