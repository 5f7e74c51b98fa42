// vantorel-cli render: the picture the window shows after a maximum score is
// typed and saves are opened, written as a PNG without a display. It makes
// the real window, never shown, and drives it through the layer as a user
// would, so it draws exactly what the window draws on the same system.
#include "cli/commands.h"

#include "formchart/formchart.h"
#include "formhistograph/formhistograph.h"
#include "core/chart.h"
#include "core/civnames.h"
#include "core/histseries.h"
#include "core/savefile.h"
#include "core/wholefile.h"
#include "vcl/picture.h"
#include "vcl/platform.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

// Past this the picture would take more memory than any screen calls for.
constexpr int MaxSide = 8192;

struct Size {
    int width = 0;
    int height = 0;
};

// WIDTHxHEIGHT, each one to five digits and from 1 to MaxSide.
std::optional<Size> parseSize(const std::string &text)
{
    const size_t x = text.find('x');
    const auto number = [](const std::string &digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoi(digits);
    };
    if (x == std::string::npos)
        return std::nullopt;
    const auto width = number(text.substr(0, x));
    const auto height = number(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > MaxSide || *height > MaxSide)
        return std::nullopt;
    return Size{*width, *height};
}

// "vantorel-cli" and then the arguments.
std::vector<std::string> programLine(const std::vector<std::string> &arguments)
{
    std::vector<std::string> line{"vantorel-cli"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

// The application object the window needs, made from the command's
// arguments. The system may take its own options out of the line (Qt's
// -platform, -style); arguments() gives what is left, byte for byte.
class Application {
public:
    explicit Application(const std::vector<std::string> &arguments) : m_line(programLine(arguments))
    {
        m_application.emplace(m_line.argc(), m_line.argv());
        // Drawing never needs a display: the window is made and never shown,
        // so the picture is the same on a desktop, a server or in CI.
        m_application->Headless = true;
        m_application->Initialize();
    }
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The command's arguments, its name first, without the system's.
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> left = m_line.left();
        left.erase(left.begin());
        return left;
    }

private:
    cmdline::SystemArguments m_line;                 // the program's name, then the command's arguments
    std::optional<vcl::TApplication> m_application;  // made last, gone first
};

// The window, made and never shown, for the length of one command.
class HiddenWindow {
public:
    HiddenWindow()
    {
        // A message of the save folder lookup has nobody to read it here.
        vcl::MessageBoxHook = [](vcl::TMessageKind, const vcl::String &, const vcl::String &text) {
            reportFailure("registry", text);
        };
        vcl::Application->CreateForm(FormMain);
        settle();
    }
    ~HiddenWindow()
    {
        delete FormMain;
        FormMain = nullptr;
        vcl::TOpenDialog::ExecuteHook = nullptr;
        vcl::MessageBoxHook = nullptr;
    }
    HiddenWindow(const HiddenWindow &) = delete;
    HiddenWindow &operator=(const HiddenWindow &) = delete;

    // The repaints that an action queued run before the next one, as they
    // do between a user's actions.
    static void settle() { vcl::Application->ProcessMessages(); }
};

// The command's options, in the order its help lists them.
const std::vector<cmdline::Option> RenderOptions = {
    {{"max"},
     "the text typed into the MaxScore box; without it, saves are drawn at the smallest multiple of 1000 "
     "that holds every curve, as vantorel SAVE... draws them, and that maximum is printed on stderr",
     "N", ""},
    {{"civ"},
     "chart civilization N, or the one called NAME (its name, noun, adjective or leader, in any case, as "
     "vantorel-cli civs lists them), instead of civilization 1, as vantorel --civ does",
     "N|NAME", ""},
    {{"clear"}, "press Clear after typing N, before opening the saves", "", ""},
    {{"one-by-one"},
     "open each SAVE with File > Open Civ III Save in turn, as a player would, instead of together: "
     "then a plain save repaints the window whole",
     "", ""},
    {{"histograph"},
     "draw the Histograph of SAVE instead: every civilization's line, as View > Histograph shows it; "
     "to a PNG, or to an SVG when FILE ends in .svg",
     "", ""},
    {{"measure"}, "with --histograph, the measure shown: score, game-score, power, culture or vp (default score)",
     "M", "score"},
    {{"share"}, "with --histograph, each value as a percent of the shown civilizations' total", "", ""},
    {{"met"}, "with --histograph, only the human players and the civilizations they have met", "", ""},
    {{"hide"}, "with --histograph, hide these civilizations, as clicking their legend entries does", "N[,N...]", ""},
    {{"cursor"},
     "with --histograph, the cursor and its read-out at TURN, as the mouse or the keys put them (a PNG only)",
     "TURN", ""},
    {{"size"}, "the client area's size (default 540x540, with --histograph 960x600)", "WxH", "540x540"},
    {{"o", "output"}, "the PNG file to write (default chart.png, with --histograph histograph.png)", "FILE",
     "chart.png"},
};

// Writes the window's picture as a PNG. A system that cannot give the window
// that size, or a picture of it, draws no picture at all: one of another size
// is no answer. The picture replaces a file of that name whole, or not at all.
int writePicture(const vcl::TSurface &picture, Size size, const std::string &output)
{
    if (picture.Width() != size.width || picture.Height() != size.height) {
        reportFailure(output, "cannot draw a picture of " + std::to_string(size.width) + "x"
                                  + std::to_string(size.height) + " pixels here");
        return ExitBadInput;
    }
    if (const vcl::String failure = vcl::SavePng(picture, output); !failure.empty()) {
        reportFailure(output, "cannot write the picture");
        return ExitBadInput;
    }
    return ExitOk;
}

// The Histograph, made and never shown, for the length of one command.
class HiddenHistograph {
public:
    HiddenHistograph()
    {
        vcl::Application->CreateForm(FormHistograph);
        settle();
    }
    ~HiddenHistograph()
    {
        delete FormHistograph;
        FormHistograph = nullptr;
    }
    HiddenHistograph(const HiddenHistograph &) = delete;
    HiddenHistograph &operator=(const HiddenHistograph &) = delete;

    static void settle() { vcl::Application->ProcessMessages(); }
};

// The items of a comma-separated list, empty ones left out.
std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// A whole decimal number that fits an int32_t, and nothing else.
std::optional<int32_t> wholeNumber(const std::string &text)
{
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// render --histograph: the Histograph's window at that size after the
// choices a user makes in its menu, as a PNG of its client area or an SVG of
// the same scene.
int renderHistograph(const cmdline::Parser &parser)
{
    for (const char *option : {"max", "civ", "clear", "one-by-one"}) {
        if (parser.isSet(option)) {
            std::fprintf(stderr, "vantorel-cli: --%s and --histograph cannot be used together\n", option);
            return ExitUsage;
        }
    }
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "vantorel-cli: --histograph draws one SAVE\n");
        return ExitUsage;
    }
    const std::optional<histseries::Measure> measure = histseries::measureFromKey(parser.value("measure"));
    if (!measure) {
        std::fprintf(stderr, "vantorel-cli: --measure takes score, game-score, power, culture or vp\n");
        return ExitUsage;
    }
    const std::optional<Size> size = parseSize(parser.isSet("size") ? parser.value("size") : "960x600");
    if (!size) {
        std::fprintf(stderr, "vantorel-cli: --size takes WIDTHxHEIGHT, each from 1 to %d\n", MaxSide);
        return ExitUsage;
    }
    const std::string &save = parser.positionalArguments().front();
    const std::string output = parser.isSet("output") ? parser.value("output") : "histograph.png";
    const bool svg = vcl::SameText(vcl::PathToString(vcl::StringToPath(output).extension()), ".svg");
    if (svg && parser.isSet("cursor")) {
        // The SVG is the data, for documents: the cursor is the window's.
        std::fprintf(stderr, "vantorel-cli: --cursor draws on a PNG alone\n");
        return ExitUsage;
    }

    HiddenHistograph window;
    FormHistograph->SetClientSize(size->width, size->height);
    if (const vcl::String failure = FormHistograph->ShowSave(save); !failure.empty()) {
        reportFailure(save, failure);
        return ExitBadInput;
    }
    if (!FormHistograph->ChooseMeasure(*measure)) {
        reportFailure(save, histseries::measureError(FormHistograph->Model(), *measure));
        return ExitBadInput;
    }
    FormHistograph->SetShare(parser.isSet("share"));
    if (!FormHistograph->SetOnlyMet(parser.isSet("met"))) {
        reportFailure(save, "the save does not say which civilizations its players have met");
        return ExitBadInput;
    }
    if (parser.isSet("hide")) {
        for (const std::string &civText : splitList(parser.value("hide"))) {
            const std::optional<int32_t> civ = wholeNumber(civText);
            if (!civ || !FormHistograph->Model().find(*civ)) {
                reportFailure(save, "--hide: civilization " + civText + " does not appear in the score history");
                return ExitBadInput;
            }
            if (!FormHistograph->State().choice.hidden.count(*civ))
                FormHistograph->ToggleCiv(*civ);
        }
    }
    if (parser.isSet("cursor")) {
        const std::optional<int32_t> turn = wholeNumber(parser.value("cursor"));
        if (!turn || !FormHistograph->Model().yearOf(*turn)) {
            reportFailure(save, "--cursor: turn " + parser.value("cursor") + " is not in the score history");
            return ExitBadInput;
        }
        FormHistograph->SetCursor(*turn);
    }
    window.settle();

    if (svg) {
        if (const std::string failure = wholefile::write(output, FormHistograph->SvgText()); !failure.empty()) {
            reportFailure(output, "cannot write the picture");
            return ExitBadInput;
        }
        return ExitOk;
    }
    return writePicture(FormHistograph->ClientImage(), *size, output);
}

} // namespace

