#pragma once

#include <QByteArrayView>
#include <QObject>

namespace korvane {

class ConnectionKeeper;
class Prompter;
struct Records;

// Handles the server's "版本" reply. An equal version is confirmed silently the first time and
// reported afterwards (the menu's update check). A different version suspends the keeper and
// asks to update: OK opens the update window, whose closing ends the client; Cancel ends it at
// once.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    VersionCheck(Records& records, Prompter& prompter, ConnectionKeeper& keeper, QObject* parent = nullptr);

    void onReply(QByteArrayView payload);

signals:
    // The user chose to update. A receiver shows the update window modally; the client ends
    // once it has closed. (The window is not waited for here: this runs inside the arrival of
    // the reply, and the download's replies arrive only once that has returned.)
    void updateRequested();
    // The client is to end (the user declined the update).
    void endRequested();

private:
    Records& m_records;
    Prompter& m_prompter;
    ConnectionKeeper& m_keeper;
};

} // namespace korvane
