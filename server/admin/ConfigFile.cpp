/*
 * Turns a file of "key = value" lines into the command-line words that the option parser reads
 * after the program name. ReadConfigFile walks the file line by line; takesValue decides which
 * keys carry a value and yesNo reads demo. Values are not checked here but in the second parse of
 * those words. Reading stops at the first bad line.
 */
#include "admin/ConfigFile.h"

#include <QFile>

namespace korvane::server {
namespace {

bool takesValue(QStringView key)
{
    // Only these twelve keys and demo are accepted. Any other key, including the names of the
    // limit options, fails as an unknown key.
    static const QStringList keys = {
        QStringLiteral("listen"),        QStringLiteral("db"),         QStringLiteral("updates"),
        QStringLiteral("version"),       QStringLiteral("piece-size"), QStringLiteral("schedule-tick-ms"),
        QStringLiteral("level-poll-ms"), QStringLiteral("clock-file"), QStringLiteral("web"),
        QStringLiteral("history-days"),  QStringLiteral("web-address"), QStringLiteral("extensions"),
    };
    return keys.contains(key);
}

std::optional<bool> yesNo(QStringView value)
{
    // Case is ignored, so "Yes", "TRUE" and "0" are all accepted.
    const QString v = value.toString().toLower();
    if (v == QStringLiteral("yes") || v == QStringLiteral("true") || v == QStringLiteral("1"))
        return true;
    if (v == QStringLiteral("no") || v == QStringLiteral("false") || v == QStringLiteral("0"))
        return false;
    return std::nullopt;
}

} // namespace

std::optional<QStringList> ReadConfigFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QStringList words;
    int number = 0;
    // In Text mode "\r\n" is read as "\n", so lines ending either way split the same.
    const QString text = QString::fromUtf8(file.readAll());
    for (const QStringView rawLine : QStringTokenizer(text, u'\n')) {
        // The count goes up before any line is skipped, so the line numbers in errors match the
        // file's, blank and comment lines included.
        ++number;
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The line splits at the first "=", so a value may hold more of them: "db = a=b" gives the
        // value "a=b". Only a whole line can be a comment, so "db = x # y" keeps "x # y".
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = equals < 0 ? line : line.left(equals).trimmed();
        const QStringView value = equals < 0 ? QStringView() : line.mid(equals + 1).trimmed();
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(why);
            return std::nullopt;
        };
        if (equals < 0)
            return fail(QStringLiteral("expected \"key = value\""));
        if (key == u"demo") {
            const auto on = yesNo(value);
            if (!on)
                return fail(QStringLiteral("demo wants yes or no"));
            // "demo = no" adds no word, so a --demo on the command line still turns demo on.
            if (*on)
                words.append(QStringLiteral("--demo"));
        } else if (takesValue(key)) {
            if (value.isEmpty())
                return fail(QStringLiteral("%1 needs a value").arg(key));
            words.append(QStringLiteral("--") + key.toString());
            words.append(value.toString());
        } else {
            return fail(QStringLiteral("unknown key %1").arg(key));
        }
    }
    return words;
}

} // namespace korvane::server
