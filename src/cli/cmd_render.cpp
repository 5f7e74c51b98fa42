// vantorel-cli render: the picture the window shows after a maximum score is
// typed and saves are opened, written as a PNG without a display. The one
// command that needs Qt: it makes the Qt application itself.
#include "cli/commands.h"

#include "formchart/formchart.h"
#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "vcl/sysutils.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

// Past this the picture would take more memory than any screen calls for.
constexpr int MaxSide = 8192;

bool parseSize(const QString &text, QSize &size)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return size.width() >= 1 && size.height() >= 1 && size.width() <= MaxSide && size.height() <= MaxSide;
}

// Qt warns on stderr, at every start, that XDG_RUNTIME_DIR is unset, as it
// is under cron, in containers and on many servers. The tool needs no
// runtime folder, so that one line is dropped; every other goes through.
QtMessageHandler qtHandler = nullptr;

void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
}

// The Qt application the window needs, made from the command's arguments.
// Qt takes its own options (-platform, -style, -reverse...) out of the line,
// as in any Qt program; arguments() gives what is left, byte for byte.
class QtApplication {
public:
    explicit QtApplication(const std::vector<std::string> &arguments)
        : m_arguments(arguments)
    {
        m_arguments.insert(m_arguments.begin(), "vantorel-cli");
        for (std::string &argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_arguments.size());

        qtHandler = qInstallMessageHandler(filterQtMessages);
        // Drawing needs the widgets, but never a display: the window is made
        // offscreen, so the picture is the same on a desktop, a server or in CI.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QApplication>(m_argc, m_argv.data());
        QCoreApplication::setApplicationName(QStringLiteral("vantorel-cli"));
        QCoreApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    }
    QtApplication(const QtApplication &) = delete;
    QtApplication &operator=(const QtApplication &) = delete;

    // The command's arguments, its name first, without Qt's.
    std::vector<std::string> arguments() const
    {
        return std::vector<std::string>(m_argv.begin() + 1, m_argv.begin() + m_argc);
    }

private:
    std::vector<std::string> m_arguments;         // the program's name, then the command's arguments
    std::vector<char *> m_argv;                   // into m_arguments; Qt moves its own options out
    int m_argc = 0;                               // how many of m_argv are left
    std::unique_ptr<QApplication> m_application;  // made last, gone first
};

// The window, made offscreen and never shown, for the length of one command.
class HiddenWindow {
public:
    HiddenWindow()
    {
        // A message of the save folder lookup has nobody to read it here.
        vcl::MessageBoxHook = [](vcl::TMessageKind, const QString &, const QString &text) {
            reportFailure("registry", text.toStdString());
        };
        vcl::Application->Initialize();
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

private:
    vcl::TApplication m_application;  // under the Qt application of runRender
};

// The command's options, in the order its help lists them.
const std::vector<cmdline::Option> RenderOptions = {
    {{"max"},
     "the text typed into the MaxScore box; without it, saves are drawn at the smallest multiple of 1000 "
     "that holds every curve, as vantorel SAVE... draws them, and that maximum is printed on stderr",
     "N", ""},
    {{"clear"}, "press Clear after typing N, before opening the saves", "", ""},
    {{"size"}, "the client area's size (default 540x540)", "WxH", "540x540"},
    {{"o", "output"}, "the PNG file to write (default chart.png)", "FILE", "chart.png"},
};

} // namespace

int runRender(const std::vector<std::string> &commandArguments)
{
    const QtApplication application(commandArguments);
    const std::vector<std::string> arguments = application.arguments();
    cmdline::Parser parser;
    parser.setDescription(
        "Draws what the Vantorel window shows after typing N into the MaxScore box, pressing "
        "Clear if asked, and opening each SAVE in turn, and writes the window's client area as a PNG. "
        "Pixel (x, y) of the picture is pixel (x, y) of the client area. As in the window, a "
        "compressed save's curve is drawn over the picture already shown, so later saves overlay "
        "earlier ones.");
    parser.addOptions(RenderOptions);
    parser.addArgument({"SAVE", "saved games to open, in order", "[SAVE...]"});
    if (auto exitCode = parseArguments(parser, arguments, 0, -1))
        return *exitCode;

    QSize size;
    if (!parseSize(QString::fromStdString(parser.value("size")), size)) {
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
            reportFailure(save, image.error);
            return ExitBadInput;
        }
        if (!image.looksLikeSave())
            continue;
        if (const auto table = history::scoreTableOf(image.bytes.data(), image.bytes.size()))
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
    if (size != QSize(FormMain->ClientWidth(), FormMain->ClientHeight())) {
        FormMain->SetClientSize(size.width(), size.height());
        window.settle();
    }
    if (maxText) {
        FormMain->MemoMaxScore->SetText(QString::fromStdString(*maxText));
        window.settle();
    }
    if (parser.isSet("clear")) {
        FormMain->ButtonClear->Click();
        window.settle();
    }
    for (const std::string &save : saves) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(save));
        vcl::TOpenDialog::ExecuteHook = [&name](const vcl::TOpenDialog &) { return name; };
        FormMain->Open->Click();
        window.settle();
    }

    const std::string output = parser.value("output");
    const QString outputName = QFile::decodeName(QByteArray::fromStdString(output));
    if (!FormMain->ClientImage().save(outputName, "PNG")) {
        QFile::remove(outputName);
        reportFailure(output, "cannot write the picture");
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
