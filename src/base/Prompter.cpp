#include "base/Prompter.h"

namespace korvane {

int Prompter::show(const QString& text, int flags)
{
    ++m_depth;
    const int answer = ask(text, flags);
    if (--m_depth == 0) {
        // Work queued by work that runs here is run in the same pass.
        while (!m_idleWork.empty()) {
            auto pending = std::move(m_idleWork);
            m_idleWork.clear();
            for (auto& work : pending)
                work();
        }
    }
    return answer;
}

void Prompter::whenIdle(std::function<void()> work)
{
    if (m_depth == 0)
        work();
    else
        m_idleWork.push_back(std::move(work));
}

} // namespace korvane
