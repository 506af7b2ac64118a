#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

namespace korvane::server {

class Database;

// A scheduled notification of a device's plan. Texts are GBK bytes.
struct PlanItem
{
    qint64 id = 0;
    QByteArray deviceText;
    QByteArray recipients; // user names joined by "|"; "@all" for everybody
    QByteArray taskType;   // 分, 时, 周, 日 or 月
    QByteArray taskTime;   // numbers joined by "/"
    QByteArray content;
};

// One change of a plan save.
struct PlanChange
{
    enum class Kind {
        Add,
        Update,
        Delete
    };
    Kind kind = Kind::Add;
    PlanItem item;
};

// What a plan save did.
struct PlanSaveResult
{
    int added = 0;
    int updated = 0;
    int deleted = 0;
};

class PlanStore
{
public:
    explicit PlanStore(const Database& db) : m_db(db) {}

    QList<PlanItem> items(QByteArrayView deviceText) const;
    QList<PlanItem> all() const;
    std::optional<PlanItem> find(qint64 id) const;

    // Applies every change in one transaction: all of them or none. An update or delete of an
    // id that does not exist fails the whole save.
    std::optional<PlanSaveResult> apply(const QList<PlanChange>& changes, QByteArrayView user);

    // Claims the firing of item `id` in `minute` (the minute's text in the server's local time)
    // for this server. On PostgreSQL, where several servers look at the same items, the first
    // claim of an item and minute wins and is announced to the other servers in the same
    // transaction (ChangeFeed::kPlanChannel), so a reminder goes out once, by whichever server
    // is alive to claim it. One SQLite server is alone: its claim always wins.
    bool claimFiring(qint64 id, const QString& minute, const QDateTime& nowUtc) const;

private:
    const Database& m_db;
};

} // namespace korvane::server
