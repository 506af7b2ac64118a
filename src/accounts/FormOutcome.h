#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace korvane {

class Prompter;
class Sender;

// Input that a window refuses: the message to show with a stop icon. The window stays open
// with everything the user typed.
struct Refusal
{
    QString message;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// A request for the server: its two-character code and its payload, both GBK bytes.
struct OutgoingRequest
{
    QByteArray code;
    QByteArray payload;
    friend bool operator==(const OutgoingRequest&, const OutgoingRequest&) = default;
};

// What a confirmed form leads to: either it is refused or it sends one request.
using FormOutcome = std::variant<Refusal, OutgoingRequest>;

// Shows a refusal through `prompter` (flags 16) or sends the request through `sender`.
// Returns true when a request was sent; whether the connection took it is not reported, as a
// failed send is silent.
bool CarryOut(const FormOutcome& outcome, Prompter& prompter, Sender& sender);

} // namespace korvane
