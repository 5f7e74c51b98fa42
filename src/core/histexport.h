// The Histograph's exports, drawn from the same scene as the window: the
// picture in vectors (SVG) and the table of what is shown (CSV).
#pragma once

#include "core/histscene.h"

#include <string>
#include <string_view>

namespace histexport {

// The scene as an SVG document (UTF-8). Each civilization's line is one
// <polyline data-civ="N"> with a <title> holding its name; its points are
// the data themselves, "turn,value" pairs written as valueText writes them,
// inside a group whose transform maps data to the picture, drawn 1 pixel wide
// whatever the transform (vector-effect: non-scaling-stroke). With overlay,
// the cursor and read-out are drawn too.
std::string svgOf(const histscene::Scene &scene, bool overlay = false);

// What the scene shows as CSV: "turn,year,civ,name,value", one row per shown
// civilization per turn that lists it, by turn and then by civilization;
// names quoted as RFC 4180 needs, values as in the SVG.
std::string csvOf(const histscene::Scene &scene);

// text with &, <, >, " and ' escaped for XML; a character XML 1.0 forbids
// (a control character but tab and line breaks) becomes U+FFFD.
std::string xmlEscaped(std::string_view text);

}  // namespace histexport
