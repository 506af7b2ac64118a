// What changed between two versions of an archive, in plain words.
#include "admin/ArchiveDiff.h"

#include "TestText.h"
#include "wire/ArchiveText.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace korvane::server;
using korvane::ArchiveContent;

namespace {

// Builds one fixed archive that each test edits a fresh copy of. recordValues is resized to
// recordNames first, so index 13 exists to be set. The two component rows and one change row give
// the diff rows to add to, remove and edit.
ArchiveContent base()
{
    ArchiveContent content = korvane::StandardArchive(g(u"锅炉"), "SB-1");
    content.recordValues.resize(content.recordNames.size());
    content.recordValues[13] = g(u"张三");
    content.components.rows = {{"1", g(u"水泵"), "IS80", "1", "", ""}, {"2", g(u"电机"), "Y132", "1", "", ""}};
    content.changes.rows = {{"1", "2026-3-5", g(u"更换轴承"), g(u"磨损"), g(u"王五")}};
    return content;
}

// Both archives go through WriteArchiveText before DiffArchives, so the diff is tested on the
// written text rather than on the structs. Each reported change becomes one line, in the order
// DiffArchives returns them.
QStringList describe(const ArchiveContent& from, const ArchiveContent& to)
{
    QStringList lines;
    for (const ArchiveChange& change : DiffArchives(korvane::WriteArchiveText(from), korvane::WriteArchiveText(to)))
        lines.append(DescribeChange(change));
    return lines;
}

TEST(ArchiveDiff, NamesExactlyTheChangedFieldTheAddedComponentAndTheAddedChangeRecord)
{
    ArchiveContent after = base();
    after.recordValues[13] = g(u"李工");
    after.components.rows.append({"3", g(u"阀门"), "DN50", "2", "", ""});
    after.changes.rows.append({"2", "2026-12-9", g(u"更换电机"), g(u"电机烧毁"), g(u"李工")});
    // The expected lines follow the archive's section order: record field, then components, then
    // change records. Exact list equality also proves that untouched fields and rows report
    // nothing.
    EXPECT_EQ(describe(base(), after),
              (QStringList{
                  QStringLiteral(u"archive record: 责任人 changed from \"张三\" to \"李工\""),
                  QStringLiteral(u"main components: row 3 added: 部件名称 \"阀门\", 规格型号 \"DN50\", 数量 \"2\""),
                  QStringLiteral(u"change records: row 2 added: 变更日期 \"2026-12-9\", 变更内容 \"更换电机\", "
                                 u"变更原因 \"电机烧毁\", 经办人 \"李工\""),
              }));
}

TEST(ArchiveDiff, RemovedAndChangedRowsAndFields)
{
    ArchiveContent after = base();
    after.components.rows.removeFirst();      // row 1 removed
    after.components.rows[0][3] = "2";        // row 2: quantity 1 → 2
    after.recordNames.append(g(u"资产编号")); // a field added
    after.recordValues.append("ZC-9");
    ArchiveContent before = base();
    // The expected lines show that rows are matched by their number cell, not by their position.
    // Matching by position would have read the removal of row 1 as an edit of row 1. The removal
    // is listed after the row edit in the same section.
    EXPECT_EQ(describe(before, after),
              (QStringList{
                  QStringLiteral(u"archive record: field 资产编号 added with \"ZC-9\""),
                  QStringLiteral(u"main components: row 2: 数量 changed from \"1\" to \"2\""),
                  QStringLiteral(u"main components: row 1 removed (it held 部件名称 \"水泵\", 规格型号 \"IS80\", "
                                 u"数量 \"1\")"),
              }));
}

TEST(ArchiveDiff, TheBlankOfAnEmptyCellIsNoChange)
{
    // The same archive, once as the client writes it (empty cells as one blank) and once
    // without the blanks.
    const QByteArray written = korvane::WriteArchiveText(base());
    QByteArray bare = written;
    // Each tab-blank-tab becomes two tabs, dropping the blank written for an empty cell. The
    // EXPECT_NE below proves the written text really held such blanks, so the empty diff is not
    // empty for a trivial reason.
    bare.replace("\t \t", "\t\t");
    EXPECT_NE(bare, written);
    EXPECT_TRUE(DiffArchives(written, bare).isEmpty());
    // Diffing a text against itself is the baseline, and it must be empty too.
    EXPECT_TRUE(DiffArchives(written, written).isEmpty());
}

} // namespace
