// vantorel-cli decompress SAVE OUT: the plain image of a saved game, the bytes
// in which the window looks for the score history. The save is opened as the
// window opens it (core/savefile.h): a compressed save is decoded, a plain
// save (first byte "C") is its own image.
//
// What is left here is the writing: the image goes to a new file next to OUT
// and is renamed to OUT only once it is whole, so a failure leaves no partial
// OUT behind, and an OUT that existed before is kept as it was.
#include "cli/commands.h"

#include "vcl/qt/qtpeers.h"

#include "core/savefile.h"


#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

namespace {

// A new file in OUT's folder, removed again unless commit() renames it to
// OUT. It is created only here (never over an existing file), with the
// permissions of an OUT that exists, else the usual ones for a new file.
class PartFile {
public:
    explicit PartFile(const QString &out) : m_out(out) {}
    ~PartFile()
    {
        if (!m_committed && !m_path.isEmpty())
            QFile::remove(m_path);
    }

    // Creates the file and leaves it open in `file`. Returns an empty string,
    // or why the file cannot be created.
    QString create(QFile &file)
    {
        const QFileInfo out(m_out);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = QStringLiteral(".%1.part-%2")
                                     .arg(out.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            file.setFileName(out.absolutePath() + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                m_path = file.fileName();
                if (out.exists())
                    file.setPermissions(out.permissions());
                return {};
            }
            if (!file.exists())
                return file.errorString();
        }
        return QStringLiteral("no free name for a temporary file");
    }

    QString path() const { return m_path; }

    // Puts the finished image in OUT's place. Returns an empty string, or why
    // that failed.
    QString commit()
    {
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_out).constData()) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        m_committed = true;
        return {};
    }

private:
    QString m_out;
    QString m_path;
    bool m_committed = false;
};

} // namespace

int runDecompress(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the plain image of a saved game to OUT: a compressed save is decompressed, a "
        "plain one copied. OUT is replaced only once the image is whole."));
    parser.addPositionalArgument(QStringLiteral("SAVE"), QStringLiteral("a Civilization III saved game (.SAV)"));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("the file to write the image to"));
    if (auto exitCode = parseArguments(parser, arguments, 2, 2))
        return *exitCode;
    const QString savePath = parser.positionalArguments().at(0);
    const QString outPath = parser.positionalArguments().at(1);

    // A save that cannot be opened at all is named before OUT is looked at.
    const save::SaveImage image = save::openSaveImage(vcl::qt::fromQFileName(savePath));
    if (image.form == save::SaveForm::Unreadable) {
        reportFailure(savePath, QString::fromStdString(save::saveFailureText(image)));
        return ExitBadInput;
    }

    PartFile partFile(outPath);
    QFile part;
    if (const QString error = partFile.create(part); !error.isEmpty()) {
        reportFailure(outPath, QStringLiteral("cannot be written: ") + error);
        return ExitBadInput;
    }
    // The part of an image that a damaged save still gives is enough for the
    // chart, but not for OUT: a file that looks whole and is not.
    if (!image.complete) {
        reportFailure(savePath, QString::fromStdString(save::saveFailureText(image)));
        return ExitBadInput;
    }
    const qint64 size = qint64(image.bytes.size());
    const bool written = part.write(reinterpret_cast<const char *>(image.bytes.data()), size) == size;
    part.close();
    if (!written || part.error() != QFileDevice::NoError) {
        reportFailure(outPath, QStringLiteral("cannot be written: ") + part.errorString());
        return ExitBadInput;
    }
    if (const QString error = partFile.commit(); !error.isEmpty()) {
        reportFailure(outPath, QStringLiteral("cannot be written: ") + error);
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
