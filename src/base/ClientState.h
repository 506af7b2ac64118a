#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// The client's flags and settings. Texts that travel or are stored are GBK bytes.
struct ClientState
{
    bool connected = false;          // the TCP connection is up, as far as the client knows
    bool loggedIn = false;           // the last login reply was a success
    bool versionChecked = false;     // a version reply equal to localVersion has arrived
    bool credentialsChanged = false; // the user touched the login boxes or check boxes
    bool switchingAccount = false;   // "switch account" is in progress
    bool showDeviceNames = false;    // the device list shows names instead of numbers
    bool nicknameMode = false;       // the account window opens in nickname mode
    bool ending = false;             // the login window is gone: nothing more is sent
    QString configPath;
    QByteArray serverHost;
    int serverPort = 0;
    QByteArray localVersion;

    // Tokens of the running instance's windows as read from config.ini at start-up
    // ("ehwnd": the hand-off box, "whwnd": the window a second start brings to the front).
    int handOffWindowToken = 0;
    int frontWindowToken = 0;
};

} // namespace korvane
