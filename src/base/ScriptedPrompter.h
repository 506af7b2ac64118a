#pragma once

#include "base/Prompter.h"

#include <QList>
#include <QString>

namespace korvane {

// A Prompter that shows nothing: it records every box and answers from a script, then with
// the box's first button. Tests use it; so does the client when KORVANE_PROMPT_ANSWERS names
// answers (for driving whole processes in tests), and then it also writes each box to stderr.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        QString text;
        int flags;
    };

    void script(QList<int> answers) { m_answers = std::move(answers); }
    void setEcho(bool echo) { m_echo = echo; }

    const QList<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    // Parses "1,2,6" into answers; used with KORVANE_PROMPT_ANSWERS.
    static QList<int> parseAnswers(const QString& text);

protected:
    int ask(const QString& text, int flags) override;

private:
    QList<int> m_answers;
    QList<Shown> m_shown;
    bool m_echo = false;
};

} // namespace korvane
