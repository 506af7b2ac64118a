/*
 * Checks how DeviceIndex::FromReply turns a reply of tab-separated fields and CRLF-ended lines
 * into entries, and how entries are then read, changed and searched. Lines are kept only with
 * seven fields, where one trailing tab is allowed. Reading stops at a zero byte. Searches match
 * ASCII without regard to case and never inside a double-byte character.
 */
#include "base/DeviceIndex.h"

#include "TestText.h"

#include <gtest/gtest.h>

using korvane::DeviceField;
using korvane::DeviceIndex;

namespace {

// No line end is added, so callers append "\r\n" themselves; {"a", "b"} gives "a\tb".
QByteArray line(const QList<QByteArray>& fields)
{
    return fields.join('\t');
}

// Collects each entry's Number in index order, so one comparison checks which lines were kept and
// in what order.
QList<QByteArray> numbers(const DeviceIndex& index)
{
    QList<QByteArray> out;
    for (qsizetype i = 0; i < index.size(); ++i)
        out.append(index.field(i, DeviceField::Number).toByteArray());
    return out;
}

TEST(DeviceIndex, KeepsOnlyLinesOfSevenFields)
{
    const QByteArray text = line({"1", g(u"离心泵"), "NO-1", "3", "5", "pw", "p1"}) + "\r\n"
                            + line({"2", g(u"风机"), "NO-2", "3", "5", "", "p2"}) + "\r\n" // empty middle field
                            + line({"3", "x", "NO-3", "3", "5", "pw", ""}) + "\r\n"        // empty last field
                            + line({"4", "x", "NO-4", "3", "5", "pw"}) + "\r\n"            // six fields
                            + line({"5", "x", "NO-5", "3", "5", "pw", "p5", "extra"}) + "\r\n" + "\r\n"
                            + line({"6", "x", "NO-6", "3", "5", "pw", "p6"}) + "\r\n"
                            + line({"7", "x", "NO-7", "3", "5", "pw", "p7", ""}) + "\r\n" // a tab ends the line
                            + line({"8", "x\r", "NO-8", "3", "5", "pw", "p8\r"});            // a lone CR, no line end
    const DeviceIndex index = DeviceIndex::FromReply(text);
    // Kept entries keep the order in which they appear in the reply.
    EXPECT_EQ(numbers(index), (QList<QByteArray>{"NO-1", "NO-2", "NO-6", "NO-7", "NO-8"}));
    EXPECT_EQ(index.field(0, DeviceField::Name), g(u"离心泵"));
    EXPECT_EQ(index.field(1, DeviceField::ViewPassword), "");
    // Row 2 is the third kept line, so its deviceId is that line's first field, "6".
    EXPECT_EQ(index.entry(2).deviceId(), "6");
    EXPECT_EQ(index.field(3, DeviceField::QrPage), "p7");
    // Only CRLF splits lines, so a lone CR stays inside its field, and the final line is kept
    // without a line end.
    EXPECT_EQ(index.field(4, DeviceField::Name), "x\r");
    EXPECT_EQ(index.field(4, DeviceField::QrPage), "p8\r");
}

TEST(DeviceIndex, EmptyAndZeroTerminatedReplies)
{
    EXPECT_TRUE(DeviceIndex::FromReply("").isEmpty());
    EXPECT_TRUE(DeviceIndex::FromReply("\r\n").isEmpty());
    // The reply is read only up to the zero byte after the first line's CRLF, so the second line
    // never becomes an entry.
    const QByteArray withZero =
        line({"1", "a", "b", "c", "d", "e", "f"}) + QByteArray("\r\n\0", 3) + line({"2", "a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(DeviceIndex::FromReply(withZero).size(), 1);
}

TEST(DeviceIndex, FieldsAreReplacedAndFoundById)
{
    DeviceIndex index = DeviceIndex::FromReply(line({"7", "a", "N7", "3", "5", "pw", "p"}) + "\r\n"
                                               + line({"8", "b", "N8", "3", "5", "pw", "p"}));
    // setField on row 1 must leave row 0 and row 1's other fields as they were.
    index.setField(1, DeviceField::ChangesShown, "12");
    index.setField(1, DeviceField::ViewPassword, "a\tb\r\nc"); // taken as it is, separators and all
    EXPECT_EQ(index.field(1, DeviceField::ChangesShown), "12");
    EXPECT_EQ(index.field(1, DeviceField::ViewPassword), "a\tb\r\nc");
    EXPECT_EQ(index.field(1, DeviceField::Number), "N8");
    // match folds ASCII case, so "n8" finds the Number "N8".
    EXPECT_EQ(index.match("n8"), QList<qsizetype>{1});
    // Row 0 still holds its parsed fifth field, which confirms that the write to row 1 did not
    // touch it.
    EXPECT_EQ(index.field(0, DeviceField::ChangesShown), "5");
    EXPECT_EQ(index.findById("8"), 1);
    // Ids are compared as exact text, so "08" does not find "8".
    EXPECT_EQ(index.findById("08"), -1);
}

TEST(DeviceIndex, SearchRules)
{
    const QByteArray trailA = QByteArray("\xC4\x41", 2); // a character whose trail byte is 'A'
    // Row 2 has neither a number nor a name, and row 4 has only a name.
    const QByteArray text =
        line({"1", g(u"离心泵"), "AB-100", "3", "5", "", "p"}) + "\r\n"
        + line({"2", g(u"离心风机"), "ab-200", "3", "5", "", "p"}) + "\r\n" + line({"3", "", "", "3", "5", "", "p"})
        + "\r\n" + line({"4", trailA, "X-1", "3", "5", "", "p"}) + "\r\n" + line({"5", "pump", "", "3", "5", "", "p"});
    const DeviceIndex index = DeviceIndex::FromReply(text);
    // Each case pairs a search with the row indices it must return, in ascending order.
    const struct
    {
        const char* name;
        QByteArray search;
        QList<qsizetype> rows;
    } cases[] = {
        {"lower_finds_upper", "ab-", {0, 1}},         {"upper_finds_lower", "AB-2", {1}},
        {"chinese_exact", g(u"离心"), {0, 1}},        {"chinese_in_name_only", g(u"风机"), {1}},
        {"name_searched_second", "PUMP", {4}},        {"empty_lists_entries_with_number_or_name", "", {0, 1, 3, 4}},
        {"no_match_inside_a_character", "A", {0, 1}}, {"no_match_at_all", "zzz", {}},
    };
    // The case name is printed with any failure.
    for (const auto& c : cases)
        EXPECT_EQ(index.match(c.search), c.rows) << c.name;
}

} // namespace
