#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace korvane::server {

// Log lines for the systemd journal. A service's standard error goes to journald, which reads a
// "<N>" at the start of a line as the line's syslog priority (0 emergency ... 7 debug) and
// JOURNAL_STREAM ("DEVICE:INODE") tells the service which stream that is. No libsystemd needed.

// The syslog priority of a Qt message type: debug 7, info 6, warning 4, critical 3, fatal 2.
int JournalPriority(QtMsgType type);

// `message` as journal lines: every line of it starts with the priority of `type`, and the
// text ends with a line break.
QByteArray JournalLines(QtMsgType type, const QString& message);

// Whether the open file `fd` is the stream JOURNAL_STREAM names ("DEVICE:INODE", decimal, as
// systemd sets it). A value that does not parse names no stream.
bool IsJournalStream(const QByteArray& journalStream, int fd);

// When standard error is the journal's stream, every Qt message from now on is written to it as
// journal lines (formatted as Qt formats it otherwise); elsewhere nothing changes. Returns
// whether it is.
bool LogToJournalWhenThere();

} // namespace korvane::server
