// The main of the end-to-end tests: Qt's sockets and processes want a QCoreApplication.
// "--postgres=ADDRESS" runs them on PostgreSQL (see ScratchPostgres.h).
#include "ScratchPostgres.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    korvane::testing::UsePostgresArgument(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
