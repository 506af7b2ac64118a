/*
 * Routes each notice to ShowNotice, first signalling refusalArrived when the notice's flags carry
 * the stop icon.
 */
#include "net/Notices.h"

#include "base/Prompter.h"
#include "net/Dispatcher.h"
#include "net/ShowNotice.h"
#include "text/PayloadText.h"
#include "text/TextToInteger.h"
#include "wire/MessageCodes.h"

namespace korvane {

Notices::Notices(Prompter& prompter, QObject* parent) : QObject(parent), m_prompter(prompter) {}

void Notices::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kNotice, [this](const Message& m) {
        // The flags are at most the first two payload bytes read as a number; masking with 0xF0
        // keeps the icon bits, which are compared with the stop value.
        const int flags = TextToInteger(PayloadText(m.payload.first(qMin<qsizetype>(2, m.payload.size()))));
        if ((flags & 0xF0) == box::kStop)
            emit refusalArrived();
        ShowNotice(m_prompter, m.payload);
    });
}

} // namespace korvane
