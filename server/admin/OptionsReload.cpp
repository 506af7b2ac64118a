/*
 * Copies the two options that a reload may change from the reread options into the running ones.
 * It then compares each option that is bound at start, pair by pair, and collects the name of each
 * one that differs. The running values of those stay as they were.
 */
#include "admin/OptionsReload.h"

namespace korvane::server {

QStringList ApplyReloadableOptions(ServerOptions& running, const ServerOptions& reread)
{
    running.version = reread.version;
    running.updatesDir = reread.updatesDir;

    QStringList needRestart;
    // Each name is appended at most once per call, in the order of the checks below, so a reload
    // that changes nothing bound at start returns an empty list.
    auto check = [&](bool same, const char* option) {
        if (!same)
            needRestart.append(QString::fromLatin1(option));
    };
    // Host and port share one name, so a change to either one, or to both, reports "listen" once.
    check(running.host == reread.host && running.port == reread.port, "listen");
    check(running.databasePath == reread.databasePath, "db");
    check(running.demo == reread.demo, "demo");
    check(running.pieceSize == reread.pieceSize, "piece-size");
    check(running.scheduleTickMs == reread.scheduleTickMs, "schedule-tick-ms");
    check(running.levelPollMs == reread.levelPollMs, "level-poll-ms");
    check(running.clockFile == reread.clockFile, "clock-file");
    check(running.web == reread.web && running.webHost == reread.webHost && running.webPort == reread.webPort, "web");
    check(running.webPublicAddress == reread.webPublicAddress, "web-address");
    check(running.extensions == reread.extensions, "extensions");
    check(running.historyKeepAllDays == reread.historyKeepAllDays, "history-days");
    return needRestart;
}

} // namespace korvane::server
