// The tests' way from the layer's controls to the widgets that show them.
#include "vcl/qt/qtpeers.h"

#include "vcl/forms.h"

namespace vcl::qt {

QWidget *widgetOf(const TControl &control)
{
    return peerWidget(control.Peer());
}

QWidget *windowOf(const TForm &form)
{
    return peerWindow(form.FormPeer());
}

QMenuBar *menuBarOf(const TForm &form)
{
    return peerMenuBar(form.FormPeer());
}

} // namespace vcl::qt
