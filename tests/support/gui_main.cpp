// Entry of the GUI test executables: one QApplication for all cases, on the
// offscreen platform unless the caller chose another.
#include "vcl/forms.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vcl::TApplication application;  // before app goes: it takes the forms left open
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
