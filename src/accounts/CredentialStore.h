#pragma once

#include "accounts/CredentialRecord.h"

#include <QByteArray>
#include <QString>

namespace korvane {

// The single-record store that remembers the last login, sealed with a key derived from the
// store password (Argon2id) and authenticated encryption. The file begins with "WCDB" and is
// always replaced atomically.
class CredentialStore
{
public:
    enum class OpenResult {
        Opened,    // the record was read
        Recovered, // the content was damaged or sealed with another password: blank, written anew
        Failed,    // the file could not be read or written at all
    };

    // Writes a blank store to `path`. Returns false when it cannot be written.
    static bool createBlank(const QString& path, const QByteArray& password);

    OpenResult open(const QString& path, const QByteArray& password);
    bool isOpen() const { return !m_path.isEmpty(); }

    const CredentialRecord& record() const { return m_record; }
    // Replaces the record and writes the store. Returns false when the write failed.
    bool write(const CredentialRecord& record);

private:
    QString m_path;
    QByteArray m_key;
    QByteArray m_salt;
    CredentialRecord m_record;
};

} // namespace korvane
