/*
 * Builds label file paths and writes labels as JPEG through QSaveFile, so an existing file stays
 * in place until the new data is committed whole.
 */
#include "labels/LabelFile.h"

#include "base/RunDirectory.h"
#include "text/SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace korvane {

QString LabelPath(const RunDirectory& run, QByteArrayView deviceNumber)
{
    return run.labelDir() + u'/' + SafePathName(deviceNumber) + QStringLiteral(".jpg");
}

bool WriteLabelFile(const QString& path, const QImage& label, QString* error)
{
    // The folder is created first because QSaveFile needs it to exist before opening.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(kLabelJpegQuality);
    if (!writer.write(label)) {
        *error = writer.errorString();
        // Cancelling discards the partly written data and leaves any existing file untouched.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace korvane
