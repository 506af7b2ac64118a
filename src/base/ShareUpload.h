#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>

namespace korvane {

// The one share upload that may be in progress: the handed file open for reading (or none) and
// its full local path (empty when there is no share upload). A new hand-off replaces both and
// closes the file of an upload still running.
struct ShareUpload
{
    std::unique_ptr<QFileDevice> file;
    QString path;

    void closeFile() { file.reset(); }
};

} // namespace korvane
