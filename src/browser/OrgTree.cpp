#include "browser/OrgTree.h"

#include "accounts/LoginRules.h"
#include "text/SplitText.h"
#include "text/TextToInteger.h"

namespace korvane {

OrgTree ParseTreeReply(QByteArrayView text)
{
    OrgTree tree;
    QList<OrgUnit>* currentUnits = &tree.rootUnits;
    for (QByteArrayView record : SplitText(text, "[&0&]")) {
        const QList<QByteArrayView> parts = SplitText(record, "[#1#]");
        if (parts.size() != 2)
            continue;
        const QList<QByteArrayView> department = SplitText(parts[0], "[#0#]");
        if (department.size() == 2) {
            tree.departments.append({department[0].toByteArray(), TextToInteger(department[1]), {}});
            currentUnits = &tree.departments.last().units;
        }
        for (QByteArrayView unitText : SplitText(parts[1], "[#2#]")) {
            const QList<QByteArrayView> unit = SplitText(unitText, "[#0#]");
            if (unit.size() == 2)
                currentUnits->append({unit[0].toByteArray(), TextToInteger(unit[1])});
        }
    }
    return tree;
}

bool MayBrowse(int level, int value)
{
    if (level == kAuditorLevel || level == kAdministratorLevel)
        return true;
    const long long distance = static_cast<long long>(value) - level;
    if (level % 10000 == 0 && distance >= -999 && distance <= 999)
        return true;
    return value == level;
}

} // namespace korvane
