#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvane {

// The "一键分享" action for Linux desktops, written under a data folder ($XDG_DATA_HOME):
//   applications/korvane-share.desktop    an application for the MIME types of the extensions,
//                                         hidden from menus, so that "Open With" offers it
//                                         (the folder's MIME cache is rebuilt when it changes);
//   kio/servicemenus/korvane-share.desktop  Dolphin's context-menu entry for the same types;
//   nautilus/scripts/一键分享              a Nautilus script (scripts apply to every file).
// Each runs `program` with the file's path as its only argument. A file is replaced atomically
// and only when its content changes; a file at one of these places that this class did not
// write (it lacks the marker) is the user's and is left alone.
class DesktopShareMenu
{
public:
    enum class Outcome {
        Written,
        Unchanged, // as it should be: the same content, or (removing) no file there
        LeftAlone, // a file of the user's is there
        Removed,
        Failed
    };
    struct Entry
    {
        QString path;
        Outcome outcome;
    };

    static constexpr const char* kMarker = "X-Korvane-Generated=true";

    // The MIME types of files ending in the extensions ("txt" or ".txt"), in their order,
    // without repeats.
    static QStringList mimeTypes(const QList<QByteArray>& extensions);

    // Writes the three files; returns what became of each. Nothing is written for a program
    // path with control characters or when no extension has a MIME type.
    static QList<Entry> write(const QString& dataHome, const QList<QByteArray>& extensions, const QString& caption,
                              const QString& program);

    // Removes the three files where this class wrote them; a file of the user's at one of these
    // places is left alone. Returns what became of each.
    static QList<Entry> remove(const QString& dataHome, const QString& caption);
};

} // namespace korvane
