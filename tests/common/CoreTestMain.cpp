#include "Scripting/ComputedFields.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Runtime tests run with only a QCoreApplication, as the runtime's model code must, and
// with the headless desktop: the clipboard and the openers refuse.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
