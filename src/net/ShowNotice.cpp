#include "net/ShowNotice.h"

#include "app/Prompter.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/TextToInteger.h"

namespace korvane {

void ShowNotice(Prompter& prompter, QByteArrayView payload)
{
    const QByteArrayView text = PayloadText(payload);
    const int flags = TextToInteger(text.first(qMin<qsizetype>(2, text.size()))) + box::kForeground;
    const QString message = text.size() > 2 ? gbk::decode(text.sliced(2)) : QString();
    prompter.show(message, flags);
}

} // namespace korvane
