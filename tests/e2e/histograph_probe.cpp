/*
 * Finds where the end-to-end tests point the mouse. legendSwatchOf compares two render pictures to
 * find a legend swatch, and vertexOf recomputes a curve's vertex with the same chart code the
 * window uses.
 */
#include "histograph_probe.h"

#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <cmath>

namespace e2e {

std::optional<QPoint> legendSwatchOf(const QImage &shown, const QImage &hidden)
{
    // Masking to the low 24 bits drops alpha, so only the colour is compared.
    constexpr QRgb HiddenGrey = 0xA0A0A0;
    constexpr int SwatchRun = 10;
    if (shown.size() != hidden.size())
        return std::nullopt;
    for (int y = 0; y < hidden.height(); ++y) {
        int run = 0;
        for (int x = 0; x < hidden.width(); ++x) {
            const bool grey =
                (hidden.pixel(x, y) & 0xFFFFFF) == HiddenGrey && (shown.pixel(x, y) & 0xFFFFFF) != HiddenGrey;
            run = grey ? run + 1 : 0;
            // A run counts only once it has ended, at the next pixel or at the edge. For example,
            // a run from x=20 to x=31 (12 pixels) returns x = 31 - 6 = 25.
            if (run >= SwatchRun && (x + 1 == hidden.width() || (hidden.pixel(x + 1, y) & 0xFFFFFF) != HiddenGrey))
                return QPoint(x - run / 2, y + 1);
        }
    }
    return std::nullopt;
}

QPoint vertexOf(const QString &saveFile, int entry, QSize client, int maxScore)
{
    const save::SaveImage image = save::openSaveImage(saveFile.toStdString());
    const std::optional<history::ScoreSection> section =
        history::readScoreSection(image.bytes.data(), image.bytes.size());
    // Entries are 1-based, so anything outside 1..chart::Entries gives the null point.
    if (!section || entry < 1 || entry > chart::Entries)
        return {};
    chart::ScoreTable table{};
    history::fillScoreTable(*section, table);
    // The plot size is the client size less the chart's margins.
    const chart::Point point = chart::curvePoints(table, client.width() - chart::WidthMargin,
                                                  client.height() - chart::HeightMargin, maxScore)
                                   .at(size_t(entry - 1));
    return QPoint(int(std::lround(point.x)), int(std::lround(point.y)));
}

} // namespace e2e
