/*
 * Carries out a form's outcome: a refusal becomes a stop box and returns false, and a request goes
 * to the sender and returns true.
 */
#include "accounts/FormOutcome.h"

#include "base/Prompter.h"
#include "net/Sender.h"

namespace korvane {

bool CarryOut(const FormOutcome& outcome, Prompter& prompter, Sender& sender)
{
    if (const auto* refusal = std::get_if<Refusal>(&outcome)) {
        prompter.show(refusal->message, box::kStop);
        return false;
    }
    // Not a refusal, so the variant must hold the request.
    const auto& request = std::get<OutgoingRequest>(outcome);
    sender.send(request.code, request.payload);
    return true;
}

} // namespace korvane
