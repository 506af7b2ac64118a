/*
 * Answers each box from the scripted list in order, records it and, when echo is on, writes it to
 * stderr.
 */
#include "base/ScriptedPrompter.h"

#include <cstdio>

namespace korvane {

int ScriptedPrompter::ask(const QString& text, int flags)
{
    m_shown.append({text, flags});
    if (m_echo) {
        std::fprintf(stderr, "prompt %d %s\n", flags, text.toUtf8().constData());
        std::fflush(stderr);
    }
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // Once the script runs out, a Yes/No or Yes/No/Cancel box gets Yes and any other box OK; e.g.
    // flags 36 give buttons 4, answer 6.
    const int buttons = flags & 0xF;
    return (buttons == box::kYesNo || buttons == box::kYesNoCancel) ? box::kAnswerYes : box::kAnswerOk;
}

QList<int> ScriptedPrompter::parseAnswers(const QString& text)
{
    QList<int> answers;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        answers.append(part.trimmed().toInt());
    return answers;
}

} // namespace korvane
