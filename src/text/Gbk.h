#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// GBK (code page 936) is the encoding of every text on the wire, in config.ini and in the
// stored files. Core code keeps texts as GBK bytes and converts only at the edge of a widget
// or a file path. These functions are that edge.
namespace korvane::gbk {

// Decodes GBK bytes. Invalid bytes become U+FFFD; nothing is dropped silently.
QString decode(QByteArrayView bytes);

// Encodes to GBK. Characters GBK cannot hold become '?'.
QByteArray encode(QStringView text);

// True when the conversion backend can convert GBK at all (checked once at start-up).
bool available();

// decode and encode through the platform's converter (code page 936 on Windows, iconv's CP936
// elsewhere), which they use where Qt has no GBK converter: a Qt without ICU, as Qt for Windows
// is built. Tests hold both backends to the same answers.
QString decodeThroughPlatform(QByteArrayView bytes);
QByteArray encodeThroughPlatform(QStringView text);

// The length in bytes (1 or 2) of the character that starts at `p`, given `remaining` bytes
// from there. A double-byte character is a lead byte 0x81..0xFE followed by a trail byte
// 0x40..0xFE other than 0x7F; anything else counts as one byte, so a byte below 0x40 always
// stands alone and a scan re-synchronises there.
inline int charLength(const char* p, qsizetype remaining)
{
    const auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0x81 || lead == 0xFF || remaining < 2)
        return 1;
    const auto trail = static_cast<unsigned char>(p[1]);
    return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

} // namespace korvane::gbk
