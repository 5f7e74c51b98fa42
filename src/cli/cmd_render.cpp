// vantorel-cli render: the picture the window shows after a maximum score is
// typed and saves are opened, written as a PNG without a display.
#include "cli/commands.h"

#include "formchart/formchart.h"
#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "vcl/sysutils.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <memory>
#include <optional>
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

// The window, made offscreen and never shown, for the length of one command.
class HiddenWindow {
public:
    HiddenWindow()
    {
        // A message of the save folder lookup has nobody to read it here.
        vcl::MessageBoxHook = [](vcl::TMessageKind, const QString &, const QString &text) {
            reportFailure(QStringLiteral("registry"), text);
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
    vcl::TApplication m_application;  // under the Qt application main made
};

} // namespace

int runRender(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws what the Vantorel window shows after typing N into the MaxScore box, pressing "
        "Clear if asked, and opening each SAVE in turn, and writes the window's client area as a PNG. Pixel (x, y) of the "
        "picture is pixel (x, y) of the client area. As in the window, a compressed save's "
        "curve is drawn over the picture already shown, so later saves overlay earlier ones."));
    const QCommandLineOption maxOption(
        QStringLiteral("max"),
        QStringLiteral("the text typed into the MaxScore box; without it, saves are drawn at the "
                       "smallest multiple of 1000 that holds every curve, as vantorel SAVE... "
                       "draws them, and that maximum is printed on stderr"),
        QStringLiteral("N"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("the client area's size (default 540x540)"),
                                        QStringLiteral("WxH"), QStringLiteral("540x540"));
    const QCommandLineOption outputOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("the PNG file to write (default chart.png)"),
                                          QStringLiteral("FILE"), QStringLiteral("chart.png"));
    const QCommandLineOption clearOption(QStringLiteral("clear"),
                                         QStringLiteral("press Clear after typing N, before opening the saves"));
    parser.addOptions({maxOption, clearOption, sizeOption, outputOption});
    parser.addPositionalArgument(QStringLiteral("SAVE"), QStringLiteral("saved games to open, in order"),
                                 QStringLiteral("[SAVE...]"));
    if (auto exitCode = parseArguments(parser, arguments, 0, -1))
        return *exitCode;

    QSize size;
    if (!parseSize(parser.value(sizeOption), size)) {
        std::fprintf(stderr, "vantorel-cli: --size takes WIDTHxHEIGHT, each from 1 to %d\n", MaxSide);
        return ExitUsage;
    }
    // Every save is checked before anything is drawn, so a bad one leaves
    // no picture behind. Their tables, as the window will load them, give
    // the scale when none is typed.
    const QStringList saves = parser.positionalArguments();
    std::vector<chart::ScoreTable> tables;
    for (const QString &save : saves) {
        const save::SaveImage image = save::openSaveImage(vcl::coreFileName(save));
        if (image.form == save::SaveForm::Unreadable) {
            reportFailure(save, QString::fromStdString(image.error));
            return ExitBadInput;
        }
        if (!image.looksLikeSave())
            continue;
        if (const auto table = history::scoreTableOf(image.bytes.data(), image.bytes.size()))
            tables.push_back(*table);
    }
    std::optional<QString> maxText;
    if (parser.isSet(maxOption)) {
        maxText = parser.value(maxOption);
    } else if (!saves.isEmpty()) {
        // As vantorel does with the same saves, so the pictures agree.
        maxText = QString::number(chart::fittingMaxScore(tables));
        std::fprintf(stderr, "vantorel-cli: --max %s\n", qPrintable(*maxText));
    }

    HiddenWindow window;
    if (size != QSize(FormMain->ClientWidth(), FormMain->ClientHeight())) {
        FormMain->SetClientSize(size.width(), size.height());
        window.settle();
    }
    if (maxText) {
        FormMain->MemoMaxScore->SetText(*maxText);
        window.settle();
    }
    if (parser.isSet(clearOption)) {
        FormMain->ButtonClear->Click();
        window.settle();
    }
    for (const QString &save : saves) {
        vcl::TOpenDialog::ExecuteHook = [&save](const vcl::TOpenDialog &) { return save; };
        FormMain->Open->Click();
        window.settle();
    }

    // The picture goes through a file of our own: the PNG writer does not
    // see a write that a full disk cuts short, the file's close does. A file
    // that cannot be opened is left as it is; what was written of a picture
    // that failed is removed, unless OUT is a device or a pipe.
    const QString output = parser.value(outputOption);
    QFile file(output);
    const bool written = file.open(QIODevice::WriteOnly) && FormMain->ClientImage().save(&file, "PNG");
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        if (file.error() != QFileDevice::OpenError && QFileInfo(output).isFile())
            QFile::remove(output);
        reportFailure(output, QStringLiteral("cannot write the picture"));
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
