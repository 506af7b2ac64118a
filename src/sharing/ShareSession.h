#pragma once

#include "sharing/ShareHandOff.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korvane {

class ConfigFile;
class Dispatcher;
class Sender;
class Session;

// The sharing feature: the hand-off receiver (TakeHandedFile), the share upload of each handed
// file (a ShareHandOff of its own), the user list ("企用") and the share message ("企消"). The
// share window opens and closes the session; the replies meant for the window are dropped while
// it is closed, an upload goes on regardless.
//
// An upload that a lost connection cuts off starts over once, from its first byte, when the same
// user is logged in again (the automatic login after the reconnect); a second loss fails it. A
// login of another user drops the hand-off: that user's share window is not the earlier one's.
class ShareSession : public QObject
{
    Q_OBJECT

public:
    ShareSession(const Session& session, ConfigFile& config, Sender& sender, QObject* parent = nullptr);
    ~ShareSession() override;

    // Routes "一传", "一完", "企用" and "企消".
    void installRoutes(Dispatcher& dispatcher);

    // The share window opened: its replies are taken from now on. Returns the opening's number,
    // which closes it.
    int open();
    // The window of that opening closed; a late close of an earlier window leaves a newer one.
    void close(int opening);
    bool isOpen() const { return m_open; }

    // A file a second start stored in "exfile" that has not been taken yet.
    QString pendingHandedFile() const;
    // Forgets it: "exfile" is emptied.
    void forgetHandedFile();

    // Takes the file stored in "exfile": clears the key first, whatever follows; then, for an
    // existing file, a new hand-off takes the place of the one before (whose upload is
    // abandoned) and, when the file can be read, sends "一备" with the file name.
    void takeHandedFile();
    // The hand-off in progress or done last, if any.
    const ShareHandOff* currentHandOff() const { return m_handOff; }

    // Sends "企消": sender, recipients, message, file identifier and nickname.
    void sendMessage(const QByteArray& recipients, const QByteArray& content, const QByteArray& fileId);

    // The connection was lost: an upload under way waits for the next login to start over, or
    // fails when it had started over already.
    void onConnectionLost();

signals:
    // A new file was handed over: its full path; `opened` false when it cannot be read. What the
    // window showed of an earlier file is no longer its.
    void fileHanded(const QString& path, bool opened);
    // Bytes of the shared file sent so far, of `size`.
    void progress(qint64 sent, qint64 size);
    // The server took the handed file with this identifier; "企用" has been sent.
    void uploadSucceeded(const QByteArray& fileId);
    // The server did not take the handed file, or the connection was lost on the way.
    void uploadFailed();
    // The connection was lost during the upload: it starts over after the next login.
    void uploadInterrupted();
    // The upload cut off by a lost connection starts over.
    void uploadRestarted();
    // Another user logged in: the hand-off, and what the window shows of it, is gone.
    void handOffDropped();
    // "企用": the names to choose from, in the server's order, without "@all".
    void usersArrived(const QList<QByteArray>& names);
    // "企消": the server's text for the user.
    void messageAnswered(const QByteArray& text);

private:
    // A new hand-off of `path` takes the place of the one before and begins; false when the
    // file cannot be read.
    bool startHandOff(const QString& path);
    void onLoggedIn();
    // The upload under way was cut off: it waits for the next login, or fails when it had
    // started over already.
    void interrupt();

    const Session& m_session;
    ConfigFile& m_config;
    Sender& m_sender;
    QPointer<ShareHandOff> m_handOff;
    // The path of an upload cut off by a lost connection, waiting for the next login, and the
    // user who shared it.
    QString m_interruptedPath;
    QByteArray m_interruptedUser;
    // The current hand-off is the start over of an interrupted one: it is not started again.
    bool m_restarted = false;
    bool m_open = false;
    int m_opening = 0;
};

} // namespace korvane
