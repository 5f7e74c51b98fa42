// The conversions of sysutils.h: names go through the core's file names, so
// the window and the core agree on every name on every system.
#include "vcl/sysutils.h"

#include "core/filenames.h"
#include "core/textcase.h"

namespace vcl {

bool SameText(std::string_view a, std::string_view b)
{
    return textcase::sameAscii(a, b);
}

String PathToString(const files::Path &path)
{
    return filenames::fromPath(path);
}

files::Path StringToPath(const String &text)
{
    return filenames::toPath(text);
}

bool DirectoryExists(const String &name)
{
    return !name.empty() && files::isDirectory(StringToPath(name));
}

bool FileExists(const String &name)
{
    return !name.empty() && files::isRegularFile(StringToPath(name));
}

} // namespace vcl
