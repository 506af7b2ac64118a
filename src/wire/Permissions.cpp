#include "wire/Permissions.h"

namespace korvane {

bool MayBrowse(int level, int value)
{
    // Level 0 (a new account) and anything below it browse nothing; without this, 0 passed as
    // a multiple of 10000 and reached the nodes 1 to 999.
    if (value <= 0 || level <= 0)
        return false;
    if (level == kAdministratorLevel || level == kAuditorLevel)
        return true;
    if (level % 10000 == 0) {
        const long long distance = static_cast<long long>(value) - level;
        return distance >= -999 && distance <= 999;
    }
    return value == level;
}

bool MayChange(int level, int value)
{
    return level != kAuditorLevel && MayBrowse(level, value);
}

} // namespace korvane
