#pragma once

#include <QByteArrayView>

namespace korvane {

class Prompter;

// Shows a server notice ("提示"): the first two payload bytes are the message-box flags as
// decimal digits (0 when they are not), the rest is the GBK text; the box always comes to the
// front.
void ShowNotice(Prompter& prompter, QByteArrayView payload);

} // namespace korvane
