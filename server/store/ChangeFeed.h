#pragma once

#include <QByteArray>
#include <QObject>
#include <QSqlDriver>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvane::server {

class Database;

// What a server announces to the other servers on the same PostgreSQL database, and hears from
// them: NOTIFY on a channel, LISTEN on a connection of its own. That connection runs no query,
// so an announcement never waits in the driver behind a query's answer.
//
// A payload starts with the announcing process's id and a colon, so that a server can leave
// aside what it announced itself (it has already done the work for its own sessions).
class ChangeFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kUsersChannel = "korvane_users"; // any change of the users table
    static constexpr auto kShareChannel = "korvane_share"; // a stored message: its id
    static constexpr auto kPlanChannel = "korvane_plan";   // a fired plan item: its id and minute

    explicit ChangeFeed(const Database& db, QObject* parent = nullptr);
    ~ChangeFeed() override;
    ChangeFeed(const ChangeFeed&) = delete;
    ChangeFeed& operator=(const ChangeFeed&) = delete;

    // Opens the listening connection and listens on `channels`. False with a reason on failure.
    bool listen(const QStringList& channels, QString* error);

    // This process's id, the same for every feed and every announcement it makes.
    static const QByteArray& processId();
    // The payload of an announcement by this process.
    static QByteArray announcement(const QByteArray& body);
    // The body of a payload announced by another process; nullopt for this process's own.
    static std::optional<QByteArray> fromOthers(const QByteArray& payload);

signals:
    // `body` is what another process announced on `channel` (without its process id; empty
    // for the users channel, which a trigger announces).
    void announced(const QString& channel, const QByteArray& body);

private:
    void onNotification(const QString& channel, QSqlDriver::NotificationSource source, const QVariant& payload);

    const Database& m_db;
    QString m_connectionName;
};

} // namespace korvane::server
