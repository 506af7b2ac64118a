#include "app/ShareMenus.h"

#include "app/AppLog.h"
#include "base/ConfigFile.h"
#include "platform/ShareMenu.h"
#include "sharing/DesktopShareMenu.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "wire/Separators.h"

#include <QDir>
#include <QFileInfo>

namespace korvane {

ShareMenus ShareMenus::of(const ConfigFile& config, const QString& executablePath)
{
    ShareMenus menus;
    // The views point into this text, which must outlive the loop (a temporary in the loop's
    // range would be gone before the first entry is read).
    const QByteArray types = config.read(config::kShareTypes);
    for (QByteArrayView type : SplitText(types, separator::kName)) {
        if (!type.isEmpty())
            menus.extensions.append(type.toByteArray());
    }
    menus.caption = QStringLiteral(u"一键分享");
    menus.program = QDir::toNativeSeparators(QFileInfo(executablePath).absoluteFilePath());
    return menus;
}

void ShareMenus::write(const QString& desktopDataHome) const
{
    // The platform layer takes UTF-8 whatever the system's code page (the Windows side writes
    // the registry through the wide API).
    for (const QByteArray& extension : extensions)
        platform::RegisterShareMenu(gbk::decode(extension).toStdString(), caption.toStdString(), program.toStdString());
    if (!desktopDataHome.isEmpty())
        DesktopShareMenu::write(desktopDataHome, extensions, caption, program);
}

bool ShareMenus::remove(const QString& desktopDataHome) const
{
    bool removed = true;
    for (const QByteArray& extension : extensions) {
        if (!platform::RemoveShareMenu(gbk::decode(extension).toStdString(), caption.toStdString(),
                                       program.toStdString())) {
            qCWarning(lcApp) << "the share entry for" << gbk::decode(extension) << "could not be removed";
            removed = false;
        }
    }
    for (const DesktopShareMenu::Entry& entry : DesktopShareMenu::remove(desktopDataHome, caption)) {
        if (entry.outcome == DesktopShareMenu::Outcome::Failed) {
            qCWarning(lcApp) << "could not remove" << entry.path;
            removed = false;
        }
    }
    return removed;
}

} // namespace korvane
