/*
 * Formats a date and time through picture strings. formatPicture walks a picture in runs of one
 * repeated character, hands each run to a date or time field formatter, and copies quoted text and
 * unknown runs unchanged; FormatDateTime decodes both pictures from GBK, joins the two parts with
 * a blank and encodes the result back.
 */
#include "text/DateTimeText.h"

#include "text/Gbk.h"
#include "text/Trim.h"

#include <QLocale>

namespace korvane {
namespace {

// Each formatted part is cut to this many characters.
constexpr qsizetype kMaxPartLength = 50;

// Length of the run of `c` starting at `pos`.
qsizetype runLength(const QString& picture, qsizetype pos)
{
    qsizetype n = 1;
    // Example: in "yyyy/M" at position 0 the run is 4.
    while (pos + n < picture.size() && picture[pos + n] == picture[pos])
        ++n;
    return n;
}

QString padded(int value, qsizetype width)
{
    // Pads with zeros on the left to at least `width`; a longer number is kept whole, so 123 with
    // width 2 stays "123".
    return QString::number(value).rightJustified(width, u'0');
}

// One field of a date picture; returns false when `c` is not a date letter.
bool formatDateField(QChar c, qsizetype n, const QDate& date, QString& out)
{
    if (c == u'd' && n <= 2) {
        out += padded(date.day(), n);
    } else if (c == u'd') {
        // Three letters give the short day name, four or more the long one.
        out += QLocale::system().dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    } else if (c == u'M' && n <= 2) {
        out += padded(date.month(), n);
    } else if (c == u'M') {
        out += QLocale::system().monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    } else if (c == u'y') {
        // One or two y give the year modulo 100, so year 102 gives "2" with "y" and "02" with
        // "yy"; three or more give four digits.
        if (n <= 2)
            out += padded(date.year() % 100, n);
        else
            out += padded(date.year(), 4);
    } else {
        return false;
    }
    return true;
}

// One field of a time picture; returns false when `c` is not a time letter.
bool formatTimeField(QChar c, qsizetype n, const QTime& time, bool hour24, QString& out)
{
    // A run longer than two letters still pads to two digits.
    const qsizetype width = qMin<qsizetype>(n, 2);
    if (c == u'h' && !hour24) {
        // Hours 0 and 12 show as 12, hour 13 as 1.
        const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        out += padded(hour12, width);
    } else if (c == u'h' || c == u'H') {
        out += padded(time.hour(), width);
    } else if (c == u'm') {
        out += padded(time.minute(), width);
    } else if (c == u's') {
        out += padded(time.second(), width);
    } else if (c == u't') {
        const QString marker = time.hour() < 12 ? QLocale::system().amText() : QLocale::system().pmText();
        // A single t keeps only the first character of the marker.
        out += n == 1 ? marker.left(1) : marker;
    } else {
        return false;
    }
    return true;
}

template <typename FieldFormatter>
QString formatPicture(const QString& picture, FieldFormatter formatField)
{
    QString out;
    qsizetype pos = 0;
    while (pos < picture.size()) {
        const QChar c = picture[pos];
        if (c == u'\'') {
            const qsizetype close = picture.indexOf(u'\'', pos + 1);
            // An unclosed quote copies the rest of the picture.
            const qsizetype end = close < 0 ? picture.size() : close;
            out += QStringView(picture).sliced(pos + 1, end - pos - 1);
            pos = end + 1;
            continue;
        }
        const qsizetype n = runLength(picture, pos);
        if (!formatField(c, n, out))
            out += QStringView(picture).sliced(pos, n);
        pos += n;
    }
    return out.left(kMaxPartLength);
}

} // namespace

QByteArray FormatDateTime(const QDateTime& value, QByteArrayView datePicture, QByteArrayView timePicture, bool hour24)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString datePart;
    if (datePicture.size() >= 3)
        datePart = formatPicture(gbk::decode(datePicture),
                                 [&](QChar c, qsizetype n, QString& out) { return formatDateField(c, n, date, out); });
    QString timePart;
    if (timePicture.size() >= 3)
        timePart = formatPicture(gbk::decode(timePicture), [&](QChar c, qsizetype n, QString& out) {
            return formatTimeField(c, n, time, hour24, out);
        });
    const QByteArray joined = gbk::encode(QString(datePart + u' ' + timePart));
    return Trim(joined).toByteArray();
}

QByteArray TimeStamp()
{
    // Both pictures have at least 3 bytes, so neither part is left empty.
    return FormatDateTime(QDateTime::currentDateTime(), "yyyy/M/d", "hh:mm:ss", true) + ' ';
}

} // namespace korvane
