/*
 * Checks how the help lookup picks a file from a run folder and a program folder. The
 * parameterised test builds a temporary tree holding some of three candidate files. It passes the
 * two folders, plus whether compiled help can open, to FindHelpFile, and compares the result with
 * the expected path or with no result. Two further tests check that HelpFileCandidates tries a
 * folder given twice only once, and that a directory standing where the guide file should be is
 * not taken as the guide.
 */
#include "base/HelpFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::FindHelpFile;
using korvane::HelpFileCandidates;
using korvane::HelpLocations;

namespace {

// Creates an empty file at path, making its parent folders first; a failed open stops only this
// helper, as gtest's fatal assertions return from the function they are in.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// One layout: which of the three files exist, whether compiled help can open, and the expected
// path relative to the temporary root.
struct HelpCase
{
    const char* name;
    bool chmInRun;
    bool guideInRun;
    bool guideBesideProgram;
    bool compiledHelpOpens;
    const char* expected; // "run/help.chm", "run/help/index.html", "program/help/index.html" or ""
};

class HelpFileChoice : public testing::TestWithParam<HelpCase>
{};

TEST_P(HelpFileChoice, TakesTheFirstFileThatIsThere)
{
    const HelpCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    if (c.chmInRun)
        touch(dir.filePath(QStringLiteral("run/help.chm")));
    if (c.guideInRun)
        touch(dir.filePath(QStringLiteral("run/help/index.html")));
    if (c.guideBesideProgram)
        touch(dir.filePath(QStringLiteral("program/help/index.html")));
    // Both folders exist even when no file is put in them, so an empty result comes from missing
    // files and not from a missing folder.
    QDir().mkpath(dir.filePath(QStringLiteral("run")));
    QDir().mkpath(dir.filePath(QStringLiteral("program")));

    const HelpLocations where{dir.filePath(QStringLiteral("run")), dir.filePath(QStringLiteral("program")),
                              c.compiledHelpOpens};
    const auto found = FindHelpFile(where);
    // An empty expected text means no help file; the streamed value shows which path was found if
    // one unexpectedly was.
    if (QByteArray(c.expected).isEmpty()) {
        EXPECT_FALSE(found.has_value()) << found.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(found.has_value());
        // The expected path is built with the same dir.filePath, so absolute paths under the
        // temporary root are compared.
        EXPECT_EQ(*found, dir.filePath(QString::fromLatin1(c.expected)));
    }
}

// Each case's name becomes the test name. For example, the second case has all three files but
// compiledHelpOpens false, so run/help.chm is passed over and run/help/index.html is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpFileChoice,
    testing::Values(HelpCase{"windows_prefers_compiled_help", true, true, true, true, "run/help.chm"},
                    HelpCase{"elsewhere_compiled_help_is_passed_over", true, true, true, false, "run/help/index.html"},
                    HelpCase{"guide_in_run_directory_before_program", false, true, true, true, "run/help/index.html"},
                    HelpCase{"guide_beside_program", false, false, true, true, "program/help/index.html"},
                    HelpCase{"only_compiled_help_where_it_cannot_open", true, false, false, false, ""},
                    HelpCase{"nothing_installed", false, false, false, true, ""}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST(HelpFileCandidates, AFolderNamedTwiceIsTriedOnce)
{
    // The folders differ only by a trailing slash; the expected list holds each candidate once,
    // the .chm before the guide.
    const HelpLocations where{QStringLiteral("/opt/korvane"), QStringLiteral("/opt/korvane/"), true};
    EXPECT_EQ(HelpFileCandidates(where),
              (QStringList{QStringLiteral("/opt/korvane/help.chm"), QStringLiteral("/opt/korvane/help/index.html")}));
}

TEST(HelpFileCandidates, AFolderInsteadOfTheGuideIsNoGuide)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // mkpath makes help/index.html a directory; the empty program folder and the false flag leave
    // no other candidate, so nothing may be found.
    QDir(root.path()).mkpath(QStringLiteral("help/index.html"));
    EXPECT_FALSE(FindHelpFile({root.path(), QString(), false}).has_value());
}

} // namespace
