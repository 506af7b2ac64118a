#pragma once

#include <QString>

namespace korvane {

// Shows a file in the file manager: its folder opened with the file selected. Tests replace it,
// so that no file manager opens.
class FolderShower
{
public:
    virtual ~FolderShower() = default;
    virtual void showInFolder(const QString& filePath) = 0;
};

} // namespace korvane
