#include "store/ChangeFeed.h"

#include "store/Database.h"
#include "store/StoreLog.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>

namespace korvane::server {

ChangeFeed::ChangeFeed(const Database& db, QObject* parent) : QObject(parent), m_db(db)
{
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("korvane-feed-%1").arg(counter.fetchAndAddRelaxed(1));
}

ChangeFeed::~ChangeFeed()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ChangeFeed::listen(const QStringList& channels, QString* error)
{
    QSqlDatabase db = m_db.openSibling(m_connectionName, error);
    if (!db.isOpen())
        return false;
    for (const QString& channel : channels) {
        if (!db.driver()->subscribeToNotification(channel)) {
            if (error)
                *error = QStringLiteral("cannot listen on %1").arg(channel);
            return false;
        }
    }
    connect(db.driver(), &QSqlDriver::notification, this, &ChangeFeed::onNotification);
    return true;
}

const QByteArray& ChangeFeed::processId()
{
    static const QByteArray id = QByteArray::number(QCoreApplication::applicationPid()) + '-'
                                 + QByteArray::number(QRandomGenerator::system()->generate(), 16);
    return id;
}

QByteArray ChangeFeed::announcement(const QByteArray& body)
{
    return processId() + ':' + body;
}

std::optional<QByteArray> ChangeFeed::fromOthers(const QByteArray& payload)
{
    const qsizetype colon = payload.indexOf(':');
    if (colon < 0)
        return payload; // announced by the database itself
    if (payload.first(colon) == processId())
        return std::nullopt;
    return payload.mid(colon + 1);
}

void ChangeFeed::onNotification(const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload)
{
    const std::optional<QByteArray> body = fromOthers(payload.toString().toLatin1());
    if (!body)
        return;
    qCDebug(lcStore) << "announced on" << channel << *body;
    emit announced(channel, *body);
}

} // namespace korvane::server
