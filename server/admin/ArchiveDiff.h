#pragma once

#include "wire/ArchiveText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace korvane::server {

// One difference between two versions of an archive, as a maintenance clerk would name it: a
// record field whose value changed, or a component or change-record row that was added,
// removed or changed. Rows are matched by their serial number (column 0); cells and values
// compare without their surrounding blanks, so the blank an empty cell is saved as is no change.
struct ArchiveChange
{
    enum class Kind {
        FieldChanged,  // record: `name`, `before` → `after`
        FieldAdded,    // record: `name` with `after`
        FieldRemoved,  // record: `name`, which had `before`
        RowAdded,      // table: row `name` (its serial number) with `cells`
        RowRemoved,    // table: row `name`, which had `cells`
        RowChanged,    // table: row `name`; `cells` holds "title: before → after" pieces
        TitlesChanged, // table: the column titles, `before` → `after`
    };

    ArchivePart part = ArchivePart::Record;
    Kind kind = Kind::FieldChanged;
    QByteArray name;
    QByteArray before;
    QByteArray after;
    // For rows: (column title, value) of each non-empty cell; for a changed row the titles of
    // the changed cells with before and after.
    struct Cell
    {
        QByteArray title;
        QByteArray before;
        QByteArray after;
    };
    QList<Cell> cells;
};

// The differences from archive text `from` to archive text `to`: record fields in the order of
// `to` (removed ones last), then the components, then the change records.
QList<ArchiveChange> DiffArchives(QByteArrayView from, QByteArrayView to);

// One line of plain words for a change, e.g.
//   archive record: 责任人 changed from "张三" to "李工"
//   change records: row 9 added: 变更日期 "2026-3-5", 变更内容 "更换电机"
QString DescribeChange(const ArchiveChange& change);

// What a section is called in the admin commands' output.
QString PartName(ArchivePart part);

} // namespace korvane::server
