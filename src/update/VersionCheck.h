#pragma once

#include <QByteArrayView>
#include <QObject>

namespace korvane {

class ConnectionKeeper;
class Prompter;
struct Records;

// Handles the server's "版本" reply. An equal version is confirmed silently the first time and
// reported afterwards (the menu's update check). A different version suspends the keeper and
// asks to update; OK opens the update window (and waits for it), and either answer then ends
// the client.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    VersionCheck(Records& records, Prompter& prompter, ConnectionKeeper& keeper, QObject* parent = nullptr);

    void onReply(QByteArrayView payload);

signals:
    // The user chose to update. A receiver shows the update window modally: the signal returns
    // when the window has closed.
    void updateRequested();
    // The client is to end (after the question about a different version, whatever the answer).
    void endRequested();

private:
    Records& m_records;
    Prompter& m_prompter;
    ConnectionKeeper& m_keeper;
};

} // namespace korvane
