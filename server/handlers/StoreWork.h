#pragma once

#include "net/Session.h"
#include "net/SessionWork.h"
#include "store/Database.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace korvane::server {

// Runs large database writes (an uploaded file or archive, a plan save, a message to many
// recipients) on a thread of their own with their own connection to the database file, then
// continues on the server's thread, so the event loop keeps serving the other sessions
// meanwhile. The session is paused until its work is done, so its later messages keep their
// order. The writes run one at a time; SQLite's write-ahead log lets the server's own
// connection read meanwhile. A database that is not a file (":memory:") has no second
// connection: its work runs at once on the server's connection.
class StoreWork : public QObject
{
public:
    StoreWork(QString databasePath, const Database& serverDb, QObject* parent = nullptr);
    ~StoreWork() override;

    // `work` runs with a connection of its own thread; its result goes to `done` on the
    // server's thread, unless the session has closed by then. When the database cannot be
    // opened there, `work` gets the server's connection on the server's thread.
    template <typename Result>
    void run(Session& session, std::function<Result(const Database&)> work,
             std::function<void(Session&, Result)> done)
    {
        if (!m_ownConnections) {
            done(session, work(m_serverDb));
            return;
        }
        QPointer<Session> target(&session);
        session.pause();
        m_pool.start([this, target, work = std::move(work), done = std::move(done)]() mutable {
            std::unique_ptr<Database> db = openHere();
            if (!db) {
                // Run where the server's connection lives instead.
                QMetaObject::invokeMethod(
                    this,
                    [this, target, work = std::move(work), done = std::move(done)]() mutable {
                        FinishSessionWork(target, work(m_serverDb), done);
                    },
                    Qt::QueuedConnection);
                return;
            }
            Result result = work(*db);
            db.reset();
            PostSessionWork(this, target, std::move(result), std::move(done));
        });
    }

private:
    std::unique_ptr<Database> openHere() const;

    const QString m_databasePath;
    const Database& m_serverDb;
    const bool m_ownConnections;
    QThreadPool m_pool;
};

} // namespace korvane::server
