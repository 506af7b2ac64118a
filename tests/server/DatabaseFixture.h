#pragma once

#include "ScratchPostgres.h"
#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

// A fresh server database for one test: a SQLite file in a temporary folder of its own, or,
// when KORVANE_TEST_POSTGRES names a PostgreSQL cluster, a fresh database on it. The store
// tests run once with each (the PostgreSQL run has the prefix "pg.").
class DatabaseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (onPostgres()) {
            ASSERT_TRUE(postgres.ok()) << postgres.error().toStdString();
        }
        reopen();
    }

    // Closes the database and opens it again, as a restarted server does.
    void reopen()
    {
        db.reset();
        QString error;
        db = korvane::server::Database::open(path(), &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    // The database's --db: its file, or its PostgreSQL address.
    QString path() const { return onPostgres() ? postgres.address() : dir.filePath(QStringLiteral("server.db")); }

    static bool onPostgres() { return !korvane::testing::TestPostgresAddress().isEmpty(); }

    QTemporaryDir dir;
    korvane::testing::ScratchPostgres postgres;
    std::unique_ptr<korvane::server::Database> db;
};

// For a test of what only a SQLite file has (its file, PRAGMA, an old file's schema).
#define SKIP_ON_POSTGRES()                                                                                             \
    do {                                                                                                               \
        if (!korvane::testing::TestPostgresAddress().isEmpty())                                                        \
            GTEST_SKIP() << "a SQLite file only";                                                                      \
    } while (false)
