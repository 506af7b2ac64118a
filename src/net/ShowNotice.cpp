#include "net/ShowNotice.h"

#include "base/Prompter.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/TextToInteger.h"

namespace korvane {

void ShowNotice(Prompter& prompter, QByteArrayView payload)
{
    // The first two bytes are the flags; the text after them is read up to its first zero byte.
    const QByteArrayView flagBytes = payload.first(qMin<qsizetype>(2, payload.size()));
    const int flags = TextToInteger(PayloadText(flagBytes)) + box::kForeground;
    const QString message = payload.size() > 2 ? gbk::decode(PayloadText(payload.sliced(2))) : QString();
    prompter.show(message, flags);
}

} // namespace korvane
