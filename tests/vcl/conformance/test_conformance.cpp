// What every backend of the layer must do, the same source for each: built
// with the Qt backend it runs offscreen in the suite, built with the Win32
// backend it runs under Wine in the Windows leg. The user's acts come from
// the system's own events (driver.h), so each case holds the backend to
// what the layer expects of it: where the focus is, what an edit and an
// exit are, timers, sizes, fonts, text, menus, the mouse, keys, tooltips,
// what is left behind, and pictures written whole.
#include "conformance/driver.h"

#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

using namespace vcl;

namespace {

// ---------------------------------------------------------------------------
// Two forms: one with controls and a menu as the main window has them, one
// bare and sizeable as a chart window is.

const char *const ControlsDescription = R"(object ControlsForm: TControlsForm
  Caption = 'Controls'
  ClientWidth = 320
  ClientHeight = 200
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  BorderStyle = bsSingle
  Menu = Menu
  OnClose = FormClose
  object Strip: TPanel
    Left = 0
    Top = 0
    Width = 320
    Height = 41
    Align = alTop
    BevelOuter = bvLowered
    TabOrder = 0
    object Title: TLabel
      Left = 8
      Top = 14
      Width = 51
      Height = 13
      Caption = 'MaxScore:'
    end
    object Box: TMemo
      Left = 96
      Top = 12
      Width = 57
      Height = 17
      TabOrder = 1
      OnChange = BoxChange
      OnExit = BoxExit
    end
    object Go: TButton
      Left = 224
      Top = 8
      Width = 75
      Height = 25
      Caption = 'Go'
      TabOrder = 0
      OnClick = GoClick
    end
  end
  object Menu: TMainMenu
    object FileMenu: TMenuItem
      Caption = 'File'
      object Run: TMenuItem
        Caption = 'Run'
        OnClick = RunClick
      end
      object Line: TMenuItem
        Caption = '-'
      end
      object Share: TMenuItem
        Caption = 'Share'
        AutoCheck = True
      end
      object Off: TMenuItem
        Caption = 'Off'
        Enabled = False
        OnClick = RunClick
      end
    end
    object MeasureMenu: TMenuItem
      Caption = 'Measure'
      object One: TMenuItem
        Caption = 'One'
        AutoCheck = True
        Checked = True
        GroupIndex = 1
        RadioItem = True
      end
      object Two: TMenuItem
        Caption = 'Two'
        AutoCheck = True
        GroupIndex = 1
        RadioItem = True
      end
      object Three: TMenuItem
        Caption = 'Three'
        AutoCheck = True
        GroupIndex = 1
        RadioItem = True
      end
    end
  end
end
)";

class TControlsForm : public TForm {
public:
    explicit TControlsForm(TComponent *Owner) : TForm(Owner) {}

    TPanel *Strip = nullptr;
    TLabel *Title = nullptr;
    TMemo *Box = nullptr;
    TButton *Go = nullptr;
    TMainMenu *Menu = nullptr;
    TMenuItem *FileMenu = nullptr;
    TMenuItem *Run = nullptr;
    TMenuItem *Line = nullptr;
    TMenuItem *Share = nullptr;
    TMenuItem *Off = nullptr;
    TMenuItem *MeasureMenu = nullptr;
    TMenuItem *One = nullptr;
    TMenuItem *Two = nullptr;
    TMenuItem *Three = nullptr;

    int Changes = 0;
    int Exits = 0;
    int Clicks = 0;
    int Runs = 0;
    int Closes = 0;

    void BoxChange(TObject *) { ++Changes; }
    void BoxExit(TObject *) { ++Exits; }
    void GoClick(TObject *) { ++Clicks; }
    void RunClick(TObject *) { ++Runs; }
    void FormClose(TObject *) { ++Closes; }

    static const TFormClass<TControlsForm> ClassInfo;
};

