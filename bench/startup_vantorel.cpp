// Vantorel's start-up as the program runs it, up to its first frame as the
// layer sees it: the form's first paint after Show, its surface ready to be
// handed to the system. Only the layer's interface is used, so the program
// builds over either backend; bench/startup.sh times it as a whole process
// against a bare Qt window, bench/startup-wine.sh against a bare Win32 one.
#include "formchart/formchart.h"

#include "vcl/forms.h"
#include "vcl/platform.h"

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    bool painted = false;
    try {
        vcl::Application->Initialize();
        vcl::Application->CreateForm(FormMain);
        FormMain->OnPaint = [paint = FormMain->OnPaint, &painted](vcl::TObject *sender) {
            if (paint)
                paint(sender);
            if (painted)
                return;
            painted = true;
            // The posted call runs from the message loop once the system has
            // been handed the frame, and ends the run as a user's close would.
            vcl::Platform().Post([] { FormMain->Close(); });
        };
        vcl::Application->Run();
    } catch (const vcl::Exception &exception) {
        vcl::Application->ShowException(exception);
    }
    return painted ? 0 : 1;
}
