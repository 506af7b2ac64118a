#pragma once

#include <QString>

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

class Prompter
{
public:
    virtual ~Prompter() = default;
    // Shows `text` with `flags`; returns the button pressed (box::kAnswer*).
    virtual int show(const QString& text, int flags) = 0;
};

} // namespace korvane