const TFormClass<TControlsForm> TControlsForm::ClassInfo = {
    "TControlsForm",
    {
        published("Strip", &TControlsForm::Strip),
        published("Title", &TControlsForm::Title),
        published("Box", &TControlsForm::Box),
        published("Go", &TControlsForm::Go),
        published("Menu", &TControlsForm::Menu),
        published("FileMenu", &TControlsForm::FileMenu),
        published("Run", &TControlsForm::Run),
        published("Line", &TControlsForm::Line),
        published("Share", &TControlsForm::Share),
        published("Off", &TControlsForm::Off),
        published("MeasureMenu", &TControlsForm::MeasureMenu),
        published("One", &TControlsForm::One),
        published("Two", &TControlsForm::Two),
        published("Three", &TControlsForm::Three),
    },
    {
        {"BoxChange", &TControlsForm::BoxChange},
        {"BoxExit", &TControlsForm::BoxExit},
        {"GoClick", &TControlsForm::GoClick},
        {"RunClick", &TControlsForm::RunClick},
        {"FormClose", &TControlsForm::FormClose},
    },
};

// A face of another size than the controls form's, for a form of its own.
const char *const BareDescription = R"(object BareForm: TBareForm
  Caption = 'Bare'
  ClientWidth = 400
  ClientHeight = 300
  Font.Name = 'Courier New'
  Font.Height = -20
  BorderStyle = bsSizeable
  OnClose = FormClose
  object Big: TLabel
    Left = 10
    Top = 10
    Width = 200
    Height = 24
    Caption = 'MaxScore:'
  end
end
)";

class TBareForm : public TForm {
public:
    explicit TBareForm(TComponent *Owner) : TForm(Owner) {}
    TLabel *Big = nullptr;
    int Closes = 0;
    void FormClose(TObject *) { ++Closes; }
    static const TFormClass<TBareForm> ClassInfo;
};

const TFormClass<TBareForm> TBareForm::ClassInfo = {
    "TBareForm",
    {published("Big", &TBareForm::Big)},
    {{"FormClose", &TBareForm::FormClose}},
};

const bool Registered = [] {
    RegisterResource("forms/TControlsForm.dfm", reinterpret_cast<const unsigned char *>(ControlsDescription),
                     std::char_traits<char>::length(ControlsDescription));
    RegisterResource("forms/TBareForm.dfm", reinterpret_cast<const unsigned char *>(BareDescription),
                     std::char_traits<char>::length(BareDescription));
    return true;
}();

template <class T>
struct Made {
    T *form = nullptr;
    Made() { Application->CreateForm(form); }
    ~Made() { delete form; }
    T *operator->() const { return form; }
    T &operator*() const { return *form; }
};

class Conformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registered);
        MessageBoxHook = [this](TMessageKind, const String &, const String &text) { m_boxes.push_back(text); };
    }
    void TearDown() override
    {
        MessageBoxHook = nullptr;
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    }
    static void settle() { driver::waitFor([] { return false; }, 50); }
    // Waits until the form is the active window and done() holds. A window
    // manager may pass over an activation asked for while it still takes a
    // window on, or carry out an earlier one late (Wine's under openbox, now
    // and then, the more under load): while the form is not active, its
    // activation is asked for again every hundred looks.
    static bool activeAnd(TForm &form, const std::function<bool()> &done)
    {
        int looks = 0;
        return driver::waitFor([&] {
            if (!driver::isActive(form) && looks++ % 100 == 0)
                driver::activate(form);
            return driver::isActive(form) && done();
        });
    }
    static void show(TForm &form)
    {
        form.Show();
        ASSERT_TRUE(activeAnd(form, [] { return true; })) << form.Caption();
    }

    std::vector<String> m_boxes;
};

// ---------------------------------------------------------------------------
// The focus

TEST_F(Conformance, TheFirstTabStopHasTheFocusOnShow)
{
    Made<TControlsForm> form;
    form->Show();
    // Go comes first in tab order, though Box was made first.
    EXPECT_TRUE(form->Go->Focused());
    EXPECT_FALSE(form->Box->Focused());

    // A form without a control that takes the focus has it itself, so
    // that its keys reach it.
    Made<TBareForm> bare;
    bare->Show();
    EXPECT_TRUE(bare->FormPeer()->Focused());
}

