// The client program as tests start it as a process: the real program, but every message box is
// answered from the list in KORVANE_PROMPT_ANSWERS ("1,2,6"; then each box's first button) and
// written to stderr instead of being shown.
#include "ScriptedPrompter.h"
#include "app/ClientProgram.h"
#include "app/TerminalOptions.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (const auto code = korvane::AnswerTerminalOption(argc, argv, stdout))
        return *code;
    QApplication app(argc, argv);
    korvane::PrepareClientApplication();
    korvane::ScriptedPrompter prompter;
    prompter.script(korvane::ScriptedPrompter::parseAnswers(qEnvironmentVariable("KORVANE_PROMPT_ANSWERS")));
    prompter.setEcho(true);
    return korvane::RunClientProgram(prompter);
}
