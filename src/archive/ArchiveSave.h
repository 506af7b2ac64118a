#pragma once

#include <QByteArray>

namespace korvane {

class Sender;
struct Records;
struct TransferState;

enum class SaveResult {
    NotWritten,   // the cache file could not be written or read back: nothing was sent
    NotAnnounced, // written and kept locally, but "上备" could not be sent (no connection)
    Announced,    // written, and the server was told to pull it
};

// Saves the device's archive text: replaces its cache file whole, marks the file unsent until
// the server confirms it, opens it for the upload that the server pulls, and announces the
// upload with "上备".
SaveResult SaveArchive(Records& records, Sender& sender, const QByteArray& text);

// The last piece of the saved archive's upload was sent ("上完"): the server's next confirmation
// belongs to this save.
void ArchiveUploadSent(TransferState& transfer);
// The server stored the upload ("设取"): the marker of the save it confirms is cleared, unless a
// newer save has marked the file again since.
void ArchiveUploadConfirmed(TransferState& transfer);

} // namespace korvane