TEST_F(Conformance, TheFocusComesBackToWhereItWasWithTheWindow)
{
    Made<TControlsForm> form;
    Made<TBareForm> bare;
    show(*form);
    form->Box->SetFocus();
    ASSERT_TRUE(activeAnd(*form, [&] { return form->Box->Focused(); }));
    show(*bare);
    show(*form);
    EXPECT_TRUE(activeAnd(*form, [&] { return form->Box->Focused(); }));
    EXPECT_FALSE(form->Go->Focused());
}

// ---------------------------------------------------------------------------
// The memo

TEST_F(Conformance, SettingTheTextIsOneChangeAndEveryTypedCharacterAnother)
{
    Made<TControlsForm> form;
    show(*form);
    form->Box->SetText("3000");
    EXPECT_EQ(form->Changes, 1);
    EXPECT_EQ(form->Box->Text(), "3000");
    // Set on the system's side, the text raises nothing at all.
    static_cast<TMemoPeer *>(form->Box->Peer())->SetText("4000");
    EXPECT_EQ(form->Changes, 1);

    form->Box->SetFocus();
    ASSERT_TRUE(activeAnd(*form, [&] { return form->Box->Focused(); }));
    driver::typeText(*form, "12");
    EXPECT_TRUE(driver::waitFor([&] { return form->Changes == 3; })) << form->Changes;
    EXPECT_NE(form->Box->Text().find("12"), String::npos) << form->Box->Text();
}

TEST_F(Conformance, ExitIsOnlyForAnotherControlOfTheSameWindow)
{
    Made<TControlsForm> form;
    Made<TBareForm> bare;
    show(*form);
    form->Box->SetFocus();
    ASSERT_TRUE(activeAnd(*form, [&] { return form->Box->Focused(); }));
    form->Go->SetFocus();
    EXPECT_TRUE(driver::waitFor([&] { return form->Exits == 1; }));

    // Another window taking the focus, and giving it back, is no exit.
    form->Box->SetFocus();
    ASSERT_TRUE(activeAnd(*form, [&] { return form->Box->Focused(); }));
    show(*bare);
    show(*form);
    ASSERT_TRUE(activeAnd(*form, [&] { return form->Box->Focused(); }));
    settle();
    EXPECT_EQ(form->Exits, 1);

    form->Go->SetFocus();
    EXPECT_TRUE(driver::waitFor([&] { return form->Exits == 2; }));
    EXPECT_EQ(form->Changes, 0);
}

// ---------------------------------------------------------------------------
// Pictures of the client area

TEST_F(Conformance, TheClientImageHoldsTheChildControls)
{
    Made<TControlsForm> form;
    settle();
    form->Canvas->Brush->Color = clWhite;
    form->Canvas->FillRect(TRect{0, 0, form->ClientWidth(), form->ClientHeight()});
    const TSurface image = form->ClientImage();
    ASSERT_EQ(image.Width(), form->ClientWidth());
    ASSERT_EQ(image.Height(), form->ClientHeight());
    // Below the strip, the surface as the canvas drew it.
    for (int y = 41; y < image.Height(); y += 7)
        for (int x = 0; x < image.Width(); x += 7)
            ASSERT_EQ(image.Pixel(x, y), ColorToPixel(clWhite)) << x << ',' << y;
    // The strip covers it: its face, its sunken frame and the label's letters.
    const TPixel face = ColorToPixel(clBtnFace());
    int faced = 0, other = 0, lettered = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const TPixel pixel = image.Pixel(x, y);
            faced += pixel == face;
            other += pixel != face && pixel != ColorToPixel(clWhite);
            if (x >= 8 && x < 59 && y >= 14 && y < 27 && pixel != face)
                ++lettered;
        }
    EXPECT_GT(faced, 320 * 20);
    EXPECT_GT(other, 320 * 2);  // the frame's lines, the box, the button, the letters
    EXPECT_GT(lettered, 20);
}

