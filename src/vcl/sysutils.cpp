// The conversions of sysutils.h: names go through the core's file names, so
// the window and the core agree on every name on every system.
#include "vcl/sysutils.h"

#include "core/filenames.h"
#include "core/textcase.h"

#include <system_error>

namespace vcl {

bool SameText(std::string_view a, std::string_view b)
{
    return textcase::sameAscii(a, b);
}

String PathToString(const std::filesystem::path &path)
{
    return filenames::fromPath(path);
}

std::filesystem::path StringToPath(const String &text)
{
    return filenames::toPath(text);
}

bool DirectoryExists(const String &name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_directory(StringToPath(name), error);
}

bool FileExists(const String &name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(StringToPath(name), error);
}

} // namespace vcl
