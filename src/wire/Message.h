#pragma once

#include <QByteArray>

namespace korvane {

// One exchange of the protocol: a two-character GBK code (4 bytes) and its payload.
struct Message
{
    QByteArray code;
    QByteArray payload;

    // The bytes that travel: the code immediately followed by the payload.
    QByteArray bytes() const { return code + payload; }
};

} // namespace korvane
