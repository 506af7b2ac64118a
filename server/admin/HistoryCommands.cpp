/*
 * Serves the history, show, restore and diff device verbs over stored archive versions.
 * HistoryCommand checks the verb and word count, then resolves the device number to a Target
 * holding the record and its version list from ArchiveHistory. From there it lists versions,
 * prints one version's record fields and tables, restores a version through DeviceStore, or
 * compares two versions. Version contents are read through contentOf only when a verb needs them,
 * and GBK bytes are decoded for output throughout.
 */
#include "admin/HistoryCommands.h"

#include "admin/ArchiveDiff.h"
#include "store/ArchiveHistory.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "text/Gbk.h"
#include "text/Trim.h"
#include "wire/ArchiveText.h"

namespace korvane::server {
namespace {

QString localTime(const QDateTime& time)
{
    // A missing or invalid save time prints as "?" and an empty saver as "-", so every column
    // stays filled.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("?");
}

QString who(const QByteArray& user)
{
    return user.isEmpty() ? QStringLiteral("-") : gbk::decode(user);
}

// "version 3 (2026-12-01 10:00:00, unit01)"
QString versionLabel(const ArchiveVersion& v)
{
    return QStringLiteral("version %1 (%2, %3)").arg(v.number).arg(localTime(v.savedAt), who(v.savedBy));
}

std::optional<int> versionNumber(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Only positive integers count. "0", "-1" or "v3" give no number, so findVersion reports that
    // version as missing.
    return ok && n > 0 ? std::optional(n) : std::nullopt;
}

QString cellText(QByteArrayView cell)
{
    return gbk::decode(Trim(cell));
}

void printTable(const ArchiveSections& sections, ArchivePart part, QTextStream& out)
{
    out << PartName(part) << ":\n";
    // The part's title is printed even when the archive lacks that part.
    const std::optional<ArchiveSection>& section = sections.part(part);
    if (!section)
        return;
    for (qsizetype line = 0; line < section->lineCount(); ++line) {
        QStringList cells;
        for (qsizetype k = 0; k < section->cellCount(line); ++k)
            cells.append(cellText(section->cell(line, k)));
        out << "  " << cells.join(u'\t') << '\n';
    }
}

void printArchive(const QByteArray& content, QTextStream& out)
{
    const ArchiveSections sections = ParseArchiveText(content);
    out << PartName(ArchivePart::Record) << ":\n";
    if (const std::optional<ArchiveSection>& record = sections.part(ArchivePart::Record)) {
        // The record part holds field names on its first line and values on its second. If the
        // values line is shorter than the names, the missing values print as empty.
        const QList<QByteArray> names = record->line(0);
        const QList<QByteArray> values = record->line(1);
        for (qsizetype i = 0; i < names.size(); ++i)
            out << "  " << cellText(names[i]) << ": " << cellText(values.value(i)) << '\n';
    }
    printTable(sections, ArchivePart::Components, out);
    printTable(sections, ArchivePart::Changes, out);
}

// The index fields a scan shows; the view password is named, never printed.
QStringList shownChanges(const ShownFields& a, const ShownFields& b)
{
    QStringList lines;
    auto compare = [&](const QByteArray& before, const QByteArray& after, const char16_t* name) {
        if (before != after)
            lines.append(QStringLiteral("device index: %1 changed from \"%2\" to \"%3\"")
                             .arg(QString::fromUtf16(name), gbk::decode(before), gbk::decode(after)));
    };
    compare(a.componentsShown, b.componentsShown, u"部件数量");
    compare(a.changesShown, b.changesShown, u"变更数量");
    // The view password is compared but only reported as changed, so its value never reaches the
    // output.
    if (a.viewPassword != b.viewPassword)
        lines.append(QStringLiteral(u"device index: 查看密码 changed"));
    return lines;
}

struct Target
{
    DeviceRecord device;
    QList<ArchiveVersion> versions;
};

std::optional<Target> target(const Database& db, const QString& number, QTextStream& err)
{
    const std::optional<DeviceRecord> device = DeviceStore(db).findByNumber(gbk::encode(number));
    if (!device) {
        err << "no device with the number " << number << '\n';
        return std::nullopt;
    }
    return Target{*device, ArchiveHistory(db).versions(device->id)};
}

const ArchiveVersion* findVersion(const Target& t, const QString& text, QTextStream& err)
{
    const std::optional<int> n = versionNumber(text);
    // Versions are matched by their number field, not by their position in the list.
    for (const ArchiveVersion& v : t.versions) {
        if (n && v.number == *n)
            return &v;
    }
    err << "device " << gbk::decode(t.device.number) << " has no version " << text << " (device history lists them)\n";
    return nullptr;
}

std::optional<QByteArray> contentOf(const Database& db, const Target& t, const ArchiveVersion& v, QTextStream& err)
{
    std::optional<QByteArray> content = ArchiveHistory(db).content(t.device.id, v.number);
    if (!content)
        err << "version " << v.number << " of " << gbk::decode(t.device.number) << " is damaged and cannot be read\n";
    return content;
}

int history(const Target& t, QTextStream& out)
{
    out << "versions of the archive of " << gbk::decode(t.device.number) << ' ' << gbk::decode(t.device.name) << ":\n";
    out << "version\tsaved at\tby\tbytes\tstored\tdigest\n";
    for (const ArchiveVersion& v : t.versions) {
        out << v.number << '\t' << localTime(v.savedAt) << '\t' << who(v.savedBy) << '\t' << v.size << '\t' << v.stored
            << '\t' << QString::fromLatin1(v.digest);
        // A version made by a restore also shows which version it restored.
        if (v.restoredFrom > 0)
            out << "\trestores version " << v.restoredFrom;
        out << '\n';
    }
    return 0;
}

} // namespace

int HistoryCommand(const Database& db, const QStringList& w, QTextStream& out, QTextStream& err)
{
    const QString verb = w.value(1);
    const bool known = (verb == QStringLiteral("history") && w.size() == 3)
                       || (verb == QStringLiteral("show") && (w.size() == 3 || w.size() == 4))
                       || (verb == QStringLiteral("restore") && w.size() == 4)
                       || (verb == QStringLiteral("diff") && w.size() == 5);
    // Returning 2 rather than 1 marks the words as no history command at all, as opposed to a
    // command that failed.
    if (!known)
        return 2;
    const std::optional<Target> t = target(db, w[2], err);
    if (!t)
        return 1;
    if (verb == QStringLiteral("history"))
        return history(*t, out);
    // Every verb except history needs at least one stored version.
    if (t->versions.isEmpty()) {
        err << "device " << w[2] << " has no stored versions\n";
        return 1;
    }
    if (verb == QStringLiteral("show")) {
        // Without a version argument, show uses the last entry of the version list.
        const ArchiveVersion* v = w.size() == 4 ? findVersion(*t, w[3], err) : &t->versions.last();
        const auto content = v ? contentOf(db, *t, *v, err) : std::nullopt;
        if (!content)
            return 1;
        out << "device " << w[2] << ", " << versionLabel(*v) << ", " << v->size << " bytes\n";
        printArchive(*content, out);
        return 0;
    }
    if (verb == QStringLiteral("restore")) {
        const ArchiveVersion* v = findVersion(*t, w[3], err);
        if (!v)
            return 1;
        // The result is the number of the new version that makes the chosen content current.
        // Without it, an error is reported and nothing is claimed as restored.
        const std::optional<int> restored = DeviceStore(db).restoreVersion(t->device.id, v->number, "admin");
        if (!restored) {
            err << "version " << v->number << " of " << w[2] << " could not be restored; nothing changed\n";
            return 1;
        }
        out << "version " << v->number << " of " << w[2] << " is current again as version " << *restored << '\n';
        return 0;
    }
    // Each lookup runs only if the previous one succeeded. A failure therefore prints a single
    // message, and no content is read for a diff that cannot run.
    const ArchiveVersion* a = findVersion(*t, w[3], err);
    const ArchiveVersion* b = a ? findVersion(*t, w[4], err) : nullptr;
    const auto from = b ? contentOf(db, *t, *a, err) : std::nullopt;
    const auto to = from ? contentOf(db, *t, *b, err) : std::nullopt;
    if (!to)
        return 1;
    out << "device " << w[2] << ": from " << versionLabel(*a) << " to " << versionLabel(*b) << '\n';
    QStringList lines;
    // Content differences come first, followed by changes to the index fields saved with each
    // version. If both are empty, "no differences" is printed.
    for (const ArchiveChange& change : DiffArchives(*from, *to))
        lines.append(DescribeChange(change));
    lines.append(shownChanges(a->shown, b->shown));
    if (lines.isEmpty())
        out << "no differences\n";
    for (const QString& line : lines)
        out << line << '\n';
    return 0;
}

} // namespace korvane::server
