/*
 * Compares DigestText with the known lowercase MD5 hex of "" and "abc".
 */
#include "text/DigestText.h"

#include <gtest/gtest.h>

TEST(DigestText, IsLowerCaseMd5Hex)
{
    EXPECT_EQ(korvane::DigestText(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(korvane::DigestText("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
