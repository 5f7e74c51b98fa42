// vantorel-cli render: the picture the window shows after a maximum score is
// typed and saves are opened, written as a PNG without a display. It makes
// the real window, never shown, and drives it through the layer as a user
// would, so it draws exactly what the window draws on the same system.
#include "cli/commands.h"

#include "formchart/formchart.h"
#include "core/chart.h"
#include "core/civnames.h"
#include "core/savefile.h"
#include "vcl/platform.h"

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

// The application object the window needs, made from the command's
// arguments. The system may take its own options out of the line (Qt's
// -platform, -style); arguments() gives what is left, byte for byte.
class Application {
public:
    explicit Application(const std::vector<std::string> &arguments) : m_arguments(arguments)
    {
        m_arguments.insert(m_arguments.begin(), "vantorel-cli");
        for (std::string &argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_arguments.size());
        m_application.emplace(m_argc, m_argv.data());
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
        return std::vector<std::string>(m_argv.begin() + 1, m_argv.begin() + m_argc);
    }

private:
    std::vector<std::string> m_arguments;               // the program's name, then the command's arguments
    std::vector<char *> m_argv;                         // into m_arguments; the system moves its own options out
    int m_argc = 0;                                     // how many of m_argv are left
    std::optional<vcl::TApplication> m_application;     // made last, gone first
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
    {{"size"}, "the client area's size (default 540x540)", "WxH", "540x540"},
    {{"o", "output"}, "the PNG file to write (default chart.png)", "FILE", "chart.png"},
};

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

    std::optional<std::string> civText;
    if (parser.isSet("civ")) {
        civText = parser.value("civ");
        int32_t number = 0;
        if (civnames::readCivText(*civText, number) == civnames::CivText::BadNumber) {
            std::fprintf(stderr,
                         "vantorel-cli: --civ takes a civilization's number or name; no civilization has the number %s\n",
                         civText->c_str());
            return ExitUsage;
        }
    }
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

    // A file that cannot be opened is left as it is; what was written of a
    // picture that failed is gone again (SavePng).
    const std::string output = parser.value("output");
    if (!vcl::Platform().SavePng(FormMain->ClientImage(), output)) {
        reportFailure(output, "cannot write the picture");
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
