// ShowOnSessionBus where Qt has no D-Bus (Windows, where the shell shows the file first): the
// folder is opened as a document.
#include "labels/SystemFolderShower.h"

namespace korvane {

void ShowOnSessionBus(const QString& absoluteFilePath)
{
    OpenContainingFolder(absoluteFilePath);
}

} // namespace korvane
