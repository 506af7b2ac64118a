#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace korvane {

// Every message box of the client goes through a Prompter: the real one shows a message box
// captioned "Korvane", tests script the answers and record what was shown.
//
// Flags are the Windows message-box values: the lowest digit chooses the buttons, 16/32/48/64
// the icon, 65536 brings the box in front of all windows.
namespace box {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kStop = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kWarning = 48;
inline constexpr int kInformation = 64;
inline constexpr int kForeground = 65536;

// The button pressed, as Windows numbers it.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
} // namespace box

// A real box runs a nested event loop in which arrivals are dispatched and a lost connection is
// handled. Nothing that the code below a box still uses may be destroyed inside that loop:
// destruction is put off with whenIdle() until the last open box has closed.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Shows `text` with `flags`; returns the button pressed (box::kAnswer*).
    int show(const QString& text, int flags);

    // Whether a box is open now.
    bool prompting() const { return m_depth > 0; }

    // Runs `work` at once when no box is open, otherwise right after the outermost open box
    // has closed, before its show() returns: out of every nested loop, so that a deleteLater()
    // done by `work` takes effect only once control is back in the loop that was running
    // before the first box opened.
    void whenIdle(std::function<void()> work);

protected:
    // Shows one box and returns the button pressed.
    virtual int ask(const QString& text, int flags) = 0;

private:
    int m_depth = 0;
    std::vector<std::function<void()>> m_idleWork;
};

} // namespace korvane
