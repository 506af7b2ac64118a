// Program entry: the run directory becomes the working directory, the records are created, the
// login window's creation runs the start-up, then the event loop runs. The exit code is 0 in
// every case. --version and --help answer before any of that, without a display.
#include "accounts/ui/LoginWindow.h"
#include "app/QtTranslations.h"
#include "app/TerminalOptions.h"
#include "app/WindowOwner.h"
#include "base/RunDirectory.h"
#include "base/ScriptedPrompter.h"
#include "core/Client.h"
#include "text/Gbk.h"
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/app-icon.png")));
    korvane::InstallQtTranslations(app);

    // A relative file argument names a file of the folder the program was started in.
    const QString launchDirectory = QDir::currentPath();
    const QString runDirectory = korvane::RunDirectory::locate();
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
        korvane::WindowOwner windows(client);
        korvane::LoginWindow* login = windows.login();
        // Linux desktops find the share action through files in the user's data folder.
        const QString desktopDataHome = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows
                                            ? QString()
                                            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (login->startUp(QApplication::arguments().mid(1), launchDirectory, desktopDataHome)) {
            login->show();
            QApplication::exec();
        }
    }
    return 0;
}
