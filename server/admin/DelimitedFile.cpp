/*
 * Reads a delimited text file into a header row plus data rows. read() loads the bytes and decodes
 * them as UTF-8, falling back to GBK for the whole file if any sequence is invalid. It then drops
 * a leading byte-order mark and hands the text to parse(). parse() splits the text in one pass
 * with a small quote state and notes the line each row starts on.
 */
#include "admin/DelimitedFile.h"

#include "text/Gbk.h"

#include <QFile>
#include <QStringDecoder>

namespace korvane::server {

bool DelimitedFile::read(const QString& path, DelimitedFile* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = gbk::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    *out = parse(text);
    return true;
}

DelimitedFile DelimitedFile::parse(const QString& text)
{
    const qsizetype firstBreak = text.indexOf(u'\n');
    // The first line alone picks the separator. A tab there makes the whole file TSV, and double
    // quotes then have no special meaning.
    const QChar separator = text.left(firstBreak < 0 ? text.size() : firstBreak).contains(u'\t') ? u'\t' : u',';
    const bool quoting = separator == u',';

    QList<QStringList> records;
    QList<int> lines;
    QStringList record;
    QString field;
    bool quoted = false;
    int line = 1;
    int recordLine = 1;
    auto endRecord = [&] {
        record.append(field);
        field.clear();
        // A line is left out only when it holds one whitespace-only field. A line of bare
        // separators such as ",," stays as a row of empty fields.
        const bool blank = record.size() == 1 && record[0].trimmed().isEmpty();
        if (!blank) {
            records.append(record);
            lines.append(recordLine);
        }
        record.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field.append(u'"');
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                field.append(c);
            }
        } else if (quoting && c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            record.append(field);
            field.clear();
        } else if (c == u'\n') {
            endRecord();
            recordLine = ++line;
        } else if (c != u'\r') {
            field.append(c);
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        endRecord();

    DelimitedFile file;
    if (records.isEmpty())
        return file;
    for (const QString& name : records.takeFirst())
        file.header.append(name.trimmed().toLower());
    lines.removeFirst();
    file.rows = records;
    file.lineNumbers = lines;
    return file;
}

} // namespace korvane::server
