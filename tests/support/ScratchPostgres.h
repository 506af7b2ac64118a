#pragma once

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>

// The PostgreSQL cluster the tests run against, when there is one: KORVANE_TEST_POSTGRES holds
// its address (scripts/postgres.sh prints it), and every test that uses it gets a database of
// its own, made empty and dropped at the end, so tests stay independent and may run in parallel.
namespace korvane::testing {

inline QString TestPostgresAddress()
{
    return qEnvironmentVariable("KORVANE_TEST_POSTGRES");
}

// The database on that cluster that holds the demo organization, made once by the real server
// ("korvane-server --db ... demo") for the whole run: a test server started with --demo gets a
// copy of it (CREATE DATABASE ... TEMPLATE), which saves seeding it for every test. Empty when
// there is none; such a server then seeds its own.
inline QString TestPostgresDemoTemplate()
{
    return qEnvironmentVariable("KORVANE_TEST_POSTGRES_DEMO");
}

// A test program run with "--postgres=ADDRESS" (how CTest starts the PostgreSQL runs) runs on
// that cluster: the argument becomes KORVANE_TEST_POSTGRES, also for the processes it starts;
// "--postgres-demo=NAME" becomes KORVANE_TEST_POSTGRES_DEMO.
inline void UsePostgresArgument(int argc, char** argv)
{
    const QByteArray option("--postgres=");
    const QByteArray demoOption("--postgres-demo=");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith(option))
            qputenv("KORVANE_TEST_POSTGRES", argument.mid(option.size()));
        else if (argument.startsWith(demoOption))
            qputenv("KORVANE_TEST_POSTGRES_DEMO", argument.mid(demoOption.size()));
    }
}

class ScratchPostgres
{
public:
    // Makes a fresh database on the cluster of `clusterAddress` (nothing when it is empty): a
    // copy of the database `copyOf`, or an empty one.
    explicit ScratchPostgres(const QString& clusterAddress = TestPostgresAddress(), const QString& copyOf = {})
    {
        if (clusterAddress.isEmpty())
            return;
        static QAtomicInt counter;
        m_name = QStringLiteral("korvane_t%1_%2_%3")
                     .arg(QCoreApplication::applicationPid())
                     .arg(counter.fetchAndAddRelaxed(1))
                     .arg(QRandomGenerator::global()->bounded(1000000));
        QUrl url(clusterAddress);
        m_clusterAddress = clusterAddress;
        url.setPath(QLatin1Char('/') + m_name);
        m_address = url.toString();
        m_ok = admin(copyOf.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(m_name)
                                      : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, copyOf));
    }
    ~ScratchPostgres()
    {
        if (m_ok)
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    // The address of the fresh database, for --db.
    const QString& address() const { return m_address; }

private:
    // Runs `sql` on the cluster's own database "postgres", outside any transaction.
    bool admin(const QString& sql)
    {
        static QAtomicInt counter;
        const QString connection = QStringLiteral("scratch-postgres-%1").arg(counter.fetchAndAddRelaxed(1));
        bool ok = false;
        {
            QUrl url(m_clusterAddress);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            const QString query = url.query(QUrl::FullyDecoded);
            db.setHostName(query.startsWith(QStringLiteral("host=")) ? query.mid(5) : url.host());
            if (url.port() > 0)
                db.setPort(url.port());
            db.setUserName(url.userName());
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok)
                    m_error = q.lastError().text();
                db.close();
            } else {
                m_error = db.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

    QString m_clusterAddress;
    QString m_name;
    QString m_address;
    QString m_error;
    bool m_ok = false;
};

} // namespace korvane::testing
