/*
 * Table test of MayBrowse and MayChange for a user level and a node value. From the cases: 999999
 * browses and changes the values tried, and 888888 browses 10001 but may not change it. A level
 * that is a nonzero multiple of 10000 covers its own value and those within 999 of it. Another
 * positive level matches only its own value, and zero or negative levels match none of the values
 * tried.
 */
#include "wire/Permissions.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

struct BrowseCase
{
    int level;
    int value;
    bool browse;
    bool change;
};

class Permission : public ::testing::TestWithParam<BrowseCase>
{};

TEST_P(Permission, FollowsTheBrowseRule)
{
    const BrowseCase& c = GetParam();
    // On failure the level and value are printed, so the failing row can be found in the table.
    EXPECT_EQ(MayBrowse(c.level, c.value), c.browse) << c.level << " " << c.value;
    EXPECT_EQ(MayChange(c.level, c.value), c.change) << c.level << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Levels, Permission,
                         ::testing::Values(BrowseCase{999999, 1, true, true}, BrowseCase{999999, 50002, true, true},
                                           BrowseCase{888888, 10001, true, false}, BrowseCase{888888, 0, false, false},
                                           BrowseCase{10000, 10000, true, true}, BrowseCase{10000, 9001, true, true},
                                           BrowseCase{10000, 10999, true, true}, BrowseCase{10000, 9000, false, false},
                                           BrowseCase{10000, 11000, false, false}, BrowseCase{10001, 10001, true, true},
                                           BrowseCase{10001, 10002, false, false},
                                           BrowseCase{10001, 10000, false, false},
                                           // Level 0 is a multiple of 10000, yet browses nothing:
                                           // not the nodes 1 to 999, not 0, not a department.
                                           BrowseCase{0, 1, false, false}, BrowseCase{0, 500, false, false},
                                           BrowseCase{0, 999, false, false}, BrowseCase{0, 10000, false, false},
                                           BrowseCase{0, 0, false, false}, BrowseCase{500, 500, true, true},
                                           BrowseCase{-10000, -10000, false, false},
                                           BrowseCase{-10000, 1, false, false}, BrowseCase{-1, 1, false, false}));

} // namespace
