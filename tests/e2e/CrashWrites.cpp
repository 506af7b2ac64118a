/*
 * Builds the two versions of each thing the crash writer writes over and over: a configuration
 * value, a credential record and an archive text, both versions differing in size and content so
 * that a torn mix of the two matches neither.
 */
#include "CrashWrites.h"

#include "text/Gbk.h"
#include "wire/ArchiveText.h"

namespace korvane::e2e::crash {

QByteArray ConfigValue(int k)
{
    // k = 0 gives 3000 bytes of 'a' and k = 1 gives 4500 bytes of 'b'.
    return QByteArray(3000 + 1500 * k, char('a' + k));
}

CredentialRecord StoreRecord(int k)
{
    CredentialRecord record;
    record.userName = k == 0 ? QByteArray("unit01") : gbk::encode(u"值班员");
    record.password = QByteArray(40 + 20 * k, char('p' + k));
    record.rememberPassword = k == 1;
    record.autoLogin = k == 1;
    return record;
}

QByteArray ArchiveVersion(int k, int rows)
{
    ArchiveContent content = StandardArchive(gbk::encode(u"循环泵"), "SB10001-01");
    content.recordValues.resize(content.recordNames.size());
    content.recordValues[13] = k == 0 ? gbk::encode(u"王工") : gbk::encode(u"李工程师"); // the person responsible
    const qsizetype columns = content.changes.titles.size();
    // Version 1 has seven rows more than version 0; the crash test looks for exactly those seven
    // extra lines in the change part's line count.
    for (int row = 0; row < rows + k * 7; ++row) {
        QList<QByteArray> cells(columns, QByteArray("-"));
        cells[0] = QByteArray::number(row + 1);
        cells[1] = "2024-01-" + QByteArray::number(1 + row % 28);
        cells[columns - 1] = gbk::encode(u"第") + QByteArray::number(row) + gbk::encode(k == 0 ? u"次检修" : u"次更换");
        content.changes.rows.append(cells);
    }
    return WriteArchiveText(content);
}

} // namespace korvane::e2e::crash
