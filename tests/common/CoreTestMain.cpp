#include "Scripting/ComputedFields.h"
#include "TestProcess.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Runtime tests run with only a QCoreApplication, as the runtime's model code must, and
// with the headless desktop: the clipboard and the openers refuse.
int main(int argc, char **argv)
{
    const brevastol::test::TestProcess process;
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    ::testing::InitGoogleTest(&argc, argv);
    return brevastol::test::TestProcess::exitCode(RUN_ALL_TESTS());
}
