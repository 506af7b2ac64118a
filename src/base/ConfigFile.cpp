#include "base/ConfigFile.h"

#include "base/BaseLog.h"
#include "text/Gbk.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

namespace korvane {
namespace {

// Blanks around keys, values and section names: Windows trims spaces and tabs.
QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// One line of the file, without its line ending, and where it sits.
struct Line
{
    qsizetype begin;
    qsizetype end;  // end of the text, before "\r\n" or "\n"
    qsizetype next; // first byte of the following line
};

class IniScanner
{
public:
    explicit IniScanner(QByteArrayView content) : m_content(content) {}

    std::optional<Line> nextLine()
    {
        if (m_pos >= m_content.size())
            return std::nullopt;
        const qsizetype newline = m_content.indexOf('\n', m_pos);
        Line line{m_pos, newline < 0 ? m_content.size() : newline, newline < 0 ? m_content.size() : newline + 1};
        if (line.end > line.begin && m_content[line.end - 1] == '\r')
            --line.end;
        m_pos = line.next;
        return line;
    }

    QByteArrayView text(const Line& line) const { return m_content.sliced(line.begin, line.end - line.begin); }

    // The section name when the line is a section header.
    std::optional<QByteArrayView> sectionName(const Line& line) const
    {
        const QByteArrayView t = trimmed(text(line));
        if (!t.startsWith('['))
            return std::nullopt;
        // A "[" without its "]" starts no section: the lines after it stay in the one before.
        const qsizetype close = t.indexOf(']');
        if (close < 0)
            return std::nullopt;
        return trimmed(t.sliced(1, close - 1));
    }

    // Key and value when the line is a key line.
    std::optional<std::pair<QByteArrayView, QByteArrayView>> keyValue(const Line& line) const
    {
        const QByteArrayView t = text(line);
        const qsizetype eq = t.indexOf('=');
        if (eq < 0)
            return std::nullopt;
        return std::pair{trimmed(t.first(eq)), trimmed(t.sliced(eq + 1))};
    }

private:
    QByteArrayView m_content;
    qsizetype m_pos = 0;
};

// Where a key sits in the content, or where it would be added.
struct KeyPlace
{
    bool sectionFound = false;
    std::optional<Line> keyLine; // the first line holding the key in the first section
    qsizetype sectionEnd = -1;   // just after the section's last non-blank line
};

KeyPlace locate(QByteArrayView content, QByteArrayView section, QByteArrayView key)
{
    KeyPlace place;
    IniScanner scanner(content);
    // Lines before the first section header belong to the section with the empty name.
    bool inSection = section.isEmpty();
    if (inSection) {
        place.sectionFound = true;
        place.sectionEnd = 0;
    }
    while (const auto line = scanner.nextLine()) {
        if (const auto name = scanner.sectionName(*line)) {
            if (inSection)
                break;
            if (!place.sectionFound && sameName(*name, section)) {
                place.sectionFound = true;
                inSection = true;
                place.sectionEnd = line->next;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(scanner.text(*line)).isEmpty())
            place.sectionEnd = line->next;
        const auto kv = scanner.keyValue(*line);
        if (kv && sameName(kv->first, key)) {
            place.keyLine = line;
            break;
        }
    }
    return place;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The longest prefix of at most `limit` bytes that does not cut a double-byte character.
QByteArrayView clipToCharacters(QByteArrayView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype pos = 0;
    while (pos < limit) {
        const int length = gbk::charLength(text.data() + pos, text.size() - pos);
        if (pos + length > limit)
            break;
        pos += length;
    }
    return text.first(pos);
}

// A value as Windows returns it: one pair of the same quotes ("..." or '...') around the
// trimmed value taken off.
QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

ConfigFile::ConfigFile(QString path) : m_path(std::move(path)) {}

QByteArray ConfigFile::read(QByteArrayView section, QByteArrayView key, QByteArrayView fallback) const
{
    const QByteArray content = readAll(m_path);
    const KeyPlace place = locate(content, trimmed(section), trimmed(key));
    if (!place.keyLine) {
        // The fallback loses its trailing blanks (not its leading ones) and its quotes.
        qsizetype end = fallback.size();
        while (end > 0 && (fallback[end - 1] == ' ' || fallback[end - 1] == '\t'))
            --end;
        return clipToCharacters(unquoted(fallback.first(end)), kMaxValueLength).toByteArray();
    }
    IniScanner scanner(content);
    const auto kv = scanner.keyValue(*place.keyLine);
    return clipToCharacters(unquoted(trimmed(kv->second)), kMaxValueLength).toByteArray();
}

QByteArray ConfigFile::read(const ConfigKey& key) const
{
    return read(key.section, key.key, key.fallback);
}

bool ConfigFile::write(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    // A line break in any part would add lines (keys, sections) of its own to the file.
    for (QByteArrayView part : {section, key, value}) {
        if (part.contains('\r') || part.contains('\n')) {
            qCWarning(lcBase) << "configuration value with a line break refused for key" << key;
            return false;
        }
    }
    const QByteArray content = readAll(m_path);
    const QByteArrayView eol = content.isEmpty() || content.contains("\r\n") ? "\r\n" : "\n";
    const QByteArray keyLine = key.toByteArray() + '=' + value.toByteArray();
    const KeyPlace place = locate(content, section, key);

    QByteArray updated;
    updated.reserve(content.size() + keyLine.size() + section.size() + 8);
    if (place.keyLine) {
        updated.append(QByteArrayView(content).first(place.keyLine->begin));
        updated.append(keyLine);
        updated.append(QByteArrayView(content).sliced(place.keyLine->end));
    } else if (place.sectionFound) {
        const QByteArrayView head = QByteArrayView(content).first(place.sectionEnd);
        updated.append(head);
        if (!head.isEmpty() && !head.endsWith('\n'))
            updated.append(eol);
        updated.append(keyLine).append(eol);
        updated.append(QByteArrayView(content).sliced(place.sectionEnd));
    } else {
        updated.append(content);
        if (!content.isEmpty() && !content.endsWith('\n'))
            updated.append(eol);
        updated.append('[').append(section).append(']').append(eol);
        updated.append(keyLine).append(eol);
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(updated) != updated.size() || !file.commit()) {
        qCWarning(lcBase).noquote() << "configuration not written:" << m_path << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool ConfigFile::write(const ConfigKey& key, QByteArrayView value)
{
    return write(key.section, key.key, value);
}

} // namespace korvane
