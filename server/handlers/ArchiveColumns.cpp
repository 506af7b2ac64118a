#include "handlers/ArchiveColumns.h"

#include "text/Gbk.h"

#include <QList>

namespace korvane::server {
namespace {

const QByteArray& sectionSeparator()
{
    static const QByteArray separator = gbk::encode(u"[&0&]");
    return separator;
}

const QList<QByteArray>& shownNames()
{
    static const QList<QByteArray> names = {gbk::encode(u"部件数量"), gbk::encode(u"变更数量"),
                                            gbk::encode(u"查看密码")};
    return names;
}

// Positions of the tabs of a line: a tab byte is never part of a double-byte character, so a
// plain byte scan finds exactly the separators.
QList<qsizetype> tabPositions(QByteArrayView line)
{
    QList<qsizetype> tabs;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\t')
            tabs.append(i);
    }
    return tabs;
}

QByteArray cleanField(QByteArrayView value)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < value.size()) {
        const int length = gbk::charLength(value.data() + i, value.size() - i);
        if (out.size() + length > kMaxShownFieldBytes)
            break;
        const auto byte = static_cast<unsigned char>(value[i]);
        if (length == 2 || (byte >= 0x20 && byte != 0x7F))
            out.append(value.sliced(i, length));
        i += length;
    }
    return out;
}

} // namespace

StrippedArchive StripShownColumns(QByteArrayView archive)
{
    StrippedArchive result{archive.toByteArray(), std::nullopt};
    qsizetype sectionEnd = archive.indexOf(QByteArrayView(sectionSeparator()));
    if (sectionEnd < 0)
        sectionEnd = archive.size();
    const QByteArrayView section = archive.first(sectionEnd);

    const qsizetype namesEnd = section.indexOf("\r\n");
    if (namesEnd < 0)
        return result;
    const QByteArrayView names = section.first(namesEnd);
    const qsizetype valuesStart = namesEnd + 2;
    qsizetype valuesEnd = section.sliced(valuesStart).indexOf("\r\n");
    valuesEnd = valuesEnd < 0 ? sectionEnd : valuesStart + valuesEnd;
    const QByteArrayView values = archive.sliced(valuesStart, valuesEnd - valuesStart);

    // The names line must end with the three names, each after a tab or at the line's start.
    const QList<qsizetype> nameTabs = tabPositions(names);
    const qsizetype nameCount = nameTabs.size() + 1;
    if (nameCount < 3)
        return result;
    auto nameAt = [&](qsizetype i) {
        const qsizetype from = i == 0 ? 0 : nameTabs[i - 1] + 1;
        const qsizetype to = i == nameCount - 1 ? names.size() : nameTabs[i];
        return names.sliced(from, to - from);
    };
    const qsizetype first = nameCount - 3;
    for (qsizetype k = 0; k < 3; ++k) {
        if (nameAt(first + k) != QByteArrayView(shownNames()[k]))
            return result;
    }
    // The names kept end before the tab that precedes the first of the three.
    const qsizetype namesCut = first == 0 ? 0 : nameTabs[first - 1];

    // The values line holds one value per name; the three values start after the value tab
    // number `first` (each kept value is followed by a tab), and the last, the password, runs
    // to the end of the line. A values line with too few tabs is kept whole, without fields.
    const QList<qsizetype> valueTabs = tabPositions(values);
    const bool valuesWellFormed = first == 0 || valueTabs.size() >= first;
    const qsizetype valuesCut = !valuesWellFormed ? values.size() : first == 0 ? 0 : valueTabs[first - 1] + 1;
    if (valuesWellFormed) {
        const QByteArrayView rest = values.sliced(valuesCut);
        const QList<qsizetype> restTabs = tabPositions(rest);
        auto piece = [&](qsizetype i) -> QByteArrayView {
            if (i > restTabs.size())
                return {};
            const qsizetype from = i == 0 ? 0 : restTabs[i - 1] + 1;
            const qsizetype to = (i == 2 || i == restTabs.size()) ? rest.size() : restTabs[i];
            return rest.sliced(from, to - from);
        };
        result.shown = ShownFields{cleanField(piece(0)), cleanField(piece(1)), cleanField(piece(2))};
    }

    QByteArray stored;
    stored.reserve(archive.size());
    stored.append(names.first(namesCut));
    stored.append(archive.sliced(namesEnd, valuesStart - namesEnd)); // the "\r\n"
    stored.append(values.first(valuesCut));
    stored.append(archive.sliced(valuesEnd));
    result.content = stored;
    return result;
}

} // namespace korvane::server
