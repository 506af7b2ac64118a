/*
 * Builds the client's core and wires it together. Connection messages go to the dispatcher, and
 * each feature installs its own reply routes there. A lost connection or a changed account resets
 * the session and wakes the keeper. The destructor marks the session as ending and detaches the
 * keeper's automatic login before the members are destroyed.
 */
#include "app/Client.h"

#include "wire/Extensions.h"

namespace korvane {

// Members are initialised in declaration order, not list order. For example, keeper is declared
// after m_keeperTimer and m_link, so both exist when it receives them.
Client::Client(const QString& runDirectory, Prompter& prompter_, QObject* parent)
    : QObject(parent),
      run(runDirectory),
      config(run.configPath()),
      prompter(prompter_),
      session(kLocalVersion),
      sender(connection, session),
      m_link(connection),
      keeper(session, sender, m_link, m_keeperTimer),
      notices(prompter_),
      extensionExchange(session, sender, {extensions::kLabelWeb, extensions::kHistory, extensions::kSearch}),
      account(session, sender, prompter_, store),
      serverSettings(config, session, prompter_),
      browser(session, sender, prompter_),
      search(session, sender),
      options(config),
      archives(session, sender, run, prompter_),
      history(session, sender),
      labels(archives, run, config, session, prompter_),
      plans(session, sender),
      share(session, config, sender),
      update(run, sender, prompter_),
      versionCheck(session, sender, prompter_, keeper, update),
      offline(session, account, browser, run)
{
    // Every incoming message passes through the dispatcher, which finds the route that a feature
    // installed.
    connect(&connection, &Connection::messageArrived, this,
            [this](const QByteArray& message) { dispatcher.dispatchMessage(message); });
    connect(&connection, &Connection::lost, this, &Client::onConnectionLost);

    notices.installRoutes(dispatcher);
    extensionExchange.installRoutes(dispatcher);
    account.installRoutes(dispatcher);
    browser.installRoutes(dispatcher);
    search.installRoutes(dispatcher);
    archives.installRoutes(dispatcher);
    history.installRoutes(dispatcher);
    plans.installRoutes(dispatcher);
    share.installRoutes(dispatcher);
    update.installRoutes(dispatcher);
    versionCheck.installRoutes(dispatcher);

    // The account feature gives the keeper its automatic login; the destructor removes it again.
    keeper.setAutoLogin(&account);
    // A refusal ends the archive request that waited for an answer.
    connect(&notices, &Notices::refusalArrived, &archives, &ArchiveService::onRefusal);
    connect(&notices, &Notices::refusalArrived, &browser, &OrgBrowser::onRefusal);
    // A changed account ends the session as a lost connection does.
    connect(&account, &AccountSession::accountChanged, this, &Client::onConnectionLost);
}

Client::~Client()
{
    // The session is marked as ending first, before the keeper loses automatic login and the
    // members are torn down.
    session.setEnding();
    keeper.setAutoLogin(nullptr);
}

void Client::onConnectionLost()
{
    // The session is marked disconnected before the features end their requests and before
    // listeners hear connectionLost. The keeper is woken last so that it tries again.
    session.setConnected(false);
    archives.onConnectionLost();
    share.onConnectionLost();
    emit connectionLost();
    keeper.wake();
}

} // namespace korvane
