// Vantorel's start-up as the program runs it, up to its first frame as the
// layer sees it: the first time the system asks for the window's client
// area after Show (TForm::SystemPaint), the surface painted and ready to be
// shown. Timed as a whole process by bench/startup.sh. Only the layer's
// interface is used, so the program builds with any backend.
#include "formchart/formchart.h"

#include "vcl/forms.h"
#include "vcl/platform.h"

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    bool shown = false;
    vcl::TForm::SystemPaintHook = [&shown](vcl::TForm &form) {
        if (shown)
            return;
        shown = true;
        // The frame is on its way to the screen once the paint returns: the
        // run ends from the message loop, as a user's close would.
        vcl::Platform().Post([&form] { form.Close(); });
    };
    try {
        vcl::Application->Initialize();
        vcl::Application->CreateForm(FormMain);
        vcl::Application->Run();
    } catch (const vcl::Exception &exception) {
        vcl::Application->ShowException(exception);
    }
    vcl::TForm::SystemPaintHook = nullptr;
    return shown ? 0 : 1;
}
