/*
 * Builds and parses plan payloads. Both requests start with the user name and the field separator,
 * and saved rows are joined with the item-field and line separators. Replies are cut at their
 * first zero byte and split with the same separators.
 */
#include "plans/PlanPayloads.h"

#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/SplitText.h"
#include "wire/Separators.h"

namespace korvane {
QByteArray DeleteMark()
{
    return gbk::encode(u"待删除");
}

QByteArray PlanFetchPayload(const QByteArray& userName, const QByteArray& deviceText)
{
    return userName + separator::kField.toByteArray() + deviceText;
}

QByteArray PlanSavePayload(const QByteArray& userName, const QByteArray& deviceText, const QList<PlanRow>& rows)
{
    const QByteArray mark = DeleteMark();
    QList<QByteArray> lines;
    for (const PlanRow& row : rows) {
        if (row.deviceText != deviceText)
            continue;
        QList<QByteArray> fields{row.id, row.deviceText, row.recipients, row.taskType, row.taskTime, row.content};
        // Only the delete mark is sent, as a seventh field. Any other mark is dropped, and that
        // row goes with six fields.
        if (row.mark == mark)
            fields.append(row.mark);
        lines.append(fields.join(separator::kPlanItemField.toByteArray()));
    }
    return userName + separator::kField.toByteArray() + lines.join(separator::kLine.toByteArray());
}

QList<PlanRow> ParsePlanItems(QByteArrayView payload)
{
    QList<PlanRow> rows;
    for (const QByteArrayView line : SplitText(PayloadText(payload), separator::kLine)) {
        const QList<QByteArrayView> f = SplitText(line, separator::kPlanItemField);
        // A line of seven fields, such as a marked row, is skipped here like any other count.
        if (f.size() != 6)
            continue;
        // Rows read back always carry an empty mark.
        rows.append(PlanRow{f[0].toByteArray(),
                            f[1].toByteArray(),
                            f[2].toByteArray(),
                            f[3].toByteArray(),
                            f[4].toByteArray(),
                            f[5].toByteArray(),
                            {}});
    }
    return rows;
}

QList<QByteArray> ParsePlanUsers(QByteArrayView payload)
{
    QList<QByteArray> names;
    for (const QByteArrayView name : SplitText(PayloadText(payload), separator::kField)) {
        if (name != QByteArrayView("@all"))
            names.append(name.toByteArray());
    }
    return names;
}

} // namespace korvane
