#pragma once

#include "accounts/CredentialRecord.h"

#include <QByteArray>
#include <QString>

// What korvane_crash_writer writes, over and over until it is killed, and what the crash tests
// accept afterwards: every file is one of the versions written, whole.
namespace korvane::e2e::crash {

// The writes, by the name the writer takes on its command line.
inline constexpr char kConfig[] = "config";     // config.ini: one key, two values in turn
inline constexpr char kStore[] = "store";       // the credential store: two records in turn
inline constexpr char kDownload[] = "download"; // a device's cache file, downloaded in pieces
inline constexpr char kSave[] = "save";         // download the server's copy, then save an edit

inline constexpr char kDeviceId[] = "1";
inline constexpr char kConfigSection[] = "crash";
inline constexpr char kConfigKey[] = "value";

// Version k (0 or 1) of the configuration value: a few kilobytes, so that a write takes a while.
QByteArray ConfigValue(int k);
// Version k (0 or 1) of the credential record.
CredentialRecord StoreRecord(int k);
// Version k of a device's archive text, made by the client's own writer: `rows` change records.
QByteArray ArchiveVersion(int k, int rows);

// The archive texts of the download and save writes: 0 is the server's copy, 1 the user's edit.
inline constexpr int kDownloadRows = 3000;
inline constexpr int kSaveRows = 300;

} // namespace korvane::e2e::crash
