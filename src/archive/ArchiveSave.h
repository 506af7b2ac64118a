#pragma once

#include <QByteArray>

namespace korvane {

class Sender;
struct Records;

enum class SaveResult {
    NotWritten,   // the cache file could not be written or read back: nothing was sent
    NotAnnounced, // written and kept locally, but "上备" could not be sent (no connection)
    Announced,    // written, and the server was told to pull it
};

// Saves the device's archive text: replaces its cache file whole, marks the file unsent until
// the server confirms it, opens it for the upload that the server pulls, and announces the
// upload with "上备".
SaveResult SaveArchive(Records& records, Sender& sender, const QByteArray& text);

} // namespace korvane
