#pragma once

#include <QByteArray>
#include <QList>

namespace korvane::server {

// The parts of a device archive: the record (field names and values) and two tables (title
// row, then data rows), all GBK.
struct ArchiveParts
{
    QList<QByteArray> recordNames;
    QList<QByteArray> recordValues;
    QList<QByteArray> componentTitles;
    QList<QList<QByteArray>> components;
    QList<QByteArray> changeTitles;
    QList<QList<QByteArray>> changes;
};

// The archive text in the layout the client writes, without the three index columns it
// appends: names joined by tabs; each value followed by a tab; each table's title row, then
// its data rows with a tab after every cell, joined by "\r\n"; the three sections each
// followed by "[&0&]". Empty values and cells are written as one blank, as the client does.
QByteArray BuildArchiveText(const ArchiveParts& parts);

} // namespace korvane::server

namespace korvane::server {

// The archive a new device starts with: the usual record fields with its name and number
// filled in, and the two tables with their titles and no rows.
QByteArray SkeletonArchive(const QByteArray& name, const QByteArray& number);

} // namespace korvane::server
