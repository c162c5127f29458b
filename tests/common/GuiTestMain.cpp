#include "Kit/Views/LookStyle.h"
#include "Scripting/ComputedFields.h"
#include "Support/Views/WidgetDesktopHost.h"
#include "TestProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const brevastol::test::TestProcess process;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The programs' own style, so that what a test draws is what a user sees.
    brevastol::LookStyle::install();
    brevastol::ComputedFields::installAsDefault();
    brevastol::WidgetDesktopHost::install();
    ::testing::InitGoogleTest(&argc, argv);
    return brevastol::test::TestProcess::exitCode(RUN_ALL_TESTS());
}
