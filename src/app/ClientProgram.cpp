#include "app/ClientProgram.h"

#include "app/Client.h"
#include "app/QtTranslations.h"
#include "app/ShareMenus.h"
#include "app/WindowOwner.h"
#include "base/ConfigFile.h"
#include "base/InstalledProgram.h"
#include "base/RunDirectory.h"
#include "ui/accounts/LoginWindow.h"
#include "widgets/AppIcon.h"

#include <QApplication>
#include <QDir>
#include <QOperatingSystemVersion>
#include <QStandardPaths>

namespace korvane {
namespace {

// Linux desktops find the share action through files in a data folder: the user's, unless the
// package installed them in the system's. None on Windows, where the registry holds it.
QString DesktopDataHome(bool installed)
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows || installed
               ? QString()
               : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

void PrepareClientApplication()
{
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(AppIcon());
    // Wayland and the task bars match the windows to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    InstallQtTranslations(*qApp);
}

int RunClientProgram(Prompter& prompter)
{
    // A relative file argument names a file of the folder the program was started in.
    const QString launchDirectory = QDir::currentPath();
    const QString runDirectory = RunDirectory::locate();
    // The installed copy belongs to the package manager: it updates the program, and the package
    // carries the share action's desktop files for every user.
    const bool installed = IsInstalledProgram(QApplication::applicationDirPath());
    QDir().mkpath(runDirectory);
    QDir::setCurrent(runDirectory);

    Client client(runDirectory, prompter);
    client.update.setInstalledByPackage(installed);
    WindowOwner windows(client);
    if (windows.start(QApplication::arguments().mid(1), launchDirectory, DesktopDataHome(installed))) {
        windows.login()->show();
        QApplication::exec();
    }
    return 0;
}

int RemoveClientShareMenus(std::FILE* out)
{
    const QString runDirectory = RunDirectory::locate();
    const ConfigFile config(RunDirectory(runDirectory).configPath());
    const bool installed = IsInstalledProgram(QCoreApplication::applicationDirPath());
    const ShareMenus menus = ShareMenus::of(config, QCoreApplication::applicationFilePath());
    if (!menus.remove(DesktopDataHome(installed))) {
        std::fprintf(out, "some share menu entries of %s could not be removed\n", qPrintable(menus.program));
        return 1;
    }
    std::fprintf(out, "the share menu entries of %s are removed\n", qPrintable(menus.program));
    return 0;
}

} // namespace korvane
