#pragma once

#include "net/TransferStates.h"
#include "wire/BlockReader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <optional>

class QTcpSocket;

namespace korvane::server {

class ReplyBudget;
class Router;

// Icons of a notice ("提示"): the client shows the text in a message box with this icon.
enum class NoticeIcon {
    Stop = 16,
    Warning = 48,
    Information = 64
};

// One client connection. It cuts the received bytes into whole blocks (BlockReader), so a
// block split or joined by TCP loses no message, unpacks each, and hands it to the handler of
// its code, one message at a time and in order. It holds what the server knows of this client:
// the logged-in user and the transfers in progress.
//
// A connection that sends a block stating more than kMaxMessageBytes, that holds more than
// that in unfinished bytes, or that stops reading while more than kMaxUnsentBytes wait to be
// sent, is closed; nothing it sent affects other sessions.
//
// Bytes are read from the socket only while the session can handle them: not while it waits
// for slow work (a password check), and not while more than kHoldUnsentBytes of its replies
// wait to be taken by the client. The socket's own buffer is small, so the unread bytes stay
// with the sender (TCP pushes back) instead of piling up in the server.
class Session : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxMessageBytes = 1024 * 1024;
    static constexpr qsizetype kMaxUnsentBytes = 32 * 1024 * 1024;
    static constexpr qsizetype kHoldUnsentBytes = 1024 * 1024;
    static constexpr qsizetype kReadBufferBytes = 64 * 1024;
    static constexpr qsizetype kReadSliceBytes = 1024;
    static constexpr qsizetype kTurnBytes = 256 * 1024;

    // Timeouts of a session, in milliseconds; 0 turns one off.
    struct Timeouts
    {
        int loginIdleMs = 0;    // no message while not logged in: the connection is closed
        int blockMs = 0;        // a block begun and not complete: the connection is closed
        int loggedInIdleMs = 0; // no message while logged in: the connection is closed
    };

    // Bounds shared with the other sessions or set by the server's options.
    struct Bounds
    {
        qint64 inflateBeforeLogin = 0;  // bytes unpacked before a login; beyond them it is closed (0: no bound)
        ReplyBudget* replies = nullptr; // the server-wide budget of unsent replies (null: none)
    };

    Session(QTcpSocket* socket, const Router& router, Timeouts timeouts, Bounds bounds, QObject* parent = nullptr);
    ~Session() override;

    // Packs and writes one message. `code` is GBK (4 bytes), one of korvane::code.
    void send(QByteArrayView code, QByteArrayView payload = {});
    // Writes one message that was packed already (`block`, code and payload of
    // `payloadSize` bytes); `code` is for the wire log.
    void sendPacked(QByteArrayView code, const QByteArray& block, qsizetype payloadSize);
    // Bytes written but not yet taken by the network.
    qint64 unsentBytes() const;

    // A notice: the icon's two digits, then the text in GBK.
    void notice(NoticeIcon icon, QStringView text);
    void notice(NoticeIcon icon, QByteArrayView gbkText);

    const std::optional<LoggedInUser>& user() const { return m_user; }
    void logIn(LoggedInUser user);
    // Ends the login, and with it every transfer of the connection.
    void logOut();
    void setLevel(int level);
    // Ends every transfer in progress (downloads, uploads, the update): what one user began is
    // never continued, read or stored as another's.
    void endTransfers();

    DownloadState& download() { return m_download; }
    UploadState& archiveUpload() { return m_archiveUpload; }
    UploadState& shareUpload() { return m_shareUpload; }
    UpdateState& update() { return m_update; }
    bool updateOpen() const { return m_update.file != nullptr; }
    int& failedLogins() { return m_failedLogins; }

    // Holds further messages until resume() is called: a handler that waits for slow work
    // done on another thread (a password hash) keeps the order of the client's messages.
    void pause();
    void resume();
    bool paused() const { return m_paused; }

    // Closes the connection; the session is deleted soon after.
    void close();

    QString peer() const { return m_peer; }
    // The peer's address without the port, for limits per address.
    QString address() const { return m_address; }
    // Closed or closing: it no longer counts as a connection.
    bool closing() const { return m_closing; }
    // Bytes have arrived that the session has not handled yet (in its queue, in the socket's
    // buffer, or still in the kernel's): a login may be on its way, it is not idle.
    bool hasArrivals() const;
    // Milliseconds since the connection was made.
    qint64 ageMs() const { return m_age.elapsed(); }

signals:
    // The connection is gone; the session deletes itself after this.
    void closed(korvane::server::Session* session);

private:
    void onReadyRead();
    // Cuts the bytes into blocks and queues their messages; false when the session was closed.
    bool take(QByteArrayView bytes);
    void onBytesWritten();
    // Reports the unsent bytes to the budget and holds or releases reading by them.
    void checkUnsent();
    void onDisconnected();
    void dispatch(const QByteArray& message);
    // Starts the idle timeout again, the one for a logged-in session or for one that is not.
    void restartIdle();

    QTcpSocket* m_socket;
    const Router& m_router;
    BlockReader m_reader{kMaxMessageBytes};
    QQueue<QByteArray> m_pending;
    bool m_paused = false;
    bool m_closing = false; // no more messages are handled or sent
    bool m_gone = false;    // closed() has been emitted
    QString m_peer;
    QString m_address;
    Timeouts m_timeouts;
    Bounds m_bounds;
    qint64 m_inflated = 0;     // bytes unpacked while not logged in
    bool m_holding = false;    // too many replies unsent: not read until they drain
    bool m_reading = false;    // in onReadyRead (it is not entered again from a handler)
    qint64 m_sentThisTurn = 0; // bytes sent since onReadyRead began
    QTimer m_idle;             // no message for too long: closed (its length depends on the login)
    QTimer m_blockTimer;
    QElapsedTimer m_age;

    std::optional<LoggedInUser> m_user;
    DownloadState m_download;
    UploadState m_archiveUpload;
    UploadState m_shareUpload;
    UpdateState m_update;
    int m_failedLogins = 0;
};

} // namespace korvane::server
