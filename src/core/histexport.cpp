// The Histograph's SVG and CSV writers.
//
// The SVG draws each primitive of the scene as the canvas does, in the same
// order: a pixel (x, y) of the canvas is the square from (x, y) to (x + 1,
// y + 1) of the SVG, so a 1-pixel line runs through the middle of its pixels
// and the lines' transform adds half a pixel to the scene's.
#include "core/histexport.h"

#include "core/csv.h"
#include "core/numbertext.h"

#include <cmath>
#include <cstdio>

namespace histexport {

namespace {

using histscene::Colour;

std::string hexColour(Colour colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                  unsigned((colour >> 16) & 0xFF));
    return text;
}

// A coordinate or factor: the shortest decimal that reads back the same.
std::string number(double value)
{
    if (value == 0 || !std::isfinite(value))
        return "0";
    return numbertext::shortest(value);
}

void append(std::string &svg, const histscene::FillRect &fill)
{
    const histscene::Rect &r = fill.rect;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    svg += "<rect x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) + "\" width=\""
        + std::to_string(r.width()) + "\" height=\"" + std::to_string(r.height()) + "\" fill=\""
        + hexColour(fill.colour) + "\"/>\n";
}

void append(std::string &svg, const histscene::Line &line)
{
    // Along a row or a column, from the first pixel's edge to the last one's;
    // any other line from centre to centre.
    double x1 = line.from.x + 0.5, y1 = line.from.y + 0.5, x2 = line.to.x + 0.5, y2 = line.to.y + 0.5;
    if (line.from.y == line.to.y) {
        x1 = line.to.x >= line.from.x ? line.from.x : line.to.x + 1;
        x2 = line.to.x >= line.from.x ? line.to.x : line.from.x + 1;
    } else if (line.from.x == line.to.x) {
        y1 = line.to.y >= line.from.y ? line.from.y : line.to.y + 1;
        y2 = line.to.y >= line.from.y ? line.to.y : line.from.y + 1;
    }
    svg += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2)
        + "\" stroke=\"" + hexColour(line.colour) + "\" stroke-width=\"1\"/>\n";
}

void append(std::string &svg, const histscene::Polyline &line)
{
    const histscene::Transform &t = line.transform;
    svg += "<polyline data-civ=\"" + std::to_string(line.civ) + "\" transform=\"matrix(" + number(t.scaleX) + " 0 0 "
        + number(t.scaleY) + " " + number(t.offsetX + 0.5) + " " + number(t.offsetY + 0.5) + ")\" points=\"";
    for (size_t k = 0; k < line.turns.size(); ++k) {
        if (k > 0)
            svg += ' ';
        svg += std::to_string(line.turns[k]);
        svg += ',';
        svg += histseries::valueText(line.values[k]);
    }
    svg += "\" fill=\"none\" stroke=\"" + hexColour(line.colour)
        + "\" stroke-width=\"2\" stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\"><title>"
        + xmlEscaped(line.name) + "</title></polyline>\n";
}

void append(std::string &svg, const histscene::Text &text)
{
    static constexpr const char *Anchors[] = {"start", "middle", "end"};
    // The scene places a text by its top; SVG by its baseline, which lies
    // about four fifths of the line's height down.
    const int32_t baseline = text.y + int32_t(std::lround(text.height * 0.8));
    svg += "<text x=\"" + std::to_string(text.x) + "\" y=\"" + std::to_string(baseline) + "\" fill=\""
        + hexColour(text.colour) + "\" font-family=\"sans-serif\" font-size=\""
        + number(std::round(text.height * 7.5) / 10) + "\" text-anchor=\"" + Anchors[int(text.align)] + "\">"
        + xmlEscaped(text.text) + "</text>\n";
}

void appendAll(std::string &svg, const std::vector<histscene::Primitive> &primitives)
{
    for (const histscene::Primitive &primitive : primitives)
        std::visit([&](const auto &p) { append(svg, p); }, primitive);
}

}  // namespace

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

std::string svgOf(const histscene::Scene &scene, bool overlay)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(scene.width) + "\" height=\""
        + std::to_string(scene.height) + "\" viewBox=\"0 0 " + std::to_string(scene.width) + " "
        + std::to_string(scene.height) + "\">\n";
    appendAll(svg, scene.base);
    if (overlay)
        appendAll(svg, scene.overlay);
    svg += "</svg>\n";
    return svg;
}

std::string csvOf(const histscene::Scene &scene)
{
    std::string csv = "turn,year,civ,name,value\n";
    const std::vector<const histscene::Polyline *> lines = scene.lines();
    std::vector<std::string> heads;
    for (const histscene::Polyline *line : lines)
        heads.push_back(',' + std::to_string(line->civ) + ',' + csv::field(line->name) + ',');
    // Each line's rows are in turn order: walk them all together.
    std::vector<size_t> next(lines.size(), 0);
    for (size_t turn = 0; turn < scene.years.size(); ++turn) {
        std::string head;
        for (size_t i = 0; i < lines.size(); ++i) {
            const histscene::Polyline &line = *lines[i];
            while (next[i] < line.turns.size() && line.turns[next[i]] < int32_t(turn))
                ++next[i];
            if (next[i] == line.turns.size() || line.turns[next[i]] != int32_t(turn))
                continue;
            if (head.empty())
                head = std::to_string(turn) + ',' + std::to_string(scene.years[turn]);
            csv += head;
            csv += heads[i];
            csv += histseries::valueText(line.values[next[i]]);
            csv += '\n';
        }
    }
    return csv;
}

}  // namespace histexport
