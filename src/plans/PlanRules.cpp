/*
 * Checks the plan editor's input. Box texts are read as integers after GBK encoding, and a new
 * item passes a fixed order of checks before it becomes a row. Its time boxes are then joined into
 * the task-time text that the row stores.
 */
#include "plans/PlanRules.h"

#include "text/Gbk.h"
#include "text/TextToInteger.h"

#include <QDate>

namespace korvane {
namespace {

int boxValue(const QString& text)
{
    return TextToInteger(gbk::encode(text));
}

bool onlyDigits(const QString& text)
{
    // An empty text has no characters and passes, matching the rule that an empty box counts as 0.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString RangeMessage(int lower, int upper)
{
    return QStringLiteral(u"请输入%1-%2之间的数值").arg(lower).arg(upper);
}

std::optional<RangeFix> CheckRange(const QString& text, int lower, int upper)
{
    const int value = boxValue(text);
    if (value >= lower && value <= upper)
        return std::nullopt;
    // Example: the text "75" with limits 0 and 59 gives the range message for 0-59 and the new
    // text "0".
    return RangeFix{RangeMessage(lower, upper), QString::number(lower)};
}

std::variant<ItemRefused, PlanRow> CheckNewItem(const NewItemInput& input)
{
    if (input.recipients.isEmpty())
        return ItemRefused{QStringLiteral(u"通知人员不能为空")};
    if (input.content.isEmpty())
        return ItemRefused{QStringLiteral(u"消息内容不能为空")};
    // Only the first box is refused when empty; later empty boxes pass below as 0.
    if (input.boxes[0].text.isEmpty())
        return ItemRefused{QStringLiteral(u"任务时间不能为空")};
    QList<QString> texts;
    // Only the first usedBoxes boxes of the type are checked and written; later boxes are ignored
    // whatever they hold.
    const int used = LayoutFor(input.type).usedBoxes;
    for (int i = 0; i < used; ++i) {
        const TimeBoxInput& box = input.boxes[i];
        const int value = boxValue(box.text);
        if (!onlyDigits(box.text) || value < box.lower || value > box.upper)
            return ItemRefused{QStringLiteral(u"输入不规范请检查")};
        texts.append(box.text);
    }
    if (input.type == PlanType::Month) {
        const int month = boxValue(input.boxes[0].text);
        const int day = boxValue(input.boxes[1].text);
        // Checked against a leap year: 29 February happens, 30 February never.
        if (day > QDate(2024, month, 1).daysInMonth())
            return ItemRefused{QStringLiteral(u"%1月没有%2日,请检查").arg(month).arg(day)};
    }
    return PlanRow{{},
                   input.deviceText,
                   gbk::encode(input.recipients),
                   PlanTypeText(input.type),
                   TaskTimeText(texts),
                   gbk::encode(input.content),
                   {}};
}

std::optional<QString> LastDayNote(const NewItemInput& input)
{
    if (input.type == PlanType::Day) {
        const int day = boxValue(input.boxes[0].text);
        // Example: day 30 gets the note, while day 28 returns nothing because every month has it.
        if (day > 28)
            return QStringLiteral(u"没有%1日的月份在该月最后一天提醒").arg(day);
    } else if (input.type == PlanType::Month) {
        const int month = boxValue(input.boxes[0].text);
        const int day = boxValue(input.boxes[1].text);
        if (month == 2 && day == 29)
            return QStringLiteral(u"不是闰年时在2月28日提醒");
    }
    return std::nullopt;
}

QByteArray TaskTimeText(const QList<QString>& boxTexts)
{
    QByteArray out;
    for (qsizetype i = 0; i < boxTexts.size(); ++i) {
        if (i > 0)
            out += '/';
        // Example: the texts "5", "" and "30" give "5/0/30".
        out += boxTexts[i].isEmpty() ? QByteArray("0") : gbk::encode(boxTexts[i]);
    }
    return out;
}

} // namespace korvane
