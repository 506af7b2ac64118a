// The payloads of the search over every unit, read from a peer that may send anything.
#include "wire/SearchPayload.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane;

TEST(SearchRequest, carriesItsTagOffsetAndTextWholeAndRefusesBadNumbers)
{
    // The text is the rest of the payload: it may hold the separator itself.
    const search::Request request{7, 100, g(u"泵[&0&]1")};
    EXPECT_EQ(search::ParseRequest(search::MakeRequest(request)), request);
    const struct
    {
        QByteArray payload;
        bool reads;
    } cases[] = {
        {"1[&0&]0[&0&]SB", true},
        {"1[&0&]0[&0&]", true}, // an empty text reads; the server answers it as invalid
        {"1[&0&]1001[&0&]SB", false}, // past the cap
        {"-1[&0&]0[&0&]SB", false},
        {"1[&0&]x[&0&]SB", false},
        {"1234567890[&0&]0[&0&]SB", false},
        {"1[&0&]0", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search::ParseRequest(c.payload).has_value(), c.reads) << c.payload.constData();
}

TEST(SearchAnswer, roundTripsAPageAndLeavesOutWhatDoesNotRead)
{
    search::Page page;
    page.tag = 3;
    page.offset = 100;
    page.found = 1000;
    page.capped = true;
    page.hits = {{"12", "SB-1", g(u"水泵"), 10001, g(u"锅炉车间"), g(u"动力部")},
                 {"13", "SB-2", "", 10000, g(u"动力部"), ""}};
    EXPECT_EQ(search::ParseAnswer(search::MakeAnswer(page)), page);

    // Tabs and line ends inside a field travel as spaces, not as more fields or lines.
    search::Page tabbed;
    tabbed.found = 1;
    tabbed.hits = {{"5", "A\tB", "x\r\ny", 7, "u", "d"}};
    const std::optional<search::Page> read = search::ParseAnswer(search::MakeAnswer(tabbed));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->hits.size(), 1);
    EXPECT_EQ(read->hits[0].number, "A B");
    EXPECT_EQ(read->hits[0].name, "x  y");

    const std::optional<search::Page> mixed =
        search::ParseAnswer("1[&0&]0[&0&]ok[&0&]3[&0&]1000[&0&]0[&0&]"
                            "1\tA\tn\t5\tu\td\r\nbroken line\r\n\tA\tn\t5\tu\td\r\n2\tB\tn\t0\tu\td\r\n3\tC\tn\t6\tu");
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->hits.size(), 2);
    EXPECT_EQ(mixed->hits[0].deviceId, "1");
    EXPECT_EQ(mixed->hits[1].deviceId, "3");
    EXPECT_TRUE(mixed->hits[1].departmentName.isEmpty());

    for (const QByteArray& bad : {QByteArray("1[&0&]0[&0&]maybe[&0&]3[&0&]1000[&0&]0[&0&]"),
                                 QByteArray("1[&0&]0[&0&]ok[&0&]3[&0&]1000[&0&]2[&0&]"),
                                 QByteArray("1[&0&]0[&0&]ok[&0&]-3[&0&]1000[&0&]0[&0&]"), QByteArray("1[&0&]0[&0&]ok"),
                                 QByteArray()})
        EXPECT_FALSE(search::ParseAnswer(bad)) << bad.constData();

    // A page never holds more hits than a page may, whatever the server sends.
    QByteArray many = "1[&0&]0[&0&]ok[&0&]500[&0&]1000[&0&]0[&0&]";
    for (int i = 1; i <= 300; ++i)
        many += QByteArray::number(i) + "\tN\tn\t5\tu\td\r\n";
    EXPECT_EQ(search::ParseAnswer(many)->hits.size(), search::kPageSize);
}
