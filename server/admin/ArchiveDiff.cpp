/*
 * Compares two archive texts section by section and turns each difference into plain words. Both
 * texts are parsed into sections. The record is read as a line of field names over a line of
 * values, and each table section as a title line over rows keyed by column 0. pairByKey matches
 * fields or rows with equal keys, and anything left unmatched on either side becomes an addition
 * or a removal. DescribeChange and its helpers then decode the GBK bytes for output.
 */
#include "admin/ArchiveDiff.h"

#include "text/Gbk.h"
#include "text/Trim.h"

#include <QHash>

namespace korvane::server {
namespace {

using Kind = ArchiveChange::Kind;
using Lines = QList<QList<QByteArray>>;

QByteArray clean(QByteArrayView cell)
{
    return Trim(cell).toByteArray();
}

Lines linesOf(const ArchiveSections& sections, ArchivePart part)
{
    const std::optional<ArchiveSection>& section = sections.part(part);
    Lines lines;
    // A missing section yields no lines, so every field or row on the other side shows as added or
    // removed; if both sides lack it, there is no change.
    if (section) {
        lines.reserve(section->lineCount());
        for (qsizetype i = 0; i < section->lineCount(); ++i)
            lines.append(section->line(i));
    }
    return lines;
}

// Pairs items with equal keys, in the order they occur: the i-th item of a key in `to` with the
// i-th of the same key in `from`. Returns, for each item of `to`, the index in `from` or -1.
QList<qsizetype> pairByKey(const QList<QByteArray>& from, const QList<QByteArray>& to, QList<bool>* fromUsed)
{
    QHash<QByteArray, QList<qsizetype>> waiting;
    // Indices are stored from last to first, so each key's list ends with its smallest index and
    // takeLast hands them out in order. Example: from A,B,A gives A → [2,0], and to A,A,A then
    // pairs 0, then 2, then -1.
    for (qsizetype i = from.size() - 1; i >= 0; --i)
        waiting[from[i]].append(i);
    fromUsed->fill(false, from.size());
    QList<qsizetype> pairs;
    for (const QByteArray& key : to) {
        // operator[] creates an empty list for a key that is absent from `from`, which counts as
        // no match.
        QList<qsizetype>& candidates = waiting[key];
        if (candidates.isEmpty()) {
            pairs.append(-1);
            continue;
        }
        const qsizetype match = candidates.takeLast();
        (*fromUsed)[match] = true;
        pairs.append(match);
    }
    return pairs;
}

void diffRecord(const Lines& from, const Lines& to, QList<ArchiveChange>* changes)
{
    const QList<QByteArray> fromNames = from.value(0);
    const QList<QByteArray> toNames = to.value(0);
    const QList<QByteArray> fromValues = from.value(1);
    const QList<QByteArray> toValues = to.value(1);
    QList<bool> used;
    const QList<qsizetype> pairs = pairByKey(fromNames, toNames, &used);
    // Walking `to` keeps its field order, and removed fields are appended after it.
    for (qsizetype i = 0; i < toNames.size(); ++i) {
        const QByteArray after = clean(toValues.value(i));
        if (pairs[i] < 0) {
            changes->append({ArchivePart::Record, Kind::FieldAdded, toNames[i], {}, after, {}});
            continue;
        }
        const QByteArray before = clean(fromValues.value(pairs[i]));
        // Field names are matched as stored, untrimmed, whereas values compare trimmed.
        if (before != after)
            changes->append({ArchivePart::Record, Kind::FieldChanged, toNames[i], before, after, {}});
    }
    for (qsizetype i = 0; i < fromNames.size(); ++i) {
        if (!used[i])
            changes->append(
                {ArchivePart::Record, Kind::FieldRemoved, fromNames[i], clean(fromValues.value(i)), {}, {}});
    }
}

QByteArray titleOf(const QList<QByteArray>& titles, qsizetype column)
{
    const QByteArray title = clean(titles.value(column));
    // The column index is 0-based and the fallback is 1-based: an untitled column at index 2 reads
    // "column 3".
    return title.isEmpty() ? "column " + QByteArray::number(column + 1) : title;
}

// The non-empty cells after the serial number, with their titles.
QList<ArchiveChange::Cell> filledCells(const QList<QByteArray>& row, const QList<QByteArray>& titles)
{
    QList<ArchiveChange::Cell> cells;
    // Starts at 1 because column 0 is the serial number, which already names the row.
    for (qsizetype c = 1; c < row.size(); ++c) {
        const QByteArray value = clean(row[c]);
        if (!value.isEmpty())
            cells.append({titleOf(titles, c), {}, value});
    }
    return cells;
}

void diffTable(ArchivePart part, const Lines& from, const Lines& to, QList<ArchiveChange>* changes)
{
    QList<QByteArray> fromTitles = from.value(0);
    QList<QByteArray> toTitles = to.value(0);
    for (QByteArray& title : fromTitles)
        title = clean(title);
    for (QByteArray& title : toTitles)
        title = clean(title);
    // Titles are trimmed before comparing. A section missing on one side also shows up here, since
    // its empty title list differs from the other side's.
    if (fromTitles != toTitles)
        changes->append({part, Kind::TitlesChanged, {}, fromTitles.join(", "), toTitles.join(", "), {}});

    // mid(1) drops the title line, and an empty section stays empty.
    const Lines fromRows = from.mid(1);
    const Lines toRows = to.mid(1);
    auto keys = [](const Lines& rows) {
        QList<QByteArray> k;
        for (const QList<QByteArray>& row : rows)
            k.append(clean(row.value(0)));
        return k;
    };
    const QList<QByteArray> fromKeys = keys(fromRows);
    const QList<QByteArray> toKeys = keys(toRows);
    QList<bool> used;
    const QList<qsizetype> pairs = pairByKey(fromKeys, toKeys, &used);
    for (qsizetype r = 0; r < toRows.size(); ++r) {
        const QList<QByteArray>& row = toRows[r];
        if (pairs[r] < 0) {
            changes->append({part, Kind::RowAdded, toKeys[r], {}, {}, filledCells(row, toTitles)});
            continue;
        }
        const QList<QByteArray>& old = fromRows[pairs[r]];
        QList<ArchiveChange::Cell> changed;
        // Runs to the longer row's width, so a cell present in only one row compares against
        // empty; column 0 is skipped because it is the key.
        for (qsizetype c = 1; c < qMax(row.size(), old.size()); ++c) {
            const QByteArray before = clean(old.value(c));
            const QByteArray after = clean(row.value(c));
            if (before != after)
                changed.append({titleOf(toTitles, c), before, after});
        }
        // A paired row with no changed cell produces nothing.
        if (!changed.isEmpty())
            changes->append({part, Kind::RowChanged, toKeys[r], {}, {}, changed});
    }
    for (qsizetype r = 0; r < fromRows.size(); ++r) {
        if (!used[r])
            changes->append({part, Kind::RowRemoved, fromKeys[r], {}, {}, filledCells(fromRows[r], fromTitles)});
    }
}

QString quoted(const QByteArray& text)
{
    return QLatin1Char('"') + gbk::decode(text) + QLatin1Char('"');
}

QString cellList(const QList<ArchiveChange::Cell>& cells)
{
    QStringList parts;
    for (const ArchiveChange::Cell& cell : cells)
        parts.append(gbk::decode(cell.title) + QLatin1Char(' ') + quoted(cell.after));
    // A row whose cells after the serial are all empty reads "(empty)".
    return parts.isEmpty() ? QStringLiteral("(empty)") : parts.join(QStringLiteral(", "));
}

QString rowName(const QByteArray& serial)
{
    // An empty serial gets words instead of "row " followed by nothing.
    return serial.isEmpty() ? QStringLiteral("a row without serial number")
                            : QStringLiteral("row ") + gbk::decode(serial);
}

} // namespace

QList<ArchiveChange> DiffArchives(QByteArrayView from, QByteArrayView to)
{
    const ArchiveSections a = ParseArchiveText(from);
    const ArchiveSections b = ParseArchiveText(to);
    QList<ArchiveChange> changes;
    // Each section is diffed on its own, so a row moved between sections shows as removed from one
    // and added to the other.
    diffRecord(linesOf(a, ArchivePart::Record), linesOf(b, ArchivePart::Record), &changes);
    for (const ArchivePart part : {ArchivePart::Components, ArchivePart::Changes})
        diffTable(part, linesOf(a, part), linesOf(b, part), &changes);
    return changes;
}

QString PartName(ArchivePart part)
{
    switch (part) {
    case ArchivePart::Record:
        return QStringLiteral("archive record");
    case ArchivePart::Components:
        return QStringLiteral("main components");
    case ArchivePart::Changes:
        return QStringLiteral("change records");
    }
    // Reached only for a value outside the listed parts, which gives an empty name.
    return {};
}

QString DescribeChange(const ArchiveChange& change)
{
    const QString where = PartName(change.part) + QStringLiteral(": ");
    const QString name = gbk::decode(change.name);
    switch (change.kind) {
    case Kind::FieldChanged:
        return where + name + QStringLiteral(" changed from ") + quoted(change.before) + QStringLiteral(" to ")
               + quoted(change.after);
    case Kind::FieldAdded:
        return where + QStringLiteral("field ") + name + QStringLiteral(" added with ") + quoted(change.after);
    case Kind::FieldRemoved:
        return where + QStringLiteral("field ") + name + QStringLiteral(" removed (it held ") + quoted(change.before)
               + QLatin1Char(')');
    case Kind::RowAdded:
        return where + rowName(change.name) + QStringLiteral(" added: ") + cellList(change.cells);
    case Kind::RowRemoved:
        return where + rowName(change.name) + QStringLiteral(" removed (it held ") + cellList(change.cells)
               + QLatin1Char(')');
    // A changed row lists each changed cell with its title, before and after, joined by commas.
    case Kind::RowChanged: {
        QStringList parts;
        for (const ArchiveChange::Cell& cell : change.cells)
            parts.append(gbk::decode(cell.title) + QStringLiteral(" changed from ") + quoted(cell.before)
                         + QStringLiteral(" to ") + quoted(cell.after));
        return where + rowName(change.name) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    case Kind::TitlesChanged:
        return where + QStringLiteral("column titles changed from ") + quoted(change.before) + QStringLiteral(" to ")
               + quoted(change.after);
    }
    return {};
}

} // namespace korvane::server
