#pragma once

#include <QByteArray>
#include <QString>

namespace korvane::server {

// How the server runs: its command line.
struct ServerOptions
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 20116;
    QString databasePath;
    bool demo = false;
    QString updatesDir;
    QByteArray version = "v1.2"; // GBK
    int pieceSize = 65536;       // bytes per piece of an archive or update download
    int scheduleTickMs = 15000;  // how often plan items are checked
    int levelPollMs = 1000;      // how often the database is checked for level changes
    QString clockFile;           // for tests: the server's local time is read from this file
    bool web = false;            // serve the label pages (--web HOST:PORT)
    QString webHost;
    quint16 webPort = 0;
    quint16 webBoundPort = 0;    // set once the pages listen: webPort, or the free port it picked
    QString webPublicAddress;    // HOST:PORT of the pages as the staff reach them (--web-address)
    bool extensions = true;      // offer the protocol extensions of docs/protocol-extensions.md
    int historyKeepAllDays = 90; // every archive version of these days is kept, older ones one a month

    // Bounds that keep one machine from locking out or stalling everyone else.
    int loginIdleSeconds = 120;         // a connection not logged in is closed after this long without a message
    int blockSeconds = 60;              // a connection is closed when a block it began is not complete after this
    int maxPerAddress = 100;            // connections from one address; more are refused
    int maxBeforeLogin = 200;           // connections not logged in; a new one closes the oldest of them
    int maxSessions = 1000;             // open connections in all
    int maxPlanItems = 500;             // items in one plan save ("计添")
    int maxRecipients = 500;            // recipient names of one shared message ("企消")
    int maxQueuedChecks = 256;          // password checks waiting at once; a login beyond them is refused
    int maxQueuedChecksPerAddress = 64; // the same, for the sessions of one address
    int loginFailures = 5;              // failed logins of one account or address before each next one waits
    int loginBackoffMaxSeconds = 900;   // the longest such wait (it doubles with each further failure)
    int maxInflateBeforeLoginMib = 4;   // bytes a connection may unpack before it logs in
    int maxUnsentMib = 256;             // replies waiting to be sent, all sessions together

    // Bounds that keep one account, one address or one web page from locking out everyone.
    int loggedInIdleSeconds = 8 * 3600; // a logged-in connection is closed after this long without a message
    int maxSessionsPerAccount = 20;     // sessions logged in as one account; one more ends the oldest
    int maxLevel0Sessions = 100;        // sessions of accounts without rights (level 0), all together
    int maxQueuedKnownChecks = 64;      // checks of logins from an address known to the account, beyond the others
    int maxUpdatesBeforeLogin = 4;      // update downloads at once by connections not logged in
    int updateKibPerSecondBeforeLogin = 4096; // the pace of each of them
    int maxPlanItemsPerDevice = 100;          // plan items of one device
    int maxRemindersPerMinute = 10;           // reminders shown to one session in a minute; more are folded into one
    int webMaxConnections = 256;       // open connections of the web pages (fewer when file descriptors are short)
    int webMaxPerAddress = 16;         // the same, from one address
    int webHeadSeconds = 10;           // a web request's head must be complete within this
    int webPasswordTries = 5;          // wrong view passwords from one address in a minute
    int passwordMemoryKib = 19 * 1024; // Argon2id memory of a password hash
    int passwordPasses = 2;            // Argon2id passes
};

} // namespace korvane::server
