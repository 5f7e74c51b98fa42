// The program's entry with a start-up that fails: its form description is
// looked up where there is none, so creating the main window throws. The
// real-display suite checks what a user sees then and how the process ends.
#include "formchart/formchart.h"

#include "vcl/forms.h"

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    try {
        vcl::Application->Initialize();
        vcl::Application->DescriptionFolder = "/nonexistent";
        vcl::Application->CreateForm(FormMain);
        vcl::Application->Run();
    } catch (const vcl::Exception &exception) {
        vcl::Application->ShowException(exception);
    }
    return 0;
}
