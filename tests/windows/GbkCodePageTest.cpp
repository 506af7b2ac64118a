// Runs on Linux (iconv) and under Wine (code page 936): both sides must give the same answers.
#include "platform/GbkCodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace korvane::platform;

struct Pair
{
    const char* utf8;
    std::string gbk;
};

TEST(GbkCodePage, ConvertsBothWays)
{
    const Pair pairs[] = {
        {"", ""},
        {"Korvane v1.2", "Korvane v1.2"},
        {"一键分享", "\xD2\xBB\xBC\xFC\xB7\xD6\xCF\xED"},
        {"设备 客户端.exe", "\xC9\xE8\xB1\xB8 \xBF\xCD\xBB\xA7\xB6\xCB.exe"},
        {"　全角", "\xA1\xA1\xC8\xAB\xBD\xC7"}, // the full-width blank
        {"丂", "\x81\x40"},                     // the first double-byte character
        {"\xEF\xA8\x8C", "\xFE\x40"},           // U+FA0C, a compatibility ideograph
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(Utf8ToGbk(pair.utf8), pair.gbk) << pair.utf8;
        EXPECT_EQ(GbkToUtf8(pair.gbk), std::string(pair.utf8)) << pair.utf8;
    }
}

TEST(GbkCodePage, WhatTheOtherSideCannotHoldGivesNothing)
{
    for (const std::string gbk : {"\x81", "a\x81", "\x81\x30", "\x81\x7F", "\xFF", "\xFF\x40"})
        EXPECT_EQ(GbkToUtf8(gbk), std::nullopt) << testing::PrintToString(gbk);
    for (const std::string utf8 :
         {"\xFF", "\xE4\xB8", "\xF0\x9F\x98\x80" /* an emoji */, "\xED\xA0\x80" /* a surrogate */})
        EXPECT_EQ(Utf8ToGbk(utf8), std::nullopt) << testing::PrintToString(utf8);
}

} // namespace
