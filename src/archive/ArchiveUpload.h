#pragma once

#include "base/DeviceIndex.h"
#include "net/PulledUpload.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korvane {

class Sender;

// One upload of a saved archive, made for that save and gone after it: "上备" announces it, the
// server pulls the cache file with "上传" and gets "上完" with its digest and the device number,
// and "设取" confirms it, which clears the unsent marker of exactly this save. It is bound to
// the device and file it was made for, whatever is opened or saved after it.
class ArchiveUpload : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Waiting,   // queued behind another upload
        Announced, // "上备" sent, no pull yet
        Sending,   // answering pulls
        EndSent,   // "上完" sent; waiting for "设取"
        Finished,
    };
    enum class Outcome {
        Stored,     // the server confirmed it
        NotStored,  // refused, or the connection was lost: the edits stay in the cache file, marked unsent
        Superseded, // a newer save of the same device took its place
    };

    // `sequence` counts the requests of the archive feature (see ArchiveFetch).
    ArchiveUpload(DeviceEntry device, QString cachePath, QByteArray mark, quint64& sequence, QObject* parent = nullptr);

    const DeviceEntry& device() const { return m_device; }
    const QString& cachePath() const { return m_path; }
    State state() const { return m_state; }
    bool awaitsAnswer() const
    {
        return m_state == State::Announced || m_state == State::Sending || m_state == State::EndSent;
    }
    quint64 waitingSince() const { return m_waitingSince; }

    // Opens the cache file and sends "上备" with the user's level, the device id and number and
    // the user's name. False when the file cannot be read or the announcement not sent.
    bool announce(Sender& sender, int permissionLevel, const QByteArray& userName);
    // Answers one "上传" pull.
    void onPull(Sender& sender);
    // "设取": the server stored it.
    void onTaken();
    // Ends it with `outcome` (nothing happens once it has finished).
    void finish(Outcome outcome);

signals:
    void finished(korvane::ArchiveUpload::Outcome outcome);

private:
    DeviceEntry m_device;
    QString m_path;
    QByteArray m_mark;
    PulledUpload m_pull;
    quint64& m_sequence;
    quint64 m_waitingSince = 0;
    State m_state = State::Waiting;
};

} // namespace korvane
