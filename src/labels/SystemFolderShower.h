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

// Asks the file manager on the session bus to show `absoluteFilePath`, and opens its folder as a
// document when no file manager answers there or the system has no session bus.
void ShowOnSessionBus(const QString& absoluteFilePath);

// Opens the folder of `absoluteFilePath` as a document (without selecting the file).
void OpenContainingFolder(const QString& absoluteFilePath);

} // namespace korvane
