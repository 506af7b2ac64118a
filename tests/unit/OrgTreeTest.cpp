/*
 * Checks that ParseTreeReply turns a GBK reply into departments with their units, plus units that
 * belong to no department. The markers seen in the cases are these: [&0&] separates department
 * records, [#1#] separates a department's own part from its units, [#2#] separates units, and
 * [#0#] separates a caption from its value. Each case renders the tree as one line with describe
 * and compares it with the expected text, so grouping and order are checked together.
 */
#include "browser/OrgTree.h"

#include "TestText.h"

#include <gtest/gtest.h>

using korvane::OrgTree;
using korvane::ParseTreeReply;

namespace {

// The tree as one line of text: departments with their units in braces, root units first.
std::string describe(const OrgTree& tree)
{
    // Captions are decoded from GBK for printing; each item keeps its trailing comma or space, so
    // every expected string ends with one.
    std::string out;
    for (const auto& unit : tree.rootUnits)
        out += "root:" + korvane::gbk::decode(unit.caption).toStdString() + "=" + std::to_string(unit.value) + " ";
    for (const auto& department : tree.departments) {
        out += korvane::gbk::decode(department.caption).toStdString() + "=" + std::to_string(department.value) + "{";
        for (const auto& unit : department.units)
            out += korvane::gbk::decode(unit.caption).toStdString() + "=" + std::to_string(unit.value) + ",";
        out += "} ";
    }
    return out;
}

struct TreeCase
{
    const char* name;
    QByteArray text;
    std::string expected;
};

class TreeReplyCases : public testing::TestWithParam<TreeCase>
{};

TEST_P(TreeReplyCases, BuildsTheTree)
{
    EXPECT_EQ(describe(ParseTreeReply(GetParam().text)), GetParam().expected);
}

// From the cases: a department with an empty unit list or without [#1#] is dropped, and so are
// empty units and units whose name holds [#0#]. Letters read as 0, while full-width digits read as
// digits. A record whose department part lacks [#0#] adds its units to the previous department, or
// to the root when none came before.
INSTANTIATE_TEST_SUITE_P(
    Rules, TreeReplyCases,
    testing::Values(
        TreeCase{"empty_payload", "", ""},
        TreeCase{
            "two_departments",
            g(u"生产部[#0#]10000[#1#]一车间[#0#]10001[#2#]二车间[#0#]10002[&0&]质检部[#0#]20000[#1#]化验室[#0#]20001"),
            "生产部=10000{一车间=10001,二车间=10002,} 质检部=20000{化验室=20001,} "},
        TreeCase{"empty_unit_list_drops_the_department",
                 g(u"生产部[#0#]10000[#1#][&0&]质检部[#0#]20000[#1#]甲[#0#]20001"), "质检部=20000{甲=20001,} "},
        TreeCase{"record_without_unit_separator_is_skipped",
                 g(u"生产部[#0#]10000[&0&]质检部[#0#]20000[#1#]甲[#0#]20001"), "质检部=20000{甲=20001,} "},
        TreeCase{"empty_unit_between_separators_is_skipped", g(u"部[#0#]1[#1#]甲[#0#]2[#2#][#2#]乙[#0#]3[#2#]"),
                 "部=1{甲=2,乙=3,} "},
        TreeCase{"name_containing_the_separator_is_skipped", g(u"部[#0#]1[#1#]甲[#0#]乙[#0#]2[#2#]丙[#0#]3"),
                 "部=1{丙=3,} "},
        TreeCase{"letters_read_as_zero_and_full_width_digits", g(u"部[#0#]abc[#1#]甲[#0#]１００１"), "部=0{甲=1001,} "},
        TreeCase{"bad_department_part_puts_units_under_the_last_one", g(u"部[#0#]1[#1#]甲[#0#]2[&0&]坏[#1#]乙[#0#]3"),
                 "部=1{甲=2,乙=3,} "},
        TreeCase{"bad_department_part_first_puts_units_under_the_root", g(u"坏[#1#]乙[#0#]3"), "root:乙=3 "},
        TreeCase{"trailing_record_separator", g(u"部[#0#]1[#1#]甲[#0#]2[&0&]"), "部=1{甲=2,} "}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

} // namespace
