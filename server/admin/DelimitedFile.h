#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvane::server {

// A CSV or TSV table with a header row. The file may be UTF-8 (with or without a byte-order
// mark) or GBK; a file that is not valid UTF-8 is read as GBK. TSV is chosen when the header
// row holds a tab. CSV fields may be quoted with double quotes ("" inside for one quote), and
// a quoted field may hold line breaks.
struct DelimitedFile
{
    QStringList header;      // trimmed, lower-case
    QList<QStringList> rows; // data rows, empty rows left out
    QList<int> lineNumbers;  // the line each row starts on, for messages

    // Returns false with a reason when the file cannot be read.
    static bool read(const QString& path, DelimitedFile* out, QString* error);
    static DelimitedFile parse(const QString& text);

    // The column index of a header name, or -1.
    int column(const QString& name) const { return int(header.indexOf(name)); }
};

} // namespace korvane::server
