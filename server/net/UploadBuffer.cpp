#include "net/UploadBuffer.h"

#include "net/NetworkLog.h"

#include <QDir>
#include <QFileInfo>

namespace korvane::server {
namespace {

constexpr QLatin1StringView kPrefix("upload-");

} // namespace

QString UploadBuffer::folderFor(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    if (databasePath.isEmpty() || databasePath == QStringLiteral(":memory:"))
        return QDir::temp().filePath(QStringLiteral("korvane-uploads"));
    return database.absoluteDir().filePath(database.fileName() + QStringLiteral(".uploads"));
}

bool UploadBuffer::prepareFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        qCWarning(lcNetwork) << "cannot make the upload folder" << folder;
        return false;
    }
    const QStringList left = dir.entryList({kPrefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        dir.remove(name);
    if (!left.isEmpty())
        qCInfo(lcNetwork) << "removed" << left.size() << "unfinished uploads of an earlier run from" << folder;
    return true;
}

bool UploadBuffer::open(const QString& folder)
{
    m_file.setFileTemplate(QDir(folder).filePath(kPrefix + QStringLiteral("XXXXXX")));
    if (!m_file.open()) {
        qCWarning(lcNetwork) << "cannot make an upload file in" << folder << ":" << m_file.errorString();
        return false;
    }
    return true;
}

bool UploadBuffer::append(QByteArrayView bytes)
{
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        qCWarning(lcNetwork) << "cannot write the upload file" << m_file.fileName() << ":" << m_file.errorString();
        return false;
    }
    m_digest.addData(bytes);
    m_size += bytes.size();
    return true;
}

QByteArray UploadBuffer::digestText() const
{
    return m_digest.result().toHex();
}

std::optional<QByteArray> UploadBuffer::readAll()
{
    if (!m_file.flush() || !m_file.seek(0))
        return std::nullopt;
    QByteArray content = m_file.read(m_size);
    if (content.size() != m_size)
        return std::nullopt;
    return content;
}

} // namespace korvane::server
