// Vantorel's entry: read the command line, create the main window, do what
// the command line asks of it and run until it is closed.
//
// The application object lives in this scope, so the window and its
// components are destroyed when Run has returned (or creation has failed),
// before the entry returns and while Qt is whole. The command line is read
// once the Qt application exists, when Qt has taken its own options out.
#include "app_commandline.h"
#include "formchart/formchart.h"

#include "vcl/forms.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    int result = app::ExitOk;
    try {
        vcl::Application->Initialize();
        QTextStream out(stdout);
        QTextStream err(stderr);
        const app::CommandLine line = app::parseCommandLine(QCoreApplication::arguments(), out, err);
        if (line.exitCode) {
            result = *line.exitCode;
        } else {
            vcl::Application->CreateForm(FormMain);
            app::applyCommandLine(*FormMain, line);
            vcl::Application->Run();
        }
    } catch (const vcl::Exception &exception) {
        vcl::Application->ShowException(exception);
    }
    return result;
}
