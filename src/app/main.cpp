// Program entry: --version and --help answer before anything else, without a display, and
// --remove-share-menu with no window system either; then the client runs with real message
// boxes. The client's exit code is 0 in every case.
#include "app/ClientProgram.h"
#include "app/TerminalOptions.h"
#include "platform/Console.h"
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // On Windows the client is a windowed program, which has no terminal of its own.
    if (korvane::IsTerminalOption(argc, argv))
        korvane::platform::UseParentConsole();
    if (const auto code = korvane::AnswerTerminalOption(argc, argv, stdout))
        return *code;
    if (korvane::AsksToRemoveShareMenu(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
        return korvane::RemoveClientShareMenus(stdout);
    }
    QApplication app(argc, argv);
    korvane::PrepareClientApplication();
    korvane::MessageBoxPrompter prompter;
    return korvane::RunClientProgram(prompter);
}
