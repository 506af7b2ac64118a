// Program entry: --version and --help answer before anything else, without a display; then the
// client runs with real message boxes. The exit code is 0 in every case.
#include "app/ClientProgram.h"
#include "app/TerminalOptions.h"
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (const auto code = korvane::AnswerTerminalOption(argc, argv, stdout))
        return *code;
    QApplication app(argc, argv);
    korvane::PrepareClientApplication();
    korvane::MessageBoxPrompter prompter;
    return korvane::RunClientProgram(prompter);
}
