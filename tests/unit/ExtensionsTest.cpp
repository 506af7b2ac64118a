// The extension exchange's payloads, read from a peer that may send anything.
#include "wire/Extensions.h"

#include <gtest/gtest.h>

using namespace korvane;

TEST(ExtensionRequest, keepsPlainNamesOnceAndDropsTheRest)
{
    EXPECT_EQ(extensions::ParseRequest("label-web\r\nhistory\nlabel-web\r\n\r\nBad Name\r\nx=y\r\n" + QByteArray(65, 'a')),
              (QList<QByteArray>{"label-web", "history"}));
    EXPECT_EQ(extensions::ParseRequest(extensions::MakeRequest({"label-web", "search"})),
              (QList<QByteArray>{"label-web", "search"}));
    QByteArray many;
    for (int i = 0; i < 100; ++i)
        many += "n" + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(extensions::ParseRequest(many).size(), extensions::kMaxLines);
}

TEST(ExtensionAnswer, readsNameValueLinesUnderItsBounds)
{
    const QMap<QByteArray, QByteArray> offered{{"label-web", ":8888"}, {"history", ""}};
    EXPECT_EQ(extensions::ParseAnswer(extensions::MakeAnswer(offered)), offered);
    // A value may hold "=" and GBK; a line without "=", a bad name or an oversized value is left out.
    const QByteArray gbkValue("\xC9\xE8\xB1\xB8=1", 6);
    EXPECT_EQ(extensions::ParseAnswer("a=" + gbkValue + "\r\nnovalue\r\nBAD=1\r\nbig=" + QByteArray(1025, 'x')),
              (QMap<QByteArray, QByteArray>{{"a", gbkValue}}));
    EXPECT_TRUE(extensions::ParseAnswer("").isEmpty());
}
