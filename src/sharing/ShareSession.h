#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace korvane {

class ConfigFile;
class Dispatcher;
class Sender;
struct Records;

// The protocol state of sharing: the hand-off receiver (TakeHandedFile), the share upload
// answering the server's pulls ("一传", ending with "一完"), the upload result, the user list
// ("企用") and the share message ("企消"). The share window opens and closes the session; the
// replies meant for the window are dropped while it is closed, the upload goes on regardless.
class ShareSession : public QObject
{
    Q_OBJECT

public:
    ShareSession(Records& records, ConfigFile& config, Dispatcher& dispatcher, Sender& sender,
                 QObject* parent = nullptr);

    // The share window opened: its replies are taken from now on. Returns the opening's number,
    // which closes it.
    int open();
    // The window of that opening closed; a late close of an earlier window leaves a newer one.
    void close(int opening);
    bool isOpen() const { return m_open; }

    // Takes the file stored in "exfile": clears the key first, whatever follows; then, for an
    // existing file, replaces the share upload with it (closing the file of one still running),
    // shows its path and, when it could be opened, sends "一备" with the file name.
    void takeHandedFile();
    // Answers one "一传" pull; a pull while no shared file is open is ignored.
    void pump();
    // Sends "企消": sender, recipients, message, file identifier and nickname.
    void sendMessage(const QByteArray& recipients, const QByteArray& content, const QByteArray& fileId);

signals:
    // The handed file's full path, shown in the window; `opened` false when it cannot be read.
    void fileHanded(const QString& path, bool opened);
    // Bytes of the shared file sent so far, of `size`.
    void progress(qint64 sent, qint64 size);
    // "一完" reported success with this identifier; "企用" has been sent.
    void uploadSucceeded(const QByteArray& fileId);
    // "企用": the names to choose from, in the server's order, without "@all".
    void usersArrived(const QList<QByteArray>& names);
    // "企消": the server's text for the user.
    void messageAnswered(const QByteArray& text);

private:
    void onUploadResult(const QByteArray& payload);

    Records& m_records;
    ConfigFile& m_config;
    Sender& m_sender;
    bool m_open = false;
    int m_opening = 0;
    qint64 m_sent = 0;
    qint64 m_size = 0;
};

} // namespace korvane
