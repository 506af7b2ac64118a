#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>

// The separators of the protocol's text payloads and of the archive text, as their GBK bytes
// (ASCII). Field texts are never escaped, so a text holding a separator splits where it stands.
namespace korvane::separator {

// Between the fields of a payload, and between the three sections of an archive text.
inline constexpr QByteArrayView kField{"[&0&]"};
// Between the fields of one plan item.
inline constexpr QByteArrayView kPlanItemField{"[&1&]"};
// Between lines (plan items, index lines, archive lines, login reply lines).
inline constexpr QByteArrayView kLine{"\r\n"};
// Between the columns of a line (device index, archive cells).
inline constexpr QByteArrayView kColumn{"\t"};
// Between user names in a list of recipients.
inline constexpr QByteArrayView kName{"|"};
// The organization tree: a name and its value, a department and its units, one unit and the next.
inline constexpr QByteArrayView kTreeValue{"[#0#]"};
inline constexpr QByteArrayView kTreeUnits{"[#1#]"};
inline constexpr QByteArrayView kTreeUnit{"[#2#]"};

} // namespace korvane::separator

namespace korvane {

// `parts` joined with `separator` between them (none before the first or after the last).
QByteArray Joined(std::initializer_list<QByteArrayView> parts, QByteArrayView separator = separator::kField);

} // namespace korvane
