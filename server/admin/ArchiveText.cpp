/*
 * Builds the archive text: a record of tab-joined names over one row of values, then two tables.
 * Each of the three sections ends with "[&0&]". BuildArchiveText writes the record itself and
 * hands each table to table(), which writes the title row and then the data rows. SkeletonArchive
 * encodes fixed titles to GBK, fills in only the first two record values and passes the parts
 * through BuildArchiveText.
 */
#include "admin/ArchiveText.h"

namespace korvane::server {
namespace {

// One blank stands in for an empty value or cell, so two tabs never meet; a null array counts as
// empty too.
QByteArray orBlank(const QByteArray& text)
{
    return text.isEmpty() ? QByteArray(" ") : text;
}

QByteArray table(const QList<QByteArray>& titles, const QList<QList<QByteArray>>& rows)
{
    // Titles are joined without a trailing tab and are never blanked; only data cells get a tab
    // after each one.
    QByteArray out = titles.join('\t');
    for (const QList<QByteArray>& row : rows) {
        out.append("\r\n");
        for (const QByteArray& cell : row)
            out.append(orBlank(cell)).append('\t');
    }
    // With no rows, a section is just the joined titles followed by the marker.
    return out.append("[&0&]");
}

} // namespace

QByteArray BuildArchiveText(const ArchiveParts& parts)
{
    QByteArray out = parts.recordNames.join('\t');
    out.append("\r\n");
    // The count of names decides how many values are written. value(i) gives an empty array past
    // the end, which is written as a blank, and extra values are dropped. Names {a, b} with values
    // {x} give "a\tb\r\nx\t \t[&0&]".
    for (qsizetype i = 0; i < parts.recordNames.size(); ++i)
        out.append(orBlank(parts.recordValues.value(i))).append('\t');
    out.append("[&0&]");
    out.append(table(parts.componentTitles, parts.components));
    out.append(table(parts.changeTitles, parts.changes));
    return out;
}

} // namespace korvane::server

#include "text/Gbk.h"

#include <QStringList>

namespace korvane::server {

QByteArray SkeletonArchive(const QByteArray& name, const QByteArray& number)
{
    auto list = [](const QStringList& texts) {
        QList<QByteArray> out;
        for (const QString& text : texts)
            out.append(gbk::encode(text));
        return out;
    };
    ArchiveParts parts;
    parts.recordNames = list({QStringLiteral("设备名称"), QStringLiteral("设备编号"), QStringLiteral("规格型号"),
                              QStringLiteral("生产厂家"), QStringLiteral("出厂编号"), QStringLiteral("出厂日期"),
                              QStringLiteral("购置日期"), QStringLiteral("投用日期"), QStringLiteral("安装地点"),
                              QStringLiteral("资产原值(元)"), QStringLiteral("设备类别"), QStringLiteral("设备状态"),
                              QStringLiteral("维保周期"), QStringLiteral("责任人"), QStringLiteral("联系电话"),
                              QStringLiteral("备注")});
    // Only the first two of the sixteen record fields get values; BuildArchiveText writes the
    // other fourteen as blanks.
    parts.recordValues = {name, number};
    parts.componentTitles = list({QStringLiteral("序号"), QStringLiteral("部件名称"), QStringLiteral("规格型号"),
                                  QStringLiteral("数量"), QStringLiteral("更换周期"), QStringLiteral("备注")});
    parts.changeTitles = list({QStringLiteral("序号"), QStringLiteral("变更日期"), QStringLiteral("变更内容"),
                               QStringLiteral("变更原因"), QStringLiteral("经办人")});
    return BuildArchiveText(parts);
}

} // namespace korvane::server
