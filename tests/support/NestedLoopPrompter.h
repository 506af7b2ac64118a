#pragma once

// A prompter that behaves like a real message box where it matters for object lifetimes: each
// box runs a nested event loop, in which arrivals are dispatched and a lost connection is
// handled, until the test's condition holds. It answers from the script as ScriptedPrompter does.
#include "ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

class NestedLoopPrompter : public korvane::ScriptedPrompter
{
public:
    // Runs once inside the loop of the next box.
    std::function<void()> whileOpen;
    // The box closes once this holds (or after five seconds); by default at once.
    std::function<bool()> closeWhen;
    // Runs once after the next box's loop has ended, still inside the code that opened it.
    std::function<void()> afterClose;
    int boxesRun = 0;
    // Off: answers at once, exactly as ScriptedPrompter.
    bool nested = true;

protected:
    int ask(const QString& text, int flags) override
    {
        const int answer = ScriptedPrompter::ask(text, flags);
        if (!nested)
            return answer;
        ++boxesRun;
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        auto action = std::exchange(whileOpen, nullptr);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (action)
                std::exchange(action, nullptr)();
            if (!closeWhen || closeWhen() || clock.elapsed() > 5000) {
                // What a box's loop would still do before it closes: objects whose deletion was
                // asked for inside it go now.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                loop.quit();
            }
        });
        poll.start(5);
        loop.exec();
        if (auto after = std::exchange(afterClose, nullptr))
            after();
        return answer;
    }
};
