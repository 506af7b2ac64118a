#pragma once

#include "net/PackAhead.h"
#include "net/UploadBuffer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <deque>
#include <memory>

namespace korvane::server {

// The user a session is logged in as. Texts are GBK bytes.
struct LoggedInUser
{
    QByteArray name;
    QByteArray nickname;
    int level = 0;
    qint64 passwordEpoch = 0; // the password's epoch at login: a later change ends the session
    quint64 loginNumber = 0;  // logins in the order they succeeded: the oldest has the smallest
};

// A device archive download: "读取" names the device, "文取" takes a snapshot of its archive,
// and each "文传" sends the next piece of that snapshot until "文完" closes it.
struct DownloadState
{
    qint64 deviceId = 0;                       // set by "读取"
    bool sending = false;                      // between "文取" and "文完"
    std::shared_ptr<const QByteArray> content; // the snapshot being sent (shared by the sessions that send it)
    QByteArray digest;
    qsizetype offset = 0;
    std::deque<PackedAhead> ahead; // the next pieces in order, being packed on spare threads
};

// An upload pulled from the client (a device archive or a shared file): the announcement
// opens it, each chunk is appended to a file of the upload folder, the end message closes it.
struct UploadState
{
    bool active = false;
    qint64 deviceId = 0;                    // device archive uploads
    QByteArray fileName;                    // shared file uploads
    std::unique_ptr<UploadBuffer> received; // set while active

    void reset() { *this = UploadState{}; }
};

// An update download: "更新" opens the newest file of the updates folder and digests it, each
// "传送" sends the next piece, "更完" closes it.
struct UpdateState
{
    std::unique_ptr<QFile> file;
    QByteArray digest;
    QElapsedTimer started; // for the pace of a download before login
    qint64 sent = 0;       // bytes of pieces sent
};

} // namespace korvane::server
