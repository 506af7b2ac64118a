// Qt Sql wants a QCoreApplication. "--postgres=ADDRESS" runs the store tests on PostgreSQL.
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
