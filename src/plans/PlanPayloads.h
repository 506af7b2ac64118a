#pragma once

#include "plans/PlanRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane {

// "计取" request: userName [&0&] device text.
QByteArray PlanFetchPayload(const QByteArray& userName, const QByteArray& deviceText);

// "计添" request: userName [&0&] the rows of `deviceText` in list order, joined by "\r\n". Rows of
// other devices are left out. A row marked "待删除" carries the mark as a seventh field; any
// other row has six. Returns userName [&0&] and nothing after it when no row is left.
QByteArray PlanSavePayload(const QByteArray& userName, const QByteArray& deviceText, const QList<PlanRow>& rows);

// The rows of a "计取" reply (its text up to the first zero byte): lines split at "\r\n", fields
// at "[&1&]"; a line of exactly six fields is a row with no mark, any other line is skipped.
QList<PlanRow> ParsePlanItems(QByteArrayView payload);

// The names of a "用一" reply, in order, split at "[&0&]", without "@all".
QList<QByteArray> ParsePlanUsers(QByteArrayView payload);

// The mark of a row to be deleted: "待删除" (GBK).
QByteArray DeleteMark();

} // namespace korvane
