// Where a player's hand goes on the Histograph and on the main chart, found
// the same way for the Linux window and for vantorel.exe under Wine.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace e2e {

// Where to click to hide a civilization: the middle of the swatch of its
// legend entry, the one run of hidden grey, ten pixels or more, that hiding
// it brings (anti-aliased labels hold single pixels of that grey). `shown`
// and `hidden` are render's pictures without and with it hidden.
std::optional<QPoint> legendSwatchOf(const QImage &shown, const QImage &hidden);

// The vertex of a save's curve for an entry (1 to 540), where the main
// window draws it at this client size and maximum; a null point for a file
// without a score history.
QPoint vertexOf(const QString &saveFile, int entry, QSize client, int maxScore);

} // namespace e2e
