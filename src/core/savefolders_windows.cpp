// The Windows registry as a source of save folders: the machine's own
// registry, read through winregistry.h, answers GameRegistry's questions, and
// a Windows folder is a folder of this machine as it stands.
#include "core/savefolders.h"

#include "core/filenames.h"
#include "core/utf.h"
#include "core/winregistry.h"

namespace savefolders {

namespace {

class WindowsRegistry final : public GameRegistry {
public:
    std::optional<std::string> readString(RegistryView view, std::string_view key,
                                          std::string_view valueName) const override
    {
        const auto opened = winreg::Key::open(winreg::Root::LocalMachine, utf::wideFromUtf8(key),
                                              view == RegistryView::Bits32 ? winreg::View::Bits32
                                                                           : winreg::View::Bits64);
        if (!opened)
            return std::nullopt;
        // Windows compares value names without regard to case by itself.
        const winreg::Value value = opened->read(utf::wideFromUtf8(valueName));
        if (value.kind != winreg::Value::Text && value.kind != winreg::Value::ExpandableText)
            return std::nullopt;
        return utf::utf8FromWide(value.text);
    }

    std::filesystem::path hostFolder(std::string_view windowsFolder) const override
    {
        std::error_code ec;
        const std::filesystem::path folder = filenames::toPath(std::string(windowsFolder));
        if (!std::filesystem::is_directory(folder, ec))
            return {};
        const std::filesystem::path canonical = std::filesystem::canonical(folder, ec);
        return ec ? std::filesystem::path() : canonical;
    }
};

} // namespace

std::unique_ptr<GameRegistry> windowsGameRegistry()
{
    return std::make_unique<WindowsRegistry>();
}

} // namespace savefolders