int runRender(const std::vector<std::string> &commandArguments)
{
    const Application application(commandArguments);
    const std::vector<std::string> arguments = application.arguments();
    cmdline::Parser parser;
    parser.setDescription(
        "Draws what the Vantorel window shows after typing N into the MaxScore box, pressing "
        "Clear if asked, and opening the SAVEs as vantorel SAVE... opens them, and writes the window's "
        "client area as a PNG. Pixel (x, y) of the picture is pixel (x, y) of the client area. As in "
        "the window, each save after the first is drawn over those before it, so later saves overlay "
        "earlier ones.");
    parser.addOptions(RenderOptions);
    parser.addArgument({"SAVE", "saved games to open, in order", "[SAVE...]"});
    if (auto exitCode = parseArguments(parser, arguments, 0, -1))
        return *exitCode;
    if (parser.isSet("histograph"))
        return renderHistograph(parser);
    for (const char *option : {"measure", "share", "met", "hide", "cursor"}) {
        if (parser.isSet(option)) {
            std::fprintf(stderr, "vantorel-cli: --%s draws in the Histograph alone: add --histograph\n", option);
            return ExitUsage;
        }
    }

    std::optional<std::string> civText;
    if (auto exitCode = readCivOption(parser, civText))
        return *exitCode;
    const std::optional<Size> size = parseSize(parser.value("size"));
    if (!size) {
        std::fprintf(stderr, "vantorel-cli: --size takes WIDTHxHEIGHT, each from 1 to %d\n", MaxSide);
        return ExitUsage;
    }
    // Every save is checked before anything is drawn, so a bad one leaves
    // no picture behind. Their tables, as the window will load them, give
    // the scale when none is typed.
    const std::vector<std::string> &saves = parser.positionalArguments();
    std::vector<chart::ScoreTable> tables;
    for (const std::string &save : saves) {
        const save::SaveImage image = save::openSaveImage(save);
        if (image.form == save::SaveForm::Unreadable) {
            reportFailure(save::failedFile(image, save), image.error);
            return ExitBadInput;
        }
        if (const auto table = civnames::chartedTableOf(image.bytes.data(), image.bytes.size(), civText))
            tables.push_back(*table);
    }
    std::optional<std::string> maxText;
    if (parser.isSet("max")) {
        maxText = parser.value("max");
    } else if (!saves.empty()) {
        // As vantorel does with the same saves, so the pictures agree.
        maxText = std::to_string(chart::fittingMaxScore(tables));
        std::fprintf(stderr, "vantorel-cli: --max %s\n", maxText->c_str());
    }

    HiddenWindow window;
    FormMain->ChartedCiv = civText;
    if (size->width != FormMain->ClientWidth() || size->height != FormMain->ClientHeight()) {
        FormMain->SetClientSize(size->width, size->height);
        window.settle();
    }
    if (maxText) {
        FormMain->MemoMaxScore->SetText(*maxText);
        window.settle();
    }
    if (parser.isSet("clear")) {
        FormMain->ButtonClear->Click();
        window.settle();
    }
    if (parser.isSet("one-by-one")) {
        for (const std::string &save : saves) {
            vcl::TOpenDialog::ExecuteHook = [&save](const vcl::TOpenDialog &) { return save; };
            FormMain->Open->Click();
            window.settle();
        }
    } else {
        FormMain->OpenSaveFiles(saves);
        window.settle();
    }

    return writePicture(FormMain->ClientImage(), *size, parser.value("output"));
}

} // namespace cli
