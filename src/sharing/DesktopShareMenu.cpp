/*
 * Writes and removes the Linux desktop share action as three generated files under a data folder.
 * write builds the MIME list and the escaped Exec value once. Each file then goes through
 * writeIfChanged, which leaves a file without the marker untouched and otherwise replaces it only
 * when its content or mode differ. remove deletes only marked files. The application entry comes
 * first in relativePaths, and write and remove both rely on that order to rebuild its folder's
 * MIME cache after that entry was written or removed.
 */
#include "sharing/DesktopShareMenu.h"

#include "sharing/SharingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace korvane {
namespace {

// One name serves both the application entry and the service menu; their folders keep them apart.
const QString kEntryName = QStringLiteral("korvane-share.desktop");

// Where the three files go under the data folder: the application entry first.
QStringList relativePaths(const QString& caption)
{
    // A '/' in the caption would put the script in a subfolder, so it becomes '_': "A/B" gives
    // nautilus/scripts/A_B.
    return {QStringLiteral("applications/") + kEntryName, QStringLiteral("kio/servicemenus/") + kEntryName,
            QStringLiteral("nautilus/scripts/") + QString(caption).replace(QLatin1Char('/'), QLatin1Char('_'))};
}

// Whether the file at `path` is one this class wrote: it carries the marker.
bool carriesMarker(QFile& file)
{
    // Only the first MiB is searched, and a file that cannot be opened counts as not ours. The
    // file is left open, so callers seek or close it afterwards.
    return file.open(QIODevice::ReadOnly) && file.read(1024 * 1024).contains(DesktopShareMenu::kMarker);
}

bool hasControl(const QString& text)
{
    // Codes below 0x20 and DEL are refused, because a newline in the program or caption would
    // start a new line of the entry.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// The program as the first word of a desktop entry's Exec value: double-quoted with ", `, $
// and \ escaped, "%" doubled; then "\" escaped once more for the value itself.
QString execProgram(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // "%" is doubled so the launcher does not read it as a field code such as %f.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// The program as a word of a POSIX shell: single-quoted, a quote inside as '\''.
QString shellWord(const QString& program)
{
    QString word = program;
    // For example, it's becomes 'it'\''s'.
    word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

DesktopShareMenu::Outcome writeIfChanged(const QString& path, const QByteArray& content, bool executable)
{
    QFile existing(path);
    if (existing.exists()) {
        if (!carriesMarker(existing))
            return DesktopShareMenu::Outcome::LeftAlone;
        // carriesMarker has already read from the file, so it is rewound before the content is
        // compared.
        existing.seek(0);
        // A file that should be executable but is not gets rewritten even when its bytes match.
        const bool modeRight = !executable || QFileInfo(path).isExecutable();
        if (existing.read(1024 * 1024) == content && modeRight)
            return DesktopShareMenu::Outcome::Unchanged;
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return DesktopShareMenu::Outcome::Failed;
    // QSaveFile writes a temporary file and renames it on commit, so a failed write keeps the old
    // file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DesktopShareMenu::Outcome::Failed;
    file.write(content);
    // 0644, or 0755 for the service menu and the script.
    QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        mode |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    file.setPermissions(mode);
    return file.commit() ? DesktopShareMenu::Outcome::Written : DesktopShareMenu::Outcome::Failed;
}

// GIO and the file managers built on it find the applications of a MIME type through the
// folder's mimeinfo.cache, which the desktop's own tool rebuilds from every entry of the folder.
void refreshMimeCache(const QString& folder)
{
    // Without the tool, the entry is still written; only the cache stays stale.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) {
        qCInfo(lcSharing) << "update-desktop-database not found: \"Open With\" may not offer the share action";
        return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(tool, {folder});
    // Waits at most ten seconds; a timeout or a nonzero exit is only logged.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qCInfo(lcSharing) << "update-desktop-database failed for" << folder;
}

} // namespace

QStringList DesktopShareMenu::mimeTypes(const QList<QByteArray>& extensions)
{
    const QMimeDatabase database;
    QStringList types;
    // Taken by value so that one leading dot can be stripped.
    for (QByteArray extension : extensions) {
        if (extension.startsWith('.'))
            extension.remove(0, 1);
        if (extension.isEmpty())
            continue;
        // The lookup goes by name only, so "txt" becomes "file.txt", and every type whose glob
        // matches is kept.
        const QString name = QStringLiteral("file.") + QString::fromUtf8(extension);
        for (const QMimeType& type : database.mimeTypesForFileName(name)) {
            // The default type, application/octet-stream, is dropped, since it would offer the
            // action for every file.
            if (!type.isDefault() && !types.contains(type.name()))
                types.append(type.name());
        }
    }
    return types;
}

QList<DesktopShareMenu::Entry> DesktopShareMenu::write(const QString& dataHome, const QList<QByteArray>& extensions,
                                                       const QString& caption, const QString& program)
{
    const QStringList types = mimeTypes(extensions);
    // Any refusal returns an empty list, and no file is touched.
    if (dataHome.isEmpty() || program.isEmpty() || hasControl(program) || hasControl(caption) || types.isEmpty())
        return {};
    // Desktop entry lists end in ';', for example "text/plain;image/png;".
    const QByteArray mimeList = (types.join(QLatin1Char(';')) + QLatin1Char(';')).toUtf8();
    // %f hands the launched program one local file path.
    const QByteArray exec = (execProgram(program) + QStringLiteral(" %f")).toUtf8();
    const QByteArray name = caption.toUtf8();
    const QByteArray marker = kMarker;

    const QByteArray application = "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name="
                                   + name
                                   + "\n"
                                     "Exec="
                                   + exec
                                   + "\n"
                                     "MimeType="
                                   + mimeList
                                   + "\n"
                                     "NoDisplay=true\n"
                                     "Terminal=false\n"
                                   + marker + "\n";
    const QByteArray serviceMenu = "[Desktop Entry]\n"
                                   "Type=Service\n"
                                   "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                                   "MimeType="
                                   + mimeList
                                   + "\n"
                                     "Actions=korvaneShare;\n"
                                   + marker
                                   + "\n\n"
                                     "[Desktop Action korvaneShare]\n"
                                     "Name="
                                   + name
                                   + "\n"
                                     "Exec="
                                   + exec + "\n";
    // The test runs nothing when no file was chosen; exec replaces the shell with the program.
    const QByteArray script = "#!/bin/sh\n"
                              "# "
                              + marker
                              + "\n"
                                "# Nautilus passes the chosen files as arguments; the first one is shared.\n"
                                "[ -n \"$1\" ] && exec "
                              + shellWord(program).toUtf8() + " \"$1\"\n";

    const QDir home(dataHome);
    QList<Entry> entries;
    const auto add = [&](const QString& relative, const QByteArray& content, bool executable) {
        const QString path = home.filePath(relative);
        const Outcome outcome = writeIfChanged(path, content, executable);
        if (outcome == Outcome::LeftAlone)
            qCInfo(lcSharing) << "left the user's file alone:" << path;
        else if (outcome == Outcome::Failed)
            qCInfo(lcSharing) << "could not write" << path;
        entries.append({path, outcome});
    };
    const QStringList relative = relativePaths(caption);
    add(relative[0], application, false);
    // The cache is rebuilt only after a real write, not when the entry was Unchanged, LeftAlone or
    // Failed.
    if (entries.last().outcome == Outcome::Written)
        refreshMimeCache(QFileInfo(entries.last().path).path());
    // Dolphin reads service menus of the user's folder only when they are executable.
    add(relative[1], serviceMenu, true);
    // The script is made executable because Nautilus runs it as a program.
    add(relative[2], script, true);
    return entries;
}

QList<DesktopShareMenu::Entry> DesktopShareMenu::remove(const QString& dataHome, const QString& caption)
{
    // Without a data folder, the relative paths would resolve against the working directory, so
    // nothing is removed.
    if (dataHome.isEmpty())
        return {};
    const QDir home(dataHome);
    QList<Entry> entries;
    for (const QString& relative : relativePaths(caption)) {
        const QString path = home.filePath(relative);
        QFile file(path);
        Outcome outcome = Outcome::Unchanged;
        if (file.exists()) {
            const bool ours = carriesMarker(file);
            // carriesMarker left the file open, so it is closed before the remove.
            file.close();
            if (!ours)
                outcome = Outcome::LeftAlone;
            else
                outcome = QFile::remove(path) ? Outcome::Removed : Outcome::Failed;
        }
        entries.append({path, outcome});
    }
    // The first entry is the application entry; its folder's cache is rebuilt only if it was
    // really removed.
    if (entries.first().outcome == Outcome::Removed)
        refreshMimeCache(QFileInfo(entries.first().path).path());
    return entries;
}

} // namespace korvane
