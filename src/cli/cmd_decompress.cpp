// vantorel-cli decompress SAVE OUT: the plain image of a saved game, the bytes
// in which the window looks for the score history. The save is opened as the
// window opens it (core/savefile.h): a compressed save is decoded, a plain
// save (first byte "C") is its own image.
//
// What is left here is the writing, as core/wholefile.h does it for every
// file a user names: OUT is replaced only once the image is whole, so a
// failure leaves no partial OUT behind, and an OUT that existed before is
// kept as it was.
#include "cli/commands.h"

#include "core/savefile.h"
#include "core/wholefile.h"

#include <string>
#include <string_view>

namespace cli {

int runDecompress(const std::vector<std::string> &arguments)
{
    cmdline::Parser parser;
    parser.setDescription(
        "Writes the plain image of a saved game to OUT: a compressed save is decompressed, a "
        "plain one copied. OUT is replaced only once the image is whole.");
    parser.addArgument({"SAVE", "a Civilization III saved game (.SAV)", ""});
    parser.addArgument({"OUT", "the file to write the image to", ""});
    if (auto exitCode = parseArguments(parser, arguments, 2, 2))
        return *exitCode;
    const std::string &savePath = parser.positionalArguments().at(0);
    const std::string &outPath = parser.positionalArguments().at(1);

    // The part of an image that a damaged save still gives is enough for the
    // chart, but not for OUT: a file that looks whole and is not. Nothing
    // of OUT is touched then.
    const save::SaveImage image = save::openSaveImage(savePath);
    if (!image.complete) {
        reportFailure(save::failedFile(image, savePath), save::saveFailureText(image));
        return ExitBadInput;
    }
    const std::string_view bytes(reinterpret_cast<const char *>(image.bytes.data()), image.bytes.size());
    if (const std::string error = wholefile::write(outPath, bytes); !error.empty()) {
        reportFailure(outPath, "cannot be written: " + error);
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace cli
