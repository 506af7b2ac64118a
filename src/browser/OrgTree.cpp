/*
 * Parses the tree reply in one pass, using a pointer to track which unit list receives each
 * record's units.
 */
#include "browser/OrgTree.h"

#include "text/SplitText.h"
#include "text/TextToInteger.h"
#include "wire/Separators.h"

namespace korvane {

OrgTree ParseTreeReply(QByteArrayView text)
{
    OrgTree tree;
    // The pointer starts at the root list, and each well-formed department part moves it to that
    // department's units. A record whose department part does not split into exactly two pieces
    // therefore adds its units to the previous department.
    QList<OrgUnit>* currentUnits = &tree.rootUnits;
    for (QByteArrayView record : SplitText(text, separator::kField)) {
        const QList<QByteArrayView> parts = SplitText(record, separator::kTreeUnits);
        if (parts.size() != 2)
            continue;
        const QList<QByteArrayView> department = SplitText(parts[0], separator::kTreeValue);
        if (department.size() == 2) {
            tree.departments.append({department[0].toByteArray(), TextToInteger(department[1]), {}});
            currentUnits = &tree.departments.last().units;
        }
        for (QByteArrayView unitText : SplitText(parts[1], separator::kTreeUnit)) {
            const QList<QByteArrayView> unit = SplitText(unitText, separator::kTreeValue);
            if (unit.size() == 2)
                currentUnits->append({unit[0].toByteArray(), TextToInteger(unit[1])});
        }
    }
    return tree;
}

} // namespace korvane
