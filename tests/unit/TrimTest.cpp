#include "text/Trim.h"

#include "TestText.h"

#include <gtest/gtest.h>

using korvane::Trim;

TEST(Trim, RemovesAsciiAndFullWidthBlanksAtBothEnds)
{
    EXPECT_EQ(Trim("  ab c  ").toByteArray(), "ab c");
    EXPECT_EQ(Trim(g(u"　设备　 ")).toByteArray(), g(u"设备"));
    EXPECT_EQ(Trim("   ").toByteArray(), "");
    EXPECT_EQ(Trim("").toByteArray(), "");
    EXPECT_EQ(Trim("\tx\t").toByteArray(), "\tx\t"); // only blanks, not tabs
}

TEST(Trim, KeepsADoubleByteCharacterEndingInA1)
{
    // B0 A1 is "啊"; its trail A1 followed by A1 A1 must not be read as a full-width blank.
    const QByteArray text = QByteArray("\xB0\xA1\xA1\xA1", 4);
    EXPECT_EQ(Trim(text).toByteArray(), QByteArray("\xB0\xA1", 2));
}
