#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace korvane {

class RunDirectory;

// JPEG quality of label files: high enough that the code's module edges stay crisp for readers.
inline constexpr int kLabelJpegQuality = 95;

// The label file of a device: the label folder + its number made one safe file name (the
// characters no file system takes, ":" included, become "-") + ".jpg".
QString LabelPath(const RunDirectory& run, QByteArrayView deviceNumber);

// Writes `label` to `path` as JPEG data, replacing an existing file whole (never a torn one).
// Returns false with the reason in `error` when it could not be written.
bool WriteLabelFile(const QString& path, const QImage& label, QString* error);

} // namespace korvane
