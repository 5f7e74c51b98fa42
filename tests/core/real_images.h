// The plain images of the real saves in tests/data/saves, decoded once per
// test program: several tests read each of them.
#pragma once

#include "core/filenames.h"
#include "core/savefile.h"
#include "support/support.h"

#include <map>
#include <string>
#include <vector>

namespace realimages {

// The image of the real save called name; empty when it cannot be read whole.
inline const std::vector<uint8_t> &image(const std::string &name)
{
    static std::map<std::string, std::vector<uint8_t>> images;
    const auto found = images.find(name);
    if (found != images.end())
        return found->second;
    save::SaveImage read = save::openSaveImage(filenames::fromPath(support::savePath(name)));
    if (!read.complete)
        read.bytes.clear();
    return images.emplace(name, std::move(read.bytes)).first->second;
}

}  // namespace realimages
