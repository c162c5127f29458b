#include <QCoreApplication>
#include <gtest/gtest.h>

// Runtime tests run with only a QCoreApplication, as the runtime's model code must.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
