#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace korvane {

// Replaces a device's cache file whole with the saved archive text and marks it unsent until
// the server confirms it. Returns the mark of this save's marker, or nothing when the file
// could not be written (the former file then stays whole, with the marker it had) and why in
// `error`.
std::optional<QByteArray> WriteSavedArchive(const QString& cachePath, const QByteArray& text, QString* error = nullptr);

} // namespace korvane
