// Vantorel's start-up as the program runs it, ending at the first frame the
// form paints, drawn through the layer alone so that it builds over either
// backend. Timed as a whole process by bench/startup-wine.sh, against
// startup_bare_win32.exe.
#include "formchart/formchart.h"

#include "vcl/forms.h"
#include "vcl/platform.h"

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    try {
        vcl::Application->Initialize();
        vcl::Application->CreateForm(FormMain);
        // The posted call runs once the system has been handed the frame.
        FormMain->OnPaint = [paint = FormMain->OnPaint](vcl::TObject *sender) {
            if (paint)
                paint(sender);
            vcl::Platform().Post([] { FormMain->Close(); });
        };
        vcl::Application->Run();
    } catch (const vcl::Exception &exception) {
        vcl::Application->ShowException(exception);
    }
    return 0;
}
