#pragma once

// A Prompter that shows nothing: it records every box and answers from a script, then with the
// box's first button (Yes for the question boxes). Tests use it; so does the scripted client
// program that process-level tests start, which also writes each box to stderr.
#include "base/Prompter.h"

#include <QList>
#include <QString>

#include <cstdio>

namespace korvane {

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

    // Parses "1,2,6" into answers.
    static QList<int> parseAnswers(const QString& text)
    {
        QList<int> answers;
        for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
            answers.append(part.trimmed().toInt());
        return answers;
    }

protected:
    int ask(const QString& text, int flags) override
    {
        m_shown.append({text, flags});
        if (m_echo) {
            std::fprintf(stderr, "prompt %d %s\n", flags, text.toUtf8().constData());
            std::fflush(stderr);
        }
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        const int buttons = flags & 0xF;
        return (buttons == box::kYesNo || buttons == box::kYesNoCancel) ? box::kAnswerYes : box::kAnswerOk;
    }

private:
    QList<int> m_answers;
    QList<Shown> m_shown;
    bool m_echo = false;
};

} // namespace korvane
