#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace korvane {

// A cache file whose last save has not been confirmed by the server carries a marker file
// beside it ("<cache file>.unsent"). The marker survives a restart of the client, so a download
// that would replace such a file can first set it aside instead of losing the edits in it.
// Returns the mark written into the marker (random), which tells this save's marker from the
// marker of a later save of the same file.
QByteArray MarkUnsent(const QString& cachePath);
// Removes the marker: the cache file holds nothing the server lacks.
void ClearUnsent(const QString& cachePath);
// Removes the marker only while it still holds `mark`, so the confirmation of one save never
// clears the marker of a newer one (an empty marker, from an older client, holds no mark).
void ClearUnsentMark(const QString& cachePath, QByteArrayView mark);
bool IsUnsent(const QString& cachePath);

// What happened to an unsent cache file before a download replaces it.
struct SetAside
{
    enum class Outcome {
        NothingUnsent,
        Kept,
        Failed
    };
    Outcome outcome = Outcome::NothingUnsent;
    QString keptPath; // the dated file, when kept
};

// Renames an unsent cache file to "<device>.unsent-<yyyyMMdd-HHmmss>.h" in the same folder and
// clears its marker. A rename keeps the bytes whole; when it fails the cache file and its
// marker stay where they are and the outcome says so, so the caller must not overwrite it.
SetAside SetUnsentAside(const QString& cachePath, const QDateTime& now);

} // namespace korvane
