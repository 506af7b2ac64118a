#pragma once

// Permission levels and the rule that decides which organization node a user may browse or
// change. The client asks only for what the rule allows; the server decides with the same rule.
namespace korvane {

// 999999 administrators, 888888 auditors (read everything, change nothing), multiples of 10000
// department heads, other positive levels unit staff; 0 is a new account that browses nothing
// until an administrator sets its level.
inline constexpr int kAdministratorLevel = 999999;
inline constexpr int kAuditorLevel = 888888;
inline constexpr int kLowestStaffLevel = 10000;

// Whether a user of `level` may browse the organization node `value`: administrators and
// auditors every node; a level that is a multiple of 10000 the nodes within 999 of it; any
// other positive level exactly its own node. Only positive nodes are browsable, and only by
// positive levels: level 0 and below browse nothing, whatever the node.
bool MayBrowse(int level, int value);

// Whether a user of `level` may change data of node `value` (archives, plans): whoever may
// browse it, except auditors.
bool MayChange(int level, int value);

} // namespace korvane
