/*
 * Builds the HTML for a device's label page and for short message pages, returned as UTF-8 bytes.
 * The archive text is parsed into sections. For the record section, the first line gives field
 * names and the second their values, shown as two-column rows with the scan fields left out. The
 * components and changes sections print a header row and then a limited number of data rows.
 * Archive bytes are GBK: each cell is decoded, trimmed and HTML-escaped. When the page is not full
 * and the device has a view password, the page ends with a password form and an optional notice.
 */
#include "web/DevicePage.h"

#include "text/Gbk.h"
#include "text/TextToInteger.h"
#include "text/Trim.h"
#include "wire/ArchiveText.h"

#include <algorithm>
#include <limits>

namespace korvane::server {
namespace {

const char kHead[] = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<style>body{font-family:sans-serif;margin:0 auto;padding:12px;max-width:720px;color:#222}"
                     "h1{font-size:1.4em;margin:.2em 0;color:#1e4299}h2{font-size:1.1em;margin:1em 0 .3em}"
                     "table{border-collapse:collapse;width:100%}th,td{border:1px solid #ccc;padding:4px 6px;"
                     "text-align:left;vertical-align:top;word-break:break-all}th{background:#eef2fa}"
                     ".notice{color:#b00}form{margin-top:1.2em}input,button{font-size:1em;padding:4px}</style>\n";

// Every archive and device text is shown through here, so GBK decoding is always followed by
// escaping.
QString html(QByteArrayView gbkText)
{
    return gbk::decode(gbkText).toHtmlEscaped();
}

// A cell as shown: written blanks mean an empty cell.
QString cellHtml(QByteArrayView gbkText)
{
    return html(Trim(gbkText));
}

// Names are trimmed and then compared with the GBK encoding of the three scan field names, so
// blanks around a name in the archive do not let it through.
bool isScanField(QByteArrayView name)
{
    const QByteArray trimmed = Trim(name).toByteArray();
    return trimmed == gbk::encode(u"部件数量") || trimmed == gbk::encode(u"变更数量")
           || trimmed == gbk::encode(u"查看密码");
}

void appendRecord(QString& out, const std::optional<ArchiveSection>& section)
{
    out += QStringLiteral(u"<h2>设备档案</h2>\n<table class=\"record\">\n");
    if (section && !section->isEmpty()) {
        const QList<QByteArray> names = section->line(0);
        const QList<QByteArray> values = section->line(1);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (isScanField(names[i]))
                continue;
            out += QStringLiteral("<tr class=\"field\"><th>%1</th><td>%2</td></tr>\n")
                       .arg(cellHtml(names[i]), cellHtml(i < values.size() ? values[i] : QByteArray()));
        }
    }
    out += QStringLiteral("</table>\n");
}

void appendTable(QString& out, const QString& title, const char* rowClass, const std::optional<ArchiveSection>& section,
                 qsizetype shownRows)
{
    // The table class is the row class plus "s". For example, "component" rows sit in a
    // "components" table.
    out += QStringLiteral("<h2>%1</h2>\n<table class=\"%2\">\n").arg(title, QString::fromLatin1(rowClass) + u's');
    if (section && !section->isEmpty()) {
        out += QStringLiteral("<tr>");
        for (const QByteArray& t : section->line(0))
            out += QStringLiteral("<th>%1</th>").arg(cellHtml(t));
        out += QStringLiteral("</tr>\n");
        const qsizetype rows = std::min(shownRows, section->lineCount() - 1);
        for (qsizetype r = 1; r <= rows; ++r) {
            out += QStringLiteral("<tr class=\"%1\">").arg(QString::fromLatin1(rowClass));
            for (const QByteArray& cell : section->line(r))
                out += QStringLiteral("<td>%1</td>").arg(cellHtml(cell));
            out += QStringLiteral("</tr>\n");
        }
    }
    out += QStringLiteral("</table>\n");
}

qsizetype shownCount(QByteArrayView text, bool full)
{
    // A full page shows every row. Otherwise the device's stored count applies, with negative
    // counts raised to 0.
    return full ? std::numeric_limits<qsizetype>::max() : std::max(0, TextToInteger(text));
}

} // namespace

QByteArray DevicePageHtml(const DeviceRecord& device, QByteArrayView archive, bool full, PageNotice notice,
                          const std::optional<LastSave>& lastSave)
{
    const ArchiveSections sections = ParseArchiveText(archive);
    QString out = QString::fromLatin1(kHead);
    out += QStringLiteral("<title>%1</title>\n</head>\n<body>\n").arg(html(device.name));
    out += QStringLiteral("<h1>%1</h1>\n<p class=\"number\">%2%3</p>\n")
               .arg(html(device.name), QStringLiteral(u"设备编号："), html(device.number));
    if (full && lastSave) {
        // The server's local time, as every other time the server shows.
        out += QStringLiteral(u"<p class=\"saved\">最后保存：%1　保存人：%2</p>\n")
                   .arg(lastSave->savedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                        html(lastSave->savedBy));
    }
    appendRecord(out, sections.part(ArchivePart::Record));
    appendTable(out, QStringLiteral(u"主要部件"), "component", sections.part(ArchivePart::Components),
                shownCount(device.componentsShown, full));
    appendTable(out, QStringLiteral(u"变更记录"), "change", sections.part(ArchivePart::Changes),
                shownCount(device.changesShown, full));
    // The form appears only on the limited page of a protected device. The wrong-password and
    // too-many-tries notices are shown only together with it.
    if (!full && !device.viewPassword.isEmpty()) {
        if (notice == PageNotice::WrongPassword)
            out += QStringLiteral(u"<p class=\"notice\">查看密码不正确。</p>\n");
        else if (notice == PageNotice::TooManyTries)
            out += QStringLiteral(u"<p class=\"notice\">密码错误次数过多，请稍后再试。</p>\n");
        out += QStringLiteral(u"<form method=\"post\"><label>查看密码 <input type=\"password\" name=\"password\" "
                              u"autocomplete=\"off\"></label> <button type=\"submit\">查看完整档案</button></form>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    // UTF-8 matches the charset declared in kHead.
    return out.toUtf8();
}

QByteArray MessagePageHtml(const QString& title, const QString& text)
{
    QString out = QString::fromLatin1(kHead);
    // %1 appears twice, for the title and the heading, and both receive the same escaped title.
    out += QStringLiteral("<title>%1</title>\n</head>\n<body>\n<h1>%1</h1>\n<p>%2</p>\n</body>\n</html>\n")
               .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    return out.toUtf8();
}

} // namespace korvane::server
