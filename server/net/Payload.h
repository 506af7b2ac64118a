#pragma once

#include "text/PayloadText.h"
#include "wire/Separators.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane::server {

// Field separators of the payloads, as GBK bytes.
inline constexpr QByteArrayView kFieldSeparator = separator::kField;
inline constexpr QByteArrayView kPlanFieldSeparator = separator::kPlanItemField;
inline constexpr QByteArrayView kLineSeparator = separator::kLine;

// The fields of a text payload (PayloadText) split at `separator` (the shared split rule), as copies.
QList<QByteArray> Fields(QByteArrayView payload, QByteArrayView separator);

// `parts` joined with `separator`.
QByteArray Join(const QList<QByteArray>& parts, QByteArrayView separator);

// A text read as a positive decimal number without sign or blanks (an identifier from the
// wire); 0 when it is anything else.
qint64 PlainId(QByteArrayView text);

} // namespace korvane::server
