#pragma once

#include "base/ConfigKeys.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korvane {

// An INI file read and written like a Windows private profile: sections and keys compare
// without regard to ASCII case and blanks around them, the first matching section and key win,
// lines before the first section belong to the section named "", a "[" line without "]" is no
// section, values are trimmed, one pair of quotes ("..." or '...') around a value is taken off,
// and values are read up to kMaxValueLength bytes. A missing key reads as the given fallback
// without its trailing blanks and unquoted the same way. Values are GBK bytes. Every read looks
// at the file afresh, so a value written by another instance is seen at once.
//
// A write keeps every other line of the file as it was, adds the section when it is missing,
// and replaces the file atomically, so a crash never leaves a torn file.
class ConfigFile
{
public:
    static constexpr qsizetype kMaxValueLength = 10239;

    explicit ConfigFile(QString path);

    const QString& path() const { return m_path; }

    QByteArray read(QByteArrayView section, QByteArrayView key, QByteArrayView fallback = {}) const;
    QByteArray read(const ConfigKey& key) const;

    // Returns false when the file could not be written, or when a part holds a line break (it
    // would inject lines of its own); callers that must stay silent on failure ignore it.
    bool write(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    bool write(const ConfigKey& key, QByteArrayView value);

private:
    QString m_path;
};

} // namespace korvane
