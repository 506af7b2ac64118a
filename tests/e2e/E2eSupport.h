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

// A demo server started by each test with limits of its own on the command line, and the
// check an honest session makes meanwhile.
class LimitedServerTest : public DemoServerTest
{
protected:
    QStringList extraArguments() const override { return arguments; }

    void SetUp() override {}
    void start(const QStringList& limits)
    {
        arguments = limits;
        DemoServerTest::SetUp();
    }

    // The honest session's check: it is logged in and its index request is answered.
    static void answered(TestClient& honest)
    {
        honest.send(u"设名", "10001");
        EXPECT_FALSE(honest.payloadOf(u"设名").isEmpty());
    }

    QStringList arguments;
};

} // namespace korvane::e2e

// Lets GoogleTest print byte arrays: GBK text as UTF-8.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << korvane::gbk::decode(bytes).toStdString() << '"';
}
