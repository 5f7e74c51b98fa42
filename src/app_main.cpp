// Vantorel's entry: create the main window and run until it is closed.
//
// The application object lives in this scope, so the window and its
// components are destroyed when Run has returned (or creation has failed),
// before the entry returns and while Qt is whole.
#include "formchart/formchart.h"

#include "vcl/forms.h"

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    try {
        vcl::Application->Initialize();
        vcl::Application->CreateForm(FormMain);
        vcl::Application->Run();
    } catch (const vcl::Exception &exception) {
        vcl::Application->ShowException(exception);
    }
    return 0;
}
