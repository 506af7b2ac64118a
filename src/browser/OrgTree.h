#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane {

// The organization as the tree reply gives it: a fixed root, departments under it and units
// under the departments. Units whose record has no usable department part go under the
// department added last, or under the root before the first one.
struct OrgUnit
{
    QByteArray caption;
    int value = 0;
};

struct OrgDepartment
{
    QByteArray caption;
    int value = 0;
    QList<OrgUnit> units;
};

struct OrgTree
{
    static constexpr const char* kRootCaption = "Orvanta";
    QList<OrgUnit> rootUnits;
    QList<OrgDepartment> departments;
};

// Parses the "树名" reply text: records separated by "[&0&]", each a department part and a unit
// list separated by "[#1#]"; names and values separated by "[#0#]", units by "[#2#]". Pieces
// whose counts are not exact are skipped.
OrgTree ParseTreeReply(QByteArrayView text);

} // namespace korvane
