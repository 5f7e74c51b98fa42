// The conformance suite's entry: the layer's application object, started
// as a program starts it, around every case. Listing the cases starts
// nothing, so that it needs no display.
#include "vcl/forms.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vcl::TApplication application(argc, argv);
    if (!::testing::GTEST_FLAG(list_tests))
        vcl::Application->Initialize();
    return RUN_ALL_TESTS();
}
