#pragma once

#include <QByteArrayView>

#include <functional>

namespace korvane {

class ConnectionKeeper;
class Prompter;
struct Records;

// Handles the server's "版本" reply. An equal version is confirmed silently the first time and
// reported afterwards (the menu's update check). A different version suspends the keeper and
// asks to update; OK opens the update window (and waits for it), and either answer then ends
// the client.
class VersionCheck
{
public:
    VersionCheck(Records& records, Prompter& prompter, ConnectionKeeper& keeper);

    std::function<void()> openUpdateWindow; // modal: returns when the window is closed
    std::function<void()> endProgram;

    void onReply(QByteArrayView payload);

private:
    Records& m_records;
    Prompter& m_prompter;
    ConnectionKeeper& m_keeper;
};

} // namespace korvane
