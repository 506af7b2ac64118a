#pragma once

#include "net/PulledUpload.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korvane {

class Sender;

// One file handed over for sharing, made for that hand-off and gone with it: "一备" announces
// it, the server pulls it with "一传", "一完" carries its digest and full path, and the server's
// "一完" answers with the file's identifier. Only the hand-off that has sent its end takes an
// answer, so an answer meant for an earlier file never lands on this one.
class ShareHandOff : public QObject
{
    Q_OBJECT

public:
    enum class State {
        NotOpened, // the file could not be read: nothing is sent
        Announced, // "一备" sent
        Sending,
        EndSent, // waiting for the server's "一完"
        Succeeded,
        Failed,
    };

    ShareHandOff(QString path, QByteArray userName, QObject* parent = nullptr);

    const QString& path() const { return m_upload.path(); }
    // The user the file is shared by.
    const QByteArray& userName() const { return m_userName; }
    // Whether it is under way: announced, sending or waiting for the server's answer.
    bool underWay() const { return m_state == State::Announced || m_state == State::Sending || m_state == State::EndSent; }
    State state() const { return m_state; }
    // The server's identifier of the file, once it succeeded.
    const QByteArray& fileId() const { return m_fileId; }
    qint64 size() const { return m_upload.size(); }
    qint64 sent() const { return m_upload.sent(); }

    // Opens the file and sends "一备" with the user name and the file's name. False when the
    // file cannot be read (nothing sent).
    bool begin(Sender& sender);
    // Answers one "一传" pull.
    void onPull(Sender& sender);
    // The server's "一完": "成功" and the identifier, or anything else for a failed upload.
    // Taken only after this hand-off has sent its end.
    void onResult(QByteArrayView payload);
    // Ends it unfinished (the connection was lost).
    void fail();

signals:
    void progressed(qint64 sent, qint64 size);
    void succeeded(const QByteArray& fileId);
    void failed();

private:
    PulledUpload m_upload;
    QByteArray m_userName;
    State m_state = State::NotOpened;
    QByteArray m_fileId;
};

} // namespace korvane
