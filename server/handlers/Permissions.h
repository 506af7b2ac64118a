#pragma once

namespace korvane::server {

// Permission levels: 999999 administrators, 888888 auditors (read everything, change
// nothing), multiples of 10000 department heads, other positive levels unit staff, 0 a new
// account that browses nothing until an administrator sets its level.
inline constexpr int kAdministratorLevel = 999999;
inline constexpr int kAuditorLevel = 888888;

// Whether a user of `level` may browse the organization node `value`: administrators and
// auditors every node; a level that is a multiple of 10000 the nodes within 999 of it; any
// other level exactly its own node. Only positive nodes are browsable.
bool MayBrowse(int level, int value);

// Whether a user of `level` may change data of node `value` (archives, plans): whoever may
// browse it, except auditors.
bool MayChange(int level, int value);

} // namespace korvane::server
