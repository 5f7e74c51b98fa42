// vantorel-cli saves: the save folders Vantorel finds on this computer, one
// per line with its kind, then the newest saves in them, newest first, with
// the game's turn and year from each save's score history. It is how a player
// checks what the window's dialog offers, and how a script finds the latest
// autosave.
#include "cli/commands.h"

#include "vcl/qt/qtpeers.h"

#include "core/filenames.h"
#include "core/savefile.h"
#include "core/savefolders.h"
#include "core/scorehistory.h"


#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace cli {

namespace {

using savefolders::SaveFolder;
using savefolders::SaveFolderKind;
using savefolders::findSaveFolders;
using savefolders::saveFolderTag;

// Saves listed when --count is not given: a screenful.
constexpr int DefaultCount = 10;

struct SaveFile {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
};

bool hasSaveExtension(const std::filesystem::path &path)
{
    const std::string extension = path.extension().string();
    return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 's'
        && (extension[2] | 0x20) == 'a' && (extension[3] | 0x20) == 'v';
}

// The .SAV files (any case) directly in the folders; a folder or file that
// cannot be read is passed over.
std::vector<SaveFile> savesIn(const std::vector<SaveFolder> &folders)
{
    std::vector<SaveFile> saves;
    for (const SaveFolder &folder : folders) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder.path, error), end; !error && it != end; it.increment(error)) {
            std::error_code fileError;
            if (!hasSaveExtension(it->path()) || !it->is_regular_file(fileError))
                continue;
            const auto modified = it->last_write_time(fileError);
            if (!fileError)
                saves.push_back({it->path(), modified});
        }
    }
    // Newest first; saves of one moment by name, so that runs agree.
    std::sort(saves.begin(), saves.end(), [](const SaveFile &a, const SaveFile &b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
    });
    return saves;
}

QString utcTime(std::filesystem::file_time_type time)
{
    const auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// "turn<TAB>year" of the newest entry of the save's score history, or "-" for
// both when the save cannot be read or has none.
QString turnAndYear(const std::filesystem::path &path)
{
    const save::SaveImage image = save::openSaveImage(filenames::fromPath(path));
    if (!image.looksLikeSave())
        return QStringLiteral("-\t-");
    const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size());
    if (!section || section->entries.empty())
        return QStringLiteral("-\t-");
    const history::Entry &newest = section->entries.back();
    return QStringLiteral("%1\t%2").arg(newest.turn).arg(newest.year);
}

} // namespace

int runSaves(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the save folders Vantorel finds, one per line as KIND<TAB>FOLDER, in the order the "
        "window's file dialog offers them; then, after an empty line, the newest saves in them, "
        "newest first, as MODIFIED<TAB>TURN<TAB>YEAR<TAB>FILE: the time the save was written (UTC), "
        "the turn and the game year (negative for BC) of the newest entry of its score history, or "
        "\"-\" when it has none. KIND is conquests, conquests-auto, ptw or civ3. It looks where the "
        "window does: the game's registry keys (in Wine and Proton prefixes outside Windows), every "
        "Steam library and GOG's folder."));
    const QCommandLineOption countOption({QStringLiteral("n"), QStringLiteral("count")},
                                         QStringLiteral("list the N newest saves (default %1; 0 lists only the folders)").arg(DefaultCount),
                                         QStringLiteral("N"));
    const QCommandLineOption kindOption(QStringLiteral("kind"),
                                        QStringLiteral("only folders of this kind, such as conquests-auto"),
                                        QStringLiteral("KIND"));
    parser.addOption(countOption);
    parser.addOption(kindOption);
    if (auto exitCode = parseArguments(parser, arguments, 0, 0))
        return *exitCode;

    int count = DefaultCount;
    if (parser.isSet(countOption)) {
        bool ok = false;
        count = parser.value(countOption).toInt(&ok);
        if (!ok || count < 0) {
            std::fprintf(stderr, "vantorel-cli: --count takes a whole number from 0 up\n");
            return ExitUsage;
        }
    }
    std::vector<SaveFolder> folders = findSaveFolders();
    if (parser.isSet(kindOption)) {
        const QString kind = parser.value(kindOption);
        const SaveFolderKind kinds[] = {SaveFolderKind::ConquestsSaves, SaveFolderKind::ConquestsAutosaves,
                                        SaveFolderKind::PtwSaves, SaveFolderKind::Civ3Saves};
        if (std::none_of(std::begin(kinds), std::end(kinds),
                         [&](SaveFolderKind k) { return kind == QLatin1String(saveFolderTag(k)); })) {
            std::fprintf(stderr, "vantorel-cli: unknown kind '%s': conquests, conquests-auto, ptw or civ3\n",
                         qPrintable(kind));
            return ExitUsage;
        }
        std::erase_if(folders, [&](const SaveFolder &folder) { return kind != QLatin1String(saveFolderTag(folder.kind)); });
    }
    if (folders.empty()) {
        // Not a failure: the question was answered, and scripts go on.
        std::fprintf(stderr, "vantorel-cli: no save folders found\n");
        return ExitOk;
    }

    QString out;
    for (const SaveFolder &folder : folders)
        out += QLatin1String(saveFolderTag(folder.kind)) + u'\t' + vcl::qt::toQFileName(vcl::PathToString(folder.path)) + u'\n';
    const std::vector<SaveFile> saves = savesIn(folders);
    if (count > 0 && !saves.empty()) {
        out += u'\n';
        for (size_t i = 0; i < saves.size() && i < size_t(count); ++i) {
            out += utcTime(saves[i].modified) + u'\t' + turnAndYear(saves[i].path) + u'\t'
                + vcl::qt::toQFileName(vcl::PathToString(saves[i].path)) + u'\n';
        }
    }
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (saves.empty())
        std::fprintf(stderr, "vantorel-cli: no saves in these folders\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        reportFailure(QStringLiteral("stdout"), QStringLiteral("cannot write the list"));
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
