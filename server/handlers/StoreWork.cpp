#include "handlers/StoreWork.h"

#include "handlers/HandlerLog.h"

namespace korvane::server {

StoreWork::StoreWork(QString databasePath, const Database& serverDb, QObject* parent)
    : QObject(parent),
      m_databasePath(std::move(databasePath)),
      m_serverDb(serverDb),
      m_ownConnections(!m_databasePath.isEmpty() && m_databasePath != QStringLiteral(":memory:"))
{
    m_pool.setMaxThreadCount(1);
    // The connection is opened for each piece of work; keeping the thread avoids starting one
    // for each.
    m_pool.setExpiryTimeout(-1);
}

StoreWork::~StoreWork()
{
    m_pool.waitForDone();
}

std::unique_ptr<Database> StoreWork::openHere() const
{
    QString error;
    std::unique_ptr<Database> db = Database::open(m_databasePath, &error);
    if (!db)
        qCWarning(lcHandlers) << "database work runs on the server's thread: cannot open" << m_databasePath << error;
    return db;
}

} // namespace korvane::server
