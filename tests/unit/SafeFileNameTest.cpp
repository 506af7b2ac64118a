/*
 * SafeFileName swaps path and wildcard characters in a byte name for '-' and steps over
 * double-byte characters whole; SafePathName turns any byte name into a non-empty single path
 * component that stays inside its folder.
 */
#include "text/SafeFileName.h"

#include "TestText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::SafeFileName;
using korvane::SafePathName;

TEST(SafeFileName, ReplacesTheSixCharactersOnly)
{
    EXPECT_EQ(SafeFileName("a/b\\c*d?e<f>g:h\"i|j"), "a-b-c-d-e-f-g:h\"i|j");
}

TEST(SafeFileName, LeavesTrailBytesOfDoubleByteCharactersAlone)
{
    // 95 5C is a character whose trail byte is the backslash.
    const QByteArray text = QByteArray("\x95\x5C/", 3);
    // Only the lone slash after the double-byte character changes.
    EXPECT_EQ(SafeFileName(text), QByteArray("\x95\x5C-", 3));
}

TEST(SafePathName, NeverLeavesItsFolder)
{
    // Parent and current folder names, separators, drive prefixes, a line break, reserved device
    // names and names of only blanks or dots.
    const QList<QByteArray> hostile = {"..",   ".",    "",    "../../etc/passwd", "..\\..\\x", "C:evil",
                                       "/abs", "a\nb", "CON", "nul.txt",          "  ",        "a. ."};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray& name : hostile) {
        const QString safe = SafePathName(name);
        ASSERT_FALSE(safe.isEmpty());
        EXPECT_FALSE(safe.contains(u'/') || safe.contains(u'\\') || safe.contains(u':')) << safe.toStdString();
        EXPECT_NE(safe, QStringLiteral(".."));
        EXPECT_NE(safe, QStringLiteral("."));
        // Each result, used with a suffix, must resolve to a file directly inside the temporary
        // folder.
        const QString path = dir.path() + u'/' + safe + QStringLiteral(".h");
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath()) << safe.toStdString();
    }
    // A reserved device name is kept readable behind an underscore prefix.
    EXPECT_EQ(SafePathName("CON"), QStringLiteral("_CON"));
}

TEST(SafePathName, KeepsChineseNames)
{
    EXPECT_EQ(SafePathName(g(u"设备-001")), QStringLiteral(u"设备-001"));
}
