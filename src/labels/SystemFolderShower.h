#pragma once

#include "labels/FolderShower.h"

namespace korvane {

// The desktop's file manager: the platform's own service where there is one (the shell on
// Windows), else the freedesktop file-manager interface on the session bus
// (org.freedesktop.FileManager1.ShowItems), else the folder opened as a document, without the
// selection. It does not wait for the file manager.
class SystemFolderShower : public FolderShower
{
public:
    void showInFolder(const QString& filePath) override;
};

} // namespace korvane
