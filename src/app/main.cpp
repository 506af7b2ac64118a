// Program entry: the run directory becomes the working directory, the records are created, the
// login window's creation runs the start-up, then the event loop runs. The exit code is 0 in
// every case. --version and --help answer before any of that, without a display.
#include "accounts/ui/LoginWindow.h"
#include "app/QtTranslations.h"
#include "app/TerminalOptions.h"
#include "app/WindowOwner.h"
#include "base/InstalledProgram.h"
#include "base/RunDirectory.h"
#include "base/ScriptedPrompter.h"
#include "core/Client.h"
#include "text/Gbk.h"
#include "widgets/AppIcon.h"
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QOperatingSystemVersion>
#include <QStandardPaths>

#include <memory>

int main(int argc, char** argv)
{
    if (const auto code = korvane::AnswerTerminalOption(argc, argv, stdout))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(korvane::AppIcon());
    // Wayland and the task bars match the windows to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(korvane::kDesktopId));
    korvane::InstallQtTranslations(app);

    // A relative file argument names a file of the folder the program was started in.
    const QString launchDirectory = QDir::currentPath();
    const QString runDirectory = korvane::RunDirectory::locate();
    // The installed copy belongs to the package manager: it updates the program, and the package
    // carries the share action's desktop files for every user.
    const bool installed = korvane::IsInstalledProgram(QApplication::applicationDirPath());
    QDir().mkpath(runDirectory);
    QDir::setCurrent(runDirectory);

    // KORVANE_PROMPT_ANSWERS scripts the answers of every message box (tests drive whole
    // processes with it); otherwise real message boxes are shown.
    std::unique_ptr<korvane::Prompter> prompter;
    if (qEnvironmentVariableIsSet("KORVANE_PROMPT_ANSWERS")) {
        auto scripted = std::make_unique<korvane::ScriptedPrompter>();
        scripted->script(korvane::ScriptedPrompter::parseAnswers(qEnvironmentVariable("KORVANE_PROMPT_ANSWERS")));
        scripted->setEcho(true);
        prompter = std::move(scripted);
    } else {
        prompter = std::make_unique<korvane::MessageBoxPrompter>();
    }

    {
        korvane::Client client(runDirectory, *prompter);
        client.update.setInstalledByPackage(installed);
        korvane::WindowOwner windows(client);
        korvane::LoginWindow* login = windows.login();
        // Linux desktops find the share action through files in a data folder: the user's, unless
        // the package installed them in the system's.
        const QString desktopDataHome =
            QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows || installed
                ? QString()
                : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (login->startUp(QApplication::arguments().mid(1), launchDirectory, desktopDataHome)) {
            login->show();
            QApplication::exec();
        }
    }
    return 0;
}
