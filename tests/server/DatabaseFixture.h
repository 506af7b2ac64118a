#pragma once

#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

// A fresh server database in a temporary folder of its own, for one test.
class DatabaseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reopen();
    }

    // Closes the database and opens its file again, as a restarted server does.
    void reopen()
    {
        db.reset();
        QString error;
        db = korvane::server::Database::open(path(), &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    QString path() const { return dir.filePath(QStringLiteral("server.db")); }

    QTemporaryDir dir;
    std::unique_ptr<korvane::server::Database> db;
};
