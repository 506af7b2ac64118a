#pragma once

#include "store/Database.h"
#include "store/OrgStore.h"
#include "text/Gbk.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVariant>

// The unit that the large-site benchmarks ask for: a unit of the demo's first department.
inline constexpr int kLargeUnit = 10099;

// Makes the demo database at `db` with the server executable `exe`, then adds the unit
// kLargeUnit with `devices` devices whose index lines are of a usual length (about 45 bytes:
// a name of three characters and a number, a number, two counts, a password, a page). The
// devices have no archive. False when something failed.
inline bool MakeLargeUnit(const QString& exe, const QString& db, int devices)
{
    using namespace korvane::server;
    if (QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("demo")}) != 0)
        return false;
    QString error;
    const std::unique_ptr<Database> database = Database::open(db, &error);
    if (!database || !OrgStore(*database).add({kLargeUnit, korvane::gbk::encode(u"大型车间"), 10000, 0}))
        return false;
    Transaction transaction(*database);
    QSqlQuery insert = database->prepare(
        QStringLiteral("INSERT INTO devices (node, name, number, components_shown, changes_shown, view_password,"
                       " qr_page) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QByteArray name = korvane::gbk::encode(u"离心泵");
    for (int n = 0; n < devices; ++n) {
        insert.addBindValue(kLargeUnit);
        insert.addBindValue(name + QByteArray::number(n));
        insert.addBindValue("NO-" + QByteArray::number(n));
        insert.addBindValue(QByteArray("3"));
        insert.addBindValue(QByteArray("5"));
        insert.addBindValue("pw" + QByteArray::number(n % 97));
        insert.addBindValue("page" + QByteArray::number(n));
        if (!Database::run(insert))
            return false;
    }
    return transaction.commit();
}
