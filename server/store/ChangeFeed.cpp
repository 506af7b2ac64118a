#include "store/ChangeFeed.h"

#include "store/Database.h"
#include "store/StoreLog.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>

namespace korvane::server {

ChangeFeed::ChangeFeed(const Database& db, int beatMs, QObject* parent) : QObject(parent), m_db(db)
{
    static QAtomicInt counter;
    const int number = counter.fetchAndAddRelaxed(1);
    m_connectionName = QStringLiteral("korvane-feed-%1").arg(number);
    m_beatChannel = QStringLiteral("korvane_beat_%1_%2")
                        .arg(QString::fromLatin1(processId()).replace(u'-', u'_'))
                        .arg(number);
    m_beatTimer.setInterval(beatMs);
    connect(&m_beatTimer, &QTimer::timeout, this, &ChangeFeed::beat);
}

ChangeFeed::~ChangeFeed()
{
    closeConnection();
}

bool ChangeFeed::listen(const QStringList& channels, QString* error)
{
    m_channels = channels;
    m_beatTimer.start();
    return openAndListen(error);
}

bool ChangeFeed::openAndListen(QString* error)
{
    closeConnection();
    QSqlDatabase db = m_db.openSibling(m_connectionName, error);
    if (!db.isOpen())
        return false;
    for (const QString& channel : m_channels + QStringList{m_beatChannel}) {
        if (!db.driver()->subscribeToNotification(channel)) {
            if (error)
                *error = QStringLiteral("cannot listen on %1").arg(channel);
            return false;
        }
    }
    connect(db.driver(), &QSqlDriver::notification, this, &ChangeFeed::onNotification);
    m_listening = true;
    m_beatUnheard = false;
    return true;
}

void ChangeFeed::closeConnection()
{
    m_listening = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid()) {
            disconnect(db.driver(), nullptr, this, nullptr);
            if (db.isOpen())
                db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void ChangeFeed::beat()
{
    if (m_listening && !m_beatUnheard) {
        // Sent on the server's own connection; when that fails the database is away for every
        // query, and the listening connection is not to blame.
        m_beatUnheard = m_db.notify(m_beatChannel, processId());
        return;
    }
    if (m_listening)
        qCWarning(lcStore) << "no longer hears the other servers on the database; listening again";
    QString error;
    if (!openAndListen(&error)) {
        qCWarning(lcStore) << "cannot listen to the other servers on the database:" << error;
        return;
    }
    qCWarning(lcStore) << "hears the other servers on the database again";
    emit resumed();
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
    if (channel == m_beatChannel) {
        m_beatUnheard = false;
        return;
    }
    const std::optional<QByteArray> body = fromOthers(payload.toString().toLatin1());
    if (!body)
        return;
    qCDebug(lcStore) << "announced on" << channel << *body;
    emit announced(channel, *body);
}

} // namespace korvane::server
