#pragma once

#include "archive/FetchedArchive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace korvane {

class Prompter;
class Sender;

// One fetch of one device's archive, made for that request and gone after it. It asks the
// server for the digest of the archive ("读取"), compares it with the cached copy, pulls the
// file when they differ ("文取", "文备", "文传" ... "文完") and hands a current cache file over.
// A download goes to a temporary file that replaces the cache file only when it completes, so
// an interrupted one never leaves a torn cache file.
//
// Replies carry no request identifier, so a reply is taken only in the state that expects it:
// pieces and ends of an earlier fetch's transfer that arrive while this one waits for its
// digest are dropped, not answered.
class ArchiveFetch : public QObject
{
    Q_OBJECT

public:
    // Transfers of one device whose digest still differs after this many in a row stop, and the
    // user is told, instead of repeating for ever.
    static constexpr int kMaxTransfers = 3;

    enum class State {
        AwaitingDigest, // "读取" sent
        AwaitingFile,   // "文取" sent
        Receiving,      // "文备" arrived; each piece is answered with the next "文传"
        Finished,       // handed over or failed
    };
    enum class Failure {
        Superseded,         // a newer fetch took the connection's replies
        Refused,            // the server refused it with a notice
        DigestNeverMatched, // kMaxTransfers transfers in a row did not match
        ConnectionLost,
    };

    // `verifyFirstMatch`: the digest reply of an earlier fetch may still be on its way (that
    // fetch ended before its reply came), so a first match is not trusted: the file is pulled
    // and the transfer's own digest decides.
    // `sequence` counts the requests of the archive feature, so that a refusal can be laid at
    // the door of the oldest one still waiting.
    ArchiveFetch(DeviceEntry device, QString cachePath, Sender& sender, Prompter& prompter, quint64& sequence,
                 bool verifyFirstMatch, QObject* parent = nullptr);

    const DeviceEntry& device() const { return m_device; }
    const QString& cachePath() const { return m_cachePath; }
    State state() const { return m_state; }
    // Waiting for an answer that a refusal would replace: the digest or the start of the file.
    bool awaitsAnswer() const { return m_state == State::AwaitingDigest || m_state == State::AwaitingFile; }
    // Whether the reply to its "读取" has come (after that, no digest reply of it is on its way).
    bool digestAnswered() const { return m_digestAnswered; }
    // The number of the request it waits for the answer of.
    quint64 waitingSince() const { return m_waitingSince; }

    // Sends "读取": id, number and the user's name.
    void start(const QByteArray& userName);

    // The replies of the server.
    void onDigest(QByteArrayView payload);
    void onFileBegin(QByteArrayView payload);
    void onPiece(QByteArrayView payload);
    void onFileDone(QByteArrayView payload);
    // Ends the fetch unfinished (nothing happens once it has finished).
    void fail(Failure failure);

signals:
    void ready(const korvane::FetchedArchive& archive);
    void failed(korvane::ArchiveFetch::Failure failure);

private:
    // Compares `serverDigest` with the cached file; hands it over on a match (unless a first
    // match is not to be trusted), else asks for the file.
    void compare(QByteArrayView serverDigest);
    void requestFile();

    DeviceEntry m_device;
    QString m_cachePath;
    Sender& m_sender;
    Prompter& m_prompter;
    quint64& m_sequence;
    quint64 m_waitingSince = 0;
    bool m_verify;
    bool m_digestAnswered = false;
    State m_state = State::AwaitingDigest;
    int m_transfers = 0; // completed transfers that did not match
    std::unique_ptr<QSaveFile> m_download;
};

} // namespace korvane
