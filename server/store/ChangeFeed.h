#pragma once

#include <QByteArray>
#include <QObject>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace korvane::server {

class Database;

// What a server announces to the other servers on the same PostgreSQL database, and hears from
// them: NOTIFY on a channel, LISTEN on a connection of its own. That connection runs no query,
// so an announcement never waits in the driver behind a query's answer.
//
// A payload starts with the announcing process's id and a colon, so that a server can leave
// aside what it announced itself (it has already done the work for its own sessions).
//
// The listening connection is watched with a heartbeat: every `beatMs` the feed announces on a
// channel of its own and must hear it before the next beat. When it does not (the database
// restarted, or an administrator ended the connection), or listening failed at the start, the
// feed opens a new connection and listens again, then says so with resumed(): what was
// announced meanwhile is lost, so a listener reads again what it can.
class ChangeFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kUsersChannel = "korvane_users"; // any change of the users table
    static constexpr auto kShareChannel = "korvane_share"; // a stored message: its id
    static constexpr auto kPlanChannel = "korvane_plan";   // a fired plan item: its id and minute

    explicit ChangeFeed(const Database& db, int beatMs = 10000, QObject* parent = nullptr);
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
    // Listening again after the connection was lost or could not be opened.
    void resumed();

private:
    void onNotification(const QString& channel, QSqlDriver::NotificationSource source, const QVariant& payload);
    bool openAndListen(QString* error);
    void closeConnection();
    void beat();

    const Database& m_db;
    QString m_connectionName;
    QString m_beatChannel;
    QStringList m_channels;
    QTimer m_beatTimer;
    bool m_listening = false;
    bool m_beatUnheard = false; // a beat was sent and has not come back yet
};

} // namespace korvane::server