struct ClientSizeCase {
    int width;
    int height;
};

class ClientSize : public Conformance, public ::testing::WithParamInterface<ClientSizeCase> {};

TEST_P(ClientSize, IsExactlyWhatWasAskedWhileHidden)
{
    const ClientSizeCase size = GetParam();
    Made<TControlsForm> form;
    form->SetClientSize(size.width, size.height);
    settle();
    EXPECT_EQ(form->ClientWidth(), size.width);
    EXPECT_EQ(form->ClientHeight(), size.height);
    EXPECT_FALSE(form->Visible());
    const TSurface image = form->ClientImage();
    EXPECT_EQ(image.Width(), size.width);
    EXPECT_EQ(image.Height(), size.height);
}

INSTANTIATE_TEST_SUITE_P(FromOneToTheLargest, ClientSize,
                         ::testing::Values(ClientSizeCase{1, 1}, ClientSizeCase{100, 100}, ClientSizeCase{540, 540},
                                           ClientSizeCase{1920, 1200}, ClientSizeCase{4000, 3000},
                                           ClientSizeCase{8192, 16}, ClientSizeCase{16, 8192},
                                           ClientSizeCase{8192, 8192}),
                         [](const auto &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// ---------------------------------------------------------------------------
// Fonts and text

TEST_F(Conformance, ASecondFormsFontLeavesTheFirstFormsTextAlone)
{
    Made<TControlsForm> form;
    const int width = static_cast<TLabelPeer *>(form->Title->Peer())->TextWidth("MaxScore:");
    const auto strip = [&] {
        const TSurface image = form->ClientImage();
        std::vector<TPixel> pixels;
        for (int y = 0; y < 41; ++y)
            pixels.insert(pixels.end(), image.Row(y), image.Row(y) + image.Width());
        return pixels;
    };
    const std::vector<TPixel> before = strip();
    {
        Made<TBareForm> bare;
        EXPECT_NE(static_cast<TLabelPeer *>(bare->Big->Peer())->TextWidth("MaxScore:"), width);
        EXPECT_EQ(static_cast<TLabelPeer *>(form->Title->Peer())->TextWidth("MaxScore:"), width);
        EXPECT_TRUE(strip() == before);
    }
    EXPECT_EQ(static_cast<TLabelPeer *>(form->Title->Peer())->TextWidth("MaxScore:"), width);
    EXPECT_TRUE(strip() == before);
}

TEST_F(Conformance, TextTakesRoomInEveryFont)
{
    Made<TControlsForm> form;
    EXPECT_GT(static_cast<TLabelPeer *>(form->Title->Peer())->TextWidth("MaxScore:"), 0);
    EXPECT_EQ(static_cast<TLabelPeer *>(form->Title->Peer())->TextWidth(""), 0);
    TCanvas &canvas = *form->Canvas;
    for (const bool bold : {false, true}) {
        canvas.Font->Bold = bold;
        const TSize size = canvas.TextExtent("4000 BC");
        EXPECT_GT(size.cx, 0) << bold;
        EXPECT_GT(size.cy, 0) << bold;
        EXPECT_GT(canvas.TextWidth("4000 BC, 1230 AD"), size.cx) << bold;
        EXPECT_EQ(canvas.TextExtent("").cx, 0) << bold;
    }
}

TEST_F(Conformance, TextIsDrawnInItsBoxAndNotPastTheClip)
{
    Made<TControlsForm> form;
    TSurface surface(200, 60, ColorToPixel(clWhite));
    TCanvas canvas(&surface);
    canvas.SetTextRenderer(&Platform().TextRenderer());
    canvas.Font->Color = clBlack;
    const TSize size = canvas.TextExtent("Babylon");
    canvas.TextOut(20, 10, "Babylon");
    int inside = 0, outside = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            if (surface.Pixel(x, y) == ColorToPixel(clWhite))
                continue;
            const bool near = x >= 20 - 3 && x < 20 + size.cx + 3 && y >= 10 && y < 10 + size.cy;
            ++(near ? inside : outside);
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // The clip cuts a line in half.
    TSurface clipped(200, 60, ColorToPixel(clWhite));
    TCanvas half(&clipped);
    half.SetTextRenderer(&Platform().TextRenderer());
    half.ClipRect = TRect{0, 0, 20 + size.cx / 2, 60};
    half.TextOut(20, 10, "Babylon");
    int drawn = 0;
    for (int y = 0; y < clipped.Height(); ++y)
        for (int x = 0; x < clipped.Width(); ++x)
            if (clipped.Pixel(x, y) != ColorToPixel(clWhite)) {
                ++drawn;
                EXPECT_LT(x, 20 + size.cx / 2);
            }
    EXPECT_GT(drawn, 5);
    EXPECT_LT(drawn, inside);
}

// ---------------------------------------------------------------------------
// Timers

TEST_F(Conformance, ATimerMayStopItselfInItsOwnTick)
{
    Made<TBareForm> form;
    int ticks = 0, beats = 0;
    auto *timer = new TTimer(form.form);
    timer->SetInterval(1);
    timer->OnTimer = [&](TObject *) {
        ++ticks;
        timer->SetEnabled(false);
    };
    TTimer beat(nullptr);  // a second timer, to see that time went on
    beat.SetInterval(1);
    beat.OnTimer = [&](TObject *) { ++beats; };
    timer->SetEnabled(true);
    beat.SetEnabled(true);
    ASSERT_TRUE(driver::waitFor([&] { return beats >= 30; }));
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->Enabled());

    // Started again from its own tick, it goes on ticking.
    timer->OnTimer = [&](TObject *) {
        ++ticks;
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    };
    timer->SetEnabled(true);
    EXPECT_TRUE(driver::waitFor([&] { return ticks >= 5; }));
}

TEST_F(Conformance, ATimerMayDestroyItselfInItsOwnTick)
{
    int ticks = 0, beats = 0;
    auto *timer = new TTimer(nullptr);
    timer->SetInterval(1);
    timer->OnTimer = [&](TObject *) {
        ++ticks;
        delete timer;
    };
    TTimer beat(nullptr);
    beat.SetInterval(1);
    beat.OnTimer = [&](TObject *) { ++beats; };
    timer->SetEnabled(true);
    beat.SetEnabled(true);
    ASSERT_TRUE(driver::waitFor([&] { return beats >= 30; }));
    EXPECT_EQ(ticks, 1);
}

// ---------------------------------------------------------------------------
// Menus

TEST_F(Conformance, MenusRunCommandsAndShowChecksAndRadioItems)
{
    Made<TControlsForm> form;
    show(*form);
    EXPECT_TRUE(driver::chooseMenu(*form, "Run"));
    EXPECT_TRUE(driver::waitFor([&] { return form->Runs == 1; }));

    // A disabled command cannot be chosen, until it is enabled.
    EXPECT_EQ(driver::menuEnabled(*form, "Off"), false);
    EXPECT_FALSE(driver::chooseMenu(*form, "Off"));
    form->Off->SetEnabled(true);
    EXPECT_EQ(driver::menuEnabled(*form, "Off"), true);
    EXPECT_TRUE(driver::chooseMenu(*form, "Off"));
    EXPECT_TRUE(driver::waitFor([&] { return form->Runs == 2; }));

    // A check item turns on and off, as the system shows it.
    EXPECT_EQ(driver::menuChecked(*form, "Share"), false);
    EXPECT_TRUE(driver::chooseMenu(*form, "Share"));
    EXPECT_TRUE(driver::waitFor([&] { return form->Share->Checked(); }));
    EXPECT_EQ(driver::menuChecked(*form, "Share"), true);
    EXPECT_TRUE(driver::chooseMenu(*form, "Share"));
    EXPECT_TRUE(driver::waitFor([&] { return !form->Share->Checked(); }));
    EXPECT_EQ(driver::menuChecked(*form, "Share"), false);

    // One radio item of a group is checked.
    EXPECT_EQ(driver::menuChecked(*form, "One"), true);
    EXPECT_TRUE(driver::chooseMenu(*form, "Three"));
    EXPECT_TRUE(driver::waitFor([&] { return form->Three->Checked(); }));
    EXPECT_FALSE(form->One->Checked());
    EXPECT_EQ(driver::menuChecked(*form, "One"), false);
    EXPECT_EQ(driver::menuChecked(*form, "Three"), true);
    // Chosen again, it stays checked.
    EXPECT_TRUE(driver::chooseMenu(*form, "Three"));
    settle();
    EXPECT_EQ(driver::menuChecked(*form, "Three"), true);
    // Checked by the program, the system shows it too.
    form->Two->SetChecked(true);
    EXPECT_EQ(driver::menuChecked(*form, "Two"), true);
    EXPECT_EQ(driver::menuChecked(*form, "Three"), false);
    EXPECT_FALSE(form->Three->Checked());
}

// ---------------------------------------------------------------------------
// The mouse, keys, tooltips and closing

TEST_F(Conformance, TheMouseOverTheClientAreaReachesTheForm)
{
    Made<TBareForm> form;
    show(*form);
    std::vector<TPoint> moves, presses;
    int leaves = 0;
    form->OnMouseMove = [&](TObject *, int X, int Y) { moves.push_back({X, Y}); };
    form->OnMouseDown = [&](TObject *, TMouseButton button, int X, int Y) {
        if (button == TMouseButton::Left)
            presses.push_back({X, Y});
    };
    form->OnMouseLeave = [&](TObject *) { ++leaves; };
    driver::moveMouse(*form, TPoint{250, 120});
    ASSERT_TRUE(driver::waitFor([&] { return !moves.empty(); }));
    EXPECT_EQ(moves.back(), (TPoint{250, 120}));
    driver::pressMouse(*form, TPoint{251, 121});
    ASSERT_TRUE(driver::waitFor([&] { return !presses.empty(); }));
    EXPECT_EQ(presses.back(), (TPoint{251, 121}));
    driver::leaveMouse(*form);
    EXPECT_TRUE(driver::waitFor([&] { return leaves >= 1; }));
}

TEST_F(Conformance, KeysReachAFormThatHasTheFocusItself)
{
    Made<TBareForm> form;
    show(*form);
    std::vector<TKey> keys;
    form->OnKeyDown = [&](TObject *, TKey &Key) {
        keys.push_back(Key);
        Key = vkUnknown;
    };
    for (const TKey key : {vkLeft, vkRight, vkHome, vkEnd})
        driver::pressKey(*form, key);
    ASSERT_TRUE(driver::waitFor([&] { return keys.size() >= 4; }));
    EXPECT_EQ(keys, (std::vector<TKey>{vkLeft, vkRight, vkHome, vkEnd}));
}

TEST_F(Conformance, TheSystemsTooltipShowsTheHintUntilItIsCancelled)
{
    Made<TBareForm> form;
    show(*form);
    form->ActivateHint("COTM162.SAV\nentry 40", TPoint{100, 100});
    EXPECT_TRUE(driver::waitFor([&] { return driver::hintShown(*form) == "COTM162.SAV\nentry 40"; }))
        << driver::hintShown(*form);
    form->ActivateHint("Reference curve for 3000", TPoint{120, 100});
    EXPECT_TRUE(driver::waitFor([&] { return driver::hintShown(*form) == "Reference curve for 3000"; }))
        << driver::hintShown(*form);
    form->CancelHint();
    EXPECT_TRUE(driver::waitFor([&] { return driver::hintShown(*form).empty(); })) << driver::hintShown(*form);
}

TEST_F(Conformance, TheCloseBoxHidesASecondFormAndRunsItsOnClose)
{
    Made<TControlsForm> form;
    Made<TBareForm> bare;
    show(*form);
    show(*bare);
    driver::closeBox(*bare);
    EXPECT_TRUE(driver::waitFor([&] { return !bare->Visible(); }));
    EXPECT_EQ(bare->Closes, 1);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Closes, 0);

    // Shown again and brought to the front, it is the active window.
    show(*form);
    bare->Show();
    bare->BringToFront();
    EXPECT_TRUE(driver::waitFor([&] { return driver::isActive(*bare); }));
}

