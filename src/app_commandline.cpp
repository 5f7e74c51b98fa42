// Reads vantorel's command line and has the window act on it.
#include "app_commandline.h"

#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "formchart/formchart.h"
#include "vcl/forms.h"

#include <QCommandLineParser>
#include <QFile>

#include <vector>

namespace app {

namespace {

const QString UsageLine = QStringLiteral("Usage: vantorel [--max N] [SAVE...]");

// The scale that fits the score tables these saves load, each taken as
// LoadSave takes it. A save that gives none adds nothing.
int32_t fittingMaxScoreOf(const QStringList &saves)
{
    std::vector<chart::ScoreTable> tables;
    for (const QString &save : saves) {
        const save::SaveImage image = save::openSaveImage(vcl::coreFileName(save));
        if (!image.looksLikeSave())
            continue;
        if (const auto table = history::scoreTableOf(image.bytes.data(), image.bytes.size()))
            tables.push_back(*table);
    }
    return chart::fittingMaxScore(tables);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Charts the score history of Civilization III saved games. Each SAVE is opened in turn\n"
        "as File > Open Civ III Save opens it, so compressed saves are drawn over each other."));
    // Not addHelpOption: its --help-all would promise Qt's options, which
    // only Qt's own help, and its exit, can list.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    const QCommandLineOption max(
        QStringLiteral("max"),
        QStringLiteral("the text to type into the MaxScore box first; with saves and without "
                       "it, the box gets the smallest multiple of 1000 that holds every curve"),
        QStringLiteral("N"));
    parser.addOptions({help, version, max});
    parser.addPositionalArgument(QStringLiteral("SAVE"), QStringLiteral("saved games to open, in order"),
                                 QStringLiteral("[SAVE...]"));

    CommandLine line;
    if (!parser.parse(arguments)) {
        err << "vantorel: " << parser.errorText() << '\n' << UsageLine << '\n';
        err.flush();
        line.exitCode = ExitUsage;
        return line;
    }
    if (parser.isSet(help)) {
        // Qt names the program by the path it was started with.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')), UsageLine);
        out << text;
        if (!text.endsWith(QLatin1Char('\n')))
            out << '\n';
        out.flush();
        line.exitCode = ExitOk;
        return line;
    }
    if (parser.isSet(version)) {
        out << "vantorel " << VANTOREL_VERSION << '\n';
        out.flush();
        line.exitCode = ExitOk;
        return line;
    }
    if (parser.isSet(max))
        line.maxText = parser.value(max);
    line.saves = parser.positionalArguments();
    return line;
}

void applyCommandLine(TFormMain &form, const CommandLine &line)
{
    std::optional<QString> maxText = line.maxText;
    if (!maxText && line.saves.isEmpty())
        return;
    // The scale is set before the saves are opened, as a user would type it.
    if (!maxText)
        maxText = QString::number(fittingMaxScoreOf(line.saves));
    // The window's first paint comes first, as it does before a user acts.
    vcl::Application->ProcessMessages();
    form.SetMaxScoreText(*maxText);
    vcl::Application->ProcessMessages();
    form.OpenSaveFiles(line.saves);
}

} // namespace app
