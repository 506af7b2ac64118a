#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QTemporaryFile>

#include <optional>

namespace korvane::server {

// The bytes of one upload, kept in a temporary file of the server's upload folder rather than
// in memory, with their MD5 digest taken as they arrive. The file's name is made by the server
// ("upload-" and random letters), never from anything the client sent, and the file is removed
// when the buffer ends: the upload is done or dropped, or its session closes.
class UploadBuffer
{
public:
    // The upload folder of a server whose database is `databasePath`: beside it, named after it.
    static QString folderFor(const QString& databasePath);
    // Makes the folder and removes the upload files a stopped server left in it.
    static bool prepareFolder(const QString& folder);

    // Creates the file in `folder`; false when it cannot.
    bool open(const QString& folder);
    bool append(QByteArrayView bytes);
    qint64 size() const { return m_size; }
    // The MD5 digest of everything appended, as 32 lower-case hexadecimal digits.
    QByteArray digestText() const;
    // Everything appended; nothing when the file cannot be read back.
    std::optional<QByteArray> readAll();

private:
    QTemporaryFile m_file;
    QCryptographicHash m_digest{QCryptographicHash::Md5};
    qint64 m_size = 0;
};

} // namespace korvane::server