TEST_F(Conformance, ASizeableFormTakesTheSizeItIsGiven)
{
    Made<TBareForm> form;
    show(*form);
    form->SetClientSize(640, 480);
    EXPECT_TRUE(driver::waitFor([&] { return form->ClientWidth() == 640 && form->ClientHeight() == 480; }));
    EXPECT_EQ(form->Surface().Width(), 640);
    EXPECT_EQ(form->Surface().Height(), 480);
}

// ---------------------------------------------------------------------------
// What is left behind

TEST_F(Conformance, MakingAndDestroyingFormsLeavesNothingBehind)
{
    // A box that is made anew holds 16 KiB of text each time: an edit box
    // whose last messages never reach it keeps that text for good, and what
    // it knows of each line.
    String text;
    while (text.size() < (1 << 14))
        text += "3000\r\n";
    const auto cycle = [&] {
        Made<TControlsForm> form;
        form->Box->SetText(text);
        TValue right;
        right.kind = TValue::Identifier;
        right.text = "taRightJustify";
        form->Box->SetProperty("Alignment", right);
        form->Show();
        settle();
        form->Close();
    };
    cycle();
    settle();
    const size_t windows = driver::liveWindows();
    const size_t memory = driver::memoryInUse();
    for (int i = 0; i < 16; ++i)
        cycle();
    settle();
    EXPECT_EQ(driver::liveWindows(), windows);
    // Sixteen times that, twice over on a system that keeps it as UTF-16,
    // would stay; a few caches may.
    const size_t grown = driver::memoryInUse() > memory ? driver::memoryInUse() - memory : 0;
    EXPECT_LT(grown, size_t(192) << 10) << grown / 1024 << " KiB more";
}

