// Vantorel's entry: read the command line, create the main window, do what
// the command line asks of it and run until it is closed.
//
// The application object lives in this scope, so the window and its
// components are destroyed when Run has returned (or creation has failed),
// before the entry returns and while the system's side is whole. The command
// line is read once, before the system starts, and handed to it; what the
// system leaves once it has taken its own options out (Qt's -platform and
// -style) is ours.
#include "app_commandline.h"
#include "formchart/formchart.h"

#include "core/cmdline.h"
#include "vcl/forms.h"

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    cmdline::SystemArguments programLine(cmdline::programArguments(argc, argv));
    vcl::TApplication application(programLine.argc(), programLine.argv());
    int result = app::ExitOk;
    try {
        vcl::Application->Initialize();
        std::string out, err;
        const app::CommandLine line = app::parseCommandLine(programLine.left(), out, err);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        std::fwrite(err.data(), 1, err.size(), stderr);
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
