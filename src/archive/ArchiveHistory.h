#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>

namespace korvane {

class Dispatcher;
class Sender;
class Session;

// One stored version of a device's archive, as the server lists it.
struct ArchiveVersionEntry
{
    int number = 0;
    QDateTime savedAt; // UTC
    QByteArray savedBy;
    qint64 size = 0;
    int restoredFrom = 0; // the version this one brought back, or 0

    bool operator==(const ArchiveVersionEntry&) const = default;
};

// The archive versions of devices, over the server's "history" extension: the list ("历表"), one
// version's text ("历取") and a restore ("历复"). Each request names its device and each answer
// comes back with it, so that a window shows only the answers about the device it shows. The
// server answers every request once, with a status; a refusal also comes as a notice, which the
// notices show.
class ArchiveHistory : public QObject
{
    Q_OBJECT

public:
    enum class Status { Ok, Refused, Missing, Failed };
    Q_ENUM(Status)

    ArchiveHistory(const Session& session, Sender& sender, QObject* parent = nullptr);

    void installRoutes(Dispatcher& dispatcher);

    // Whether the server offered the extension on this connection.
    bool available() const;
    // Whether the user may restore a version (the rule of a save: not an auditor, rights given).
    bool mayRestore() const;

    void requestVersions(const QByteArray& deviceId);
    void requestVersion(const QByteArray& deviceId, int number);
    void requestRestore(const QByteArray& deviceId, int number);

signals:
    void versionsArrived(const QByteArray& deviceId, korvane::ArchiveHistory::Status status,
                         const QList<korvane::ArchiveVersionEntry>& versions);
    void versionArrived(const QByteArray& deviceId, int number, korvane::ArchiveHistory::Status status,
                        const QByteArray& archiveText);
    // `restoredAs`: the number of the new version that holds the restored archive.
    void restoreDone(const QByteArray& deviceId, int number, korvane::ArchiveHistory::Status status, int restoredAs);

private:
    const Session& m_session;
    Sender& m_sender;
};

// The payloads of the extension, shared with the tests of both sides.
namespace history {
ArchiveHistory::Status ParseStatus(QByteArrayView text);
// The version lines of a "历表" answer; a line that does not read as a version is left out.
QList<ArchiveVersionEntry> ParseVersions(QByteArrayView lines);
} // namespace history

} // namespace korvane
