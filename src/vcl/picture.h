// Pictures written to files.
#pragma once

#include "vcl/graphics.h"
#include "vcl/sysutils.h"

namespace vcl {

// Writes the picture as a PNG file, encoded by the system. The file is
// replaced whole or not at all: a file of that name that cannot be written
// stays as it was, and nothing half-written is left (core/wholefile.h).
// Returns an empty text, or why the file could not be written.
String SavePng(const TSurface &picture, const String &fileName);

} // namespace vcl
