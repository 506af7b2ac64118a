#include "wire/Permissions.h"

namespace korvane {

bool MayBrowse(int level, int value)
{
    if (value <= 0)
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