// ---------------------------------------------------------------------------
// Pictures written to files

namespace fs = std::filesystem;

class PngFiles : public Conformance {
protected:
    void SetUp() override
    {
        Conformance::SetUp();
        m_dir = fs::temp_directory_path() / ("vantorel-conformance-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_dir, error);
        Conformance::TearDown();
    }
    std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<fs::path> files()
    {
        std::vector<fs::path> found;
        for (const auto &entry : fs::directory_iterator(m_dir))
            found.push_back(entry.path().filename());
        return found;
    }
    fs::path m_dir;
};

TEST_F(PngFiles, APictureReplacesAFileWholeOrNotAtAll)
{
    TSurface picture(37, 21, ColorToPixel(0x3366CC));
    const fs::path out = m_dir / "chart.png";
    {
        std::ofstream(out) << "an older picture";
    }
    EXPECT_EQ(SavePng(picture, out.string()), "");
    const std::string png = read(out);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // IHDR's width and height, big-endian.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x25\0\0\0\x15", 8));
    EXPECT_EQ(files(), std::vector<fs::path>{"chart.png"});

    // A folder of that name, or a folder that is not there: nothing is
    // written, and nothing is left.
    fs::create_directory(m_dir / "folder.png");
    EXPECT_NE(SavePng(picture, (m_dir / "folder.png").string()), "");
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.png"));
    EXPECT_NE(SavePng(picture, (m_dir / "missing" / "chart.png").string()), "");
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(read(out), png);

    // An empty picture cannot be a PNG; the file stays as it was.
    EXPECT_NE(SavePng(TSurface(), out.string()), "");
    EXPECT_EQ(read(out), png);
}

} // namespace
