#pragma once

#include <QByteArrayView>
#include <QObject>

namespace korvane {

class ConnectionKeeper;
class Dispatcher;
class Prompter;
class Sender;
class Session;
class UpdateDownload;

// Handles the server's "版本" reply. An equal version is confirmed silently the first time and
// reported afterwards (the menu's update check). A different version suspends the keeper and
// asks to update: OK opens the update window, whose closing ends the client; Cancel ends it at
// once. While a download is going on (the connection was lost and is back), a different version
// asks for that download again instead of asking the user a second time.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    VersionCheck(Session& session, Sender& sender, Prompter& prompter, ConnectionKeeper& keeper,
                 UpdateDownload& download, QObject* parent = nullptr);

    // Routes "版本".
    void installRoutes(Dispatcher& dispatcher);
    // Asks the server for its version (the menu's update check).
    void checkNow();
    void onReply(QByteArrayView payload);

signals:
    // The user chose to update. A receiver shows the update window modally; the client ends
    // once it has closed. (The window is not waited for here: this runs inside the arrival of
    // the reply, and the download's replies arrive only once that has returned.)
    void updateRequested();
    // The client is to end (the user declined the update).
    void endRequested();

private:
    Session& m_session;
    Sender& m_sender;
    Prompter& m_prompter;
    ConnectionKeeper& m_keeper;
    UpdateDownload& m_download;
};

} // namespace korvane
