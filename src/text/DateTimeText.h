#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

namespace korvane {

// Formats `value` as GBK text: the date through `datePicture` and the time through
// `timePicture`, joined by a blank and trimmed. A picture shorter than 3 bytes leaves its part
// empty; an invalid value gives the empty text. Picture letters: d dd M MM y yy yyyy for the
// date, h hh (12-hour) H HH (24-hour) m mm s ss t tt for the time; text in single quotes and
// every other character is copied. With `hour24` h and hh count 00 to 23 as well.
QByteArray FormatDateTime(const QDateTime& value, QByteArrayView datePicture, QByteArrayView timePicture, bool hour24);

// The current local time as "yyyy/M/d hh:mm:ss" on the 24-hour clock, followed by one blank.
QByteArray TimeStamp();

} // namespace korvane
