/*
 * Turns Qt log messages into journald's lines, with the priority as a prefix.
 * LogToJournalWhenThere first checks that standard error is the stream JOURNAL_STREAM names, and
 * only then installs a handler that writes each formatted message there. JournalLines puts the
 * prefix on every line of a multi-line message, so its continuation lines keep the message's
 * priority.
 */
#include "core/JournalLog.h"

#include <QStringList>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::server {
namespace {

void WriteToJournal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray lines = JournalLines(type, qFormatLogMessage(type, context, message));
    // One write a message, so that the lines of two threads do not interleave.
    const char* at = lines.constData();
    qsizetype left = lines.size();
    // This loops because write may accept only part of the buffer; a zero or failed write drops
    // the rest rather than retrying.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, at, size_t(left));
        if (written <= 0)
            break;
        at += written;
        left -= written;
    }
}

} // namespace

int JournalPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    // A message type outside the cases above falls back to info (6).
    return 6;
}

QByteArray JournalLines(QtMsgType type, const QString& message)
{
    const QByteArray prefix = '<' + QByteArray::number(JournalPriority(type)) + '>';
    QString text = message;
    // Only one trailing break is dropped, so a warning "a\nb\n" becomes "<4>a\n<4>b\n"; without
    // the chop, an empty third line "<4>" would follow.
    if (text.endsWith(u'\n'))
        text.chop(1);
    QByteArray lines;
    for (const QString& line : text.split(u'\n'))
        lines += prefix + line.toUtf8() + '\n';
    return lines;
}

bool IsJournalStream(const QByteArray& journalStream, int fd)
{
    // Anything other than exactly one colon, or a part that is not a number, fails the check
    // before fstat is called.
    const QList<QByteArray> parts = journalStream.split(':');
    if (parts.size() != 2)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = parts[0].toULongLong(&deviceOk);
    const qulonglong inode = parts[1].toULongLong(&inodeOk);
    struct stat status = {};
    if (!deviceOk || !inodeOk || ::fstat(fd, &status) != 0)
        return false;
    return qulonglong(status.st_dev) == device && qulonglong(status.st_ino) == inode;
}

bool LogToJournalWhenThere()
{
    // A program started by the server inherits JOURNAL_STREAM with a standard error of its own:
    // only the stream named is the journal.
    if (!IsJournalStream(qgetenv("JOURNAL_STREAM"), STDERR_FILENO))
        return false;
    qInstallMessageHandler(WriteToJournal);
    return true;
}

} // namespace korvane::server
