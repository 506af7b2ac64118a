/*
 * Checks FormatDateTime, which joins text built from a date picture and a time picture with a
 * blank, leaving out either picture when it is shorter than three bytes. The last flag forces
 * 24-hour hours over an hh picture. Also checks the fixed shape of TimeStamp.
 */
#include "text/DateTimeText.h"

#include "TestText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using korvane::FormatDateTime;

TEST(FormatDateTime, FormatsThePicturesInUse)
{
    const QDateTime t(QDate(2026, 12, 9), QTime(7, 51, 40));
    EXPECT_EQ(FormatDateTime(t, "yyyy-M-d", "", false), "2026-12-9");
    // With both pictures given, the result is date, blank, time.
    EXPECT_EQ(FormatDateTime(t, "yyyy/M/d", "hh:mm:ss", true), "2026/12/9 07:51:40");
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 5, 6)), "yyyy-MM-dd", "HH:mm", true),
              "2026-03-04 00:05");
    // An empty date picture leaves the time on its own, with no leading blank.
    EXPECT_EQ(FormatDateTime(t, "", "hh:mm:ss", true), "07:51:40");
}

TEST(FormatDateTime, TwentyFourHourFlagOverridesTheTwelveHourPicture)
{
    const QDateTime evening(QDate(2026, 1, 2), QTime(19, 3, 0));
    EXPECT_EQ(FormatDateTime(evening, "", "hh:mm:ss", false), "07:03:00");
    EXPECT_EQ(FormatDateTime(evening, "", "hh:mm:ss", true), "19:03:00");
}

TEST(FormatDateTime, ShortPicturesAndInvalidValues)
{
    const QDateTime t(QDate(2026, 12, 9), QTime(7, 51, 40));
    EXPECT_EQ(FormatDateTime(t, "yy", "hh", true), ""); // pictures under 3 bytes are ignored
    // An invalid date-time gives empty text, even with usable pictures.
    EXPECT_EQ(FormatDateTime(QDateTime(), "yyyy-M-d", "hh:mm", true), "");
}

TEST(FormatDateTime, CopiesChineseTextOfThePicture)
{
    // The trail bytes of these characters include ASCII letters; they must not be read as fields.
    const QDateTime t(QDate(2026, 12, 9), QTime(7, 51, 40));
    EXPECT_EQ(FormatDateTime(t, g(u"yyyy年M月d日"), "", true), g(u"2026年12月9日"));
}

TEST(TimeStamp, IsDateTimeAndOneBlank)
{
    const QByteArray stamp = korvane::TimeStamp();
    // Slashed date with one- or two-digit month and day, two-digit time fields, and exactly one
    // trailing blank, anchored at both ends.
    const QRegularExpression shape(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d:\\d\\d $"));
    EXPECT_TRUE(shape.match(QString::fromLatin1(stamp)).hasMatch()) << stamp.toStdString();
}
