#pragma once

#include <QByteArrayView>

namespace korvane {

// Sends one message to the server. The real one packs it and writes the block to the
// connection; tests record what is sent.
class Sender
{
public:
    virtual ~Sender() = default;
    // True when the whole block was handed to the connection. Callers do not act on failure.
    virtual bool send(QByteArrayView code, QByteArrayView payload) = 0;
};

} // namespace korvane
