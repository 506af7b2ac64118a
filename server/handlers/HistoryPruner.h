#pragma once

#include "store/VersionRetention.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace korvane::server {

// Thins out old archive versions by the retention rule, in the background: once at start and
// then every interval. Each run works on a thread of its own with a database connection of its
// own, so sessions go on being served meanwhile (SQLite in WAL mode lets them read, and each
// device's versions are dropped in a short transaction of their own). A run that is due while
// one is still going is skipped.
class HistoryPruner : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kIntervalMs = 60 * 60 * 1000;

    HistoryPruner(QString databasePath, RetentionRule rule, Clock clock, QObject* parent = nullptr);
    ~HistoryPruner() override; // waits for a run in progress

    // Runs now and then every `intervalMs`.
    void start(int intervalMs = kIntervalMs);
    // Starts one run, unless one is going; returns whether it started.
    bool runNow();

signals:
    // A run has ended; `dropped` is -1 when the database could not be opened.
    void finished(int dropped);

private:
    QString m_databasePath;
    RetentionRule m_rule;
    Clock m_clock;
    QThreadPool m_pool;
    QTimer m_timer;
    bool m_running = false; // only touched on the server's thread
};

} // namespace korvane::server
