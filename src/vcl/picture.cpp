// The system encodes the picture; the writing is the same on every system.
#include "vcl/picture.h"

#include "vcl/platform.h"

#include "core/wholefile.h"

namespace vcl {

String SavePng(const TSurface &picture, const String &fileName)
{
    const std::optional<std::vector<uint8_t>> png = Platform().EncodePng(picture);
    if (!png)
        return "the picture cannot be encoded";
    return wholefile::write(fileName, std::string_view(reinterpret_cast<const char *>(png->data()), png->size()));
}

} // namespace vcl
