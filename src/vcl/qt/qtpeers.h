// What the Qt backend shows of itself, for the tests that drive the real
// widgets. Nothing of the program includes this header.
#pragma once

#include "vcl/platform.h"

#include <QImage>
#include <QString>

class QMenuBar;
class QWidget;

namespace vcl {
class TControl;
class TForm;
} // namespace vcl

namespace vcl::qt {

// The widget that shows the control; for a form, its client area. Null for
// a control without a window of its own (a bevel).
QWidget *widgetOf(const TControl &control);
// The form's top-level window, and its menu bar.
QWidget *windowOf(const TForm &form);
QMenuBar *menuBarOf(const TForm &form);

// The same for peers, as the backend knows them.
QWidget *peerWidget(const TControlPeer *peer);
QWidget *peerWindow(const TFormPeer *peer);
QMenuBar *peerMenuBar(const TFormPeer *peer);

QRgb toQRgb(TColor color);
// A copy of the surface as a Qt image, and back.
QImage toQImage(const TSurface &surface);
TSurface fromQImage(const QImage &image);

// Texts and file names between the layer and Qt: text is UTF-8; a file
// name is the file system's own bytes outside Windows.
QString toQString(const String &text);
String fromQString(const QString &text);
QString toQFileName(const String &name);
String fromQFileName(const QString &name);

} // namespace vcl::qt
