#include "app/Client.h"

#include "app/Prompter.h"
#include "net/MessageCodes.h"
#include "net/ShowNotice.h"

namespace korvane {

// The keeper's connect step over the real connection.
class Client::Link : public KeeperLink
{
public:
    explicit Link(Connection& connection) : m_connection(connection)
    {
        QObject::connect(&m_connection, &Connection::connectFinished, &m_connection, [this](bool ok) {
            auto done = std::move(m_done);
            m_done = nullptr;
            if (done)
                done(ok);
        });
    }
    void connectTo(const QByteArray& host, int port, std::function<void(bool)> done) override
    {
        m_done = std::move(done);
        m_connection.connectTo(host, port);
    }

private:
    Connection& m_connection;
    std::function<void(bool)> m_done;
};

Client::Client(const QString& runDirectory, Prompter& prompter_, QObject* parent)
    : QObject(parent),
      run(runDirectory),
      config(run.configPath()),
      prompter(prompter_),
      sender(connection, records.state),
      dispatcher(records.lastMessage),
      keeper(records, sender, *(m_link = std::make_unique<Link>(connection)), m_keeperTimer),
      versionCheck(records, prompter_, keeper)
{
    connect(&connection, &Connection::blockArrived, this,
            [this](const QByteArray& block) { dispatcher.dispatch(block); });
    connect(&connection, &Connection::lost, this, &Client::onConnectionLost);

    dispatcher.on(code::kNotice, [this](const Message& m) { ShowNotice(prompter, m.payload); });
    dispatcher.on(code::kVersion, [this](const Message& m) { versionCheck.onReply(m.payload); });
}

Client::~Client()
{
    records.state.ending = true;
}

void Client::onConnectionLost()
{
    records.state.connected = false;
    if (mainWindowOpen && mainWindowOpen() && switchAccount)
        switchAccount();
    keeper.wake();
}

} // namespace korvane
