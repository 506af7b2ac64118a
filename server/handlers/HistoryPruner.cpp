/*
 * Drops old archive versions by a retention rule on a single-thread pool, once at start and then
 * on every timer tick. Each run opens its own Database from the path on the pool thread and
 * reports the count back on the object's thread through a queued call that clears m_running and
 * emits finished, where -1 means the database could not be opened.
 */
#include "handlers/HistoryPruner.h"

#include "handlers/HandlerLog.h"
#include "store/Database.h"

#include <QMetaObject>
#include <QPointer>

namespace korvane::server {

HistoryPruner::HistoryPruner(QString databasePath, RetentionRule rule, Clock clock, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath)), m_rule(rule), m_clock(std::move(clock))
{
    m_pool.setMaxThreadCount(1);
    connect(&m_timer, &QTimer::timeout, this, &HistoryPruner::runNow);
}

HistoryPruner::~HistoryPruner()
{
    m_pool.waitForDone();
}

void HistoryPruner::start(int intervalMs)
{
    m_timer.start(intervalMs);
    runNow();
}

bool HistoryPruner::runNow()
{
    // A tick that arrives while a run is pending is skipped and returns false, so runs never
    // overlap.
    if (m_running)
        return false;
    m_running = true;
    // The clock is read on the object's thread, so the task works with one fixed time.
    const QDateTime now = m_clock();
    QPointer<HistoryPruner> self(this);
    m_pool.start([self, path = m_databasePath, rule = m_rule, now] {
        int dropped = -1;
        {
            QString error;
            const std::unique_ptr<Database> db = Database::open(path, &error);
            if (db)
                dropped = PruneArchiveHistory(*db, rule, now);
            else
                qCWarning(lcHandlers) << "cannot open the database to drop old archive versions:" << error;
        }
        // The destructor waits for this task, so the object outlives the call below.
        QMetaObject::invokeMethod(
            self.data(),
            [self, dropped] {
                if (!self)
                    return;
                self->m_running = false;
                if (dropped > 0)
                    qCInfo(lcHandlers) << "dropped" << dropped << "old archive versions";
                emit self->finished(dropped);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace korvane::server
