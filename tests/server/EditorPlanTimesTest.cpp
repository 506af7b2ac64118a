// Every task time the client's plan editor accepts is one the server's schedule reads, with
// the same numbers: each type's boxes at their limits, in between, and with leading zeros.
#include "handlers/PlanSchedule.h"
#include "plans/PlanRules.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The texts a box may hold for a value within [lower, upper]: the limits, a middle value, and
// the middle value with a leading zero.
QList<QString> boxTexts(int lower, int upper)
{
    const int middle = (lower + upper) / 2;
    return {QString::number(lower), QString::number(upper), QString::number(middle),
            QStringLiteral("0") + QString::number(middle)};
}

TEST(EditorPlanTimes, TheServerReadsEveryAcceptedTimeWithItsNumbers)
{
    int checked = 0;
    for (int t = 0; t < kPlanTypeCount; ++t) {
        const PlanType type = PlanType(t);
        const PlanTypeLayout& layout = LayoutFor(type);
        for (int variant = 0; variant < 4; ++variant) {
            NewItemInput input;
            input.deviceText = "SB10001-01";
            input.recipients = QStringLiteral("unit01");
            input.content = QStringLiteral("m");
            input.type = type;
            QList<int> expected;
            for (int b = 0; b < layout.usedBoxes; ++b) {
                const TimeBox& box = layout.boxes[b];
                const QString text = boxTexts(box.lower, box.upper)[(variant + b) % 4];
                input.boxes[b] = {text, box.lower, box.upper};
                expected.append(text.toInt());
            }
            const auto result = CheckNewItem(input);
            ASSERT_TRUE(std::holds_alternative<PlanRow>(result)) << t << ' ' << variant;
            const PlanRow& row = std::get<PlanRow>(result);
            const auto schedule = server::PlanSchedule::parse(row.taskType, row.taskTime);
            ASSERT_TRUE(schedule) << row.taskTime.toStdString();
            EXPECT_EQ(schedule->numbers, expected) << row.taskTime.toStdString();
            ++checked;
        }
    }
    EXPECT_EQ(checked, kPlanTypeCount * 4);
}

} // namespace
