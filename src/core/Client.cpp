/*
 * Builds the client's parts in the order the header declares them, then routes every incoming
 * message through the dispatcher to the part that handles its code. A lost connection and a
 * changed account both go through onConnectionLost.
 */
#include "core/Client.h"

#include "archive/ArchiveSave.h"
#include "base/Prompter.h"
#include "net/ShowNotice.h"
#include "sharing/DeviceUpload.h"
#include "wire/MessageCodes.h"

namespace korvane {

// Members are built in declaration order, so keeper finds m_link and m_keeperTimer, which are
// declared before it, already constructed.
Client::Client(const QString& runDirectory, Prompter& prompter_, QObject* parent)
    : QObject(parent),
      run(runDirectory),
      config(run.configPath()),
      prompter(prompter_),
      sender(connection, records.state),
      dispatcher(records.lastMessage),
      m_link(connection),
      keeper(records, sender, m_link, m_keeperTimer),
      versionCheck(records, prompter_, keeper),
      account(records, dispatcher, sender, prompter_),
      browser(records, dispatcher),
      deviceFetch(records, sender, run, prompter_),
      labels(records, deviceFetch, run, config, prompter_),
      plans(records, dispatcher, sender),
      share(records, config, dispatcher, sender),
      update(run, sender, prompter_)
{
    // Raw messages go to the dispatcher, which calls the route registered below for the message's
    // code.
    connect(&connection, &Connection::messageArrived, this,
            [this](const QByteArray& message) { dispatcher.dispatchMessage(message); });
    connect(&connection, &Connection::lost, this, &Client::onConnectionLost);

    dispatcher.on(code::kNotice, [this](const Message& m) { ShowNotice(prompter, m.payload); });
    dispatcher.on(code::kVersion, [this](const Message& m) { versionCheck.onReply(m.payload); });
    dispatcher.on(code::kUpdate, [this](const Message& m) { update.onStart(m.payload); });
    dispatcher.on(code::kUpdatePiece, [this](const Message& m) { update.onPiece(m.payload); });
    dispatcher.on(code::kUpdateDone, [this](const Message& m) { update.onDone(m.payload); });
    dispatcher.on(code::kUpdateError, [this](const Message&) { update.onError(); });
    dispatcher.on(code::kRead, [this](const Message& m) { deviceFetch.onDigestReply(m.payload); });
    dispatcher.on(code::kFileBegin, [this](const Message& m) { deviceFetch.onFileBegin(m.payload); });
    dispatcher.on(code::kFilePiece, [this](const Message& m) { deviceFetch.onFileChunk(m.payload); });
    dispatcher.beforeFileDone([this] { deviceFetch.finishDownload(); });
    dispatcher.on(code::kUploadPiece, [this](const Message&) {
        // Each upload-piece acknowledgement pulls the next piece. When the pump reports the end,
        // the upload is marked as sent, and the archive-taken route below later confirms it.
        if (PumpDeviceUpload(records, sender) == PullAnswer::End)
            ArchiveUploadSent(records.transfer);
    });
    dispatcher.on(code::kArchiveTaken, [this](const Message&) {
        // The server stored the upload: its file holds nothing the server lacks.
        ArchiveUploadConfirmed(records.transfer);
        emit archiveTaken();
    });
    // A changed account ends the session as a lost connection does.
    connect(&account, &AccountSession::accountChanged, this, &Client::onConnectionLost);
}

Client::~Client()
{
    // The destructor body runs before any member is destroyed, so every part still sees ending set
    // while it is torn down.
    records.state.ending = true;
}

void Client::onConnectionLost()
{
    // The state is cleared before the signal so connectionLost handlers already see it as
    // disconnected; the keeper is woken last.
    records.state.connected = false;
    emit connectionLost();
    keeper.wake();
}

} // namespace korvane
