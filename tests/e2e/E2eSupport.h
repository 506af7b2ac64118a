#pragma once

#include "Flows.h"
#include "ServerProcess.h"
#include "TestClient.h"
#include "text/Gbk.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace korvane::e2e {

// GBK bytes of a literal written in the test source, e.g. g(u"版本").
inline QByteArray g(QStringView text)
{
    return gbk::encode(text);
}

inline constexpr char kDemoPassword[] = "korvane1";

// A test with a demo server running: server.port() to connect, loggedIn(name) for a client
// logged in as a demo account.
class DemoServerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start(extraArguments())) << server.error().toStdString(); }

    // Arguments a test fixture adds to the server's command line.
    virtual QStringList extraArguments() const { return {}; }

    std::unique_ptr<TestClient> client()
    {
        auto c = std::make_unique<TestClient>(server.port());
        EXPECT_TRUE(c->connected());
        return c;
    }

    std::unique_ptr<TestClient> loggedIn(QByteArrayView name, QByteArrayView password = kDemoPassword)
    {
        auto c = client();
        EXPECT_EQ(c->login(name, password).size(), 3) << "login of " << name.toByteArray().toStdString();
        return c;
    }

    ServerProcess server;
};

} // namespace korvane::e2e

// Lets GoogleTest print byte arrays: GBK text as UTF-8.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << korvane::gbk::decode(bytes).toStdString() << '"';
}
