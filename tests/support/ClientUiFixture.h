#pragma once

// The whole client with its windows (the window owner) in a temporary run directory, pointed at
// a server on a loopback port (a ScriptedServer or the real one).
#include "ClientFixture.h"
#include "ScriptedServer.h"
#include "TestText.h"
#include "app/WindowOwner.h"
#include "ui/accounts/LoginWindow.h"
#include "ui/browser/MainWindow.h"

#include <memory>

struct ClientUi : ClientFixture
{
    explicit ClientUi(quint16 port, const QByteArray& extraConfig = {}, const QString& runDirectory = {})
        : ClientFixture(serverConfig(port) + extraConfig, runDirectory)
    {
        windows = std::make_unique<korvane::WindowOwner>(*client);
        login = windows->login();
    }
    ~ClientUi() { windows.reset(); }

    // What the window owner gives a main window, for a test that makes one of its own.
    korvane::MainWindowFeatures mainFeatures() const
    {
        return {client->browser,      client->search, client->account, client->options,
                client->versionCheck, client->share,  client->labels,  client->offline};
    }

    template <typename W>
    W* find(QWidget* window, const QString& name) const
    {
        return window ? window->findChild<W*>(name) : nullptr;
    }

    std::unique_ptr<korvane::WindowOwner> windows;
    korvane::LoginWindow* login = nullptr;
};

// Starts the client against a scripted server and waits until it is connected.
inline bool ConnectToScriptedServer(ClientUi& ui, ScriptedServer& server)
{
    return ui.windows->start({}) && waitUntil([&] { return ui.client->session.connected() && server.last(); });
}

// Connects, answers the login as the server would, with the nickname 测试 and `level`, and
// returns the main window that opens (null when it does not).
inline korvane::MainWindow* LogInThroughScriptedServer(ClientUi& ui, ScriptedServer& server, int level)
{
    if (!ConnectToScriptedServer(ui, server))
        return nullptr;
    server.reply(g(u"登录"), "ok\r\n" + g(u"测试") + "\r\n" + QByteArray::number(level));
    waitUntil([&] { return ui.windows->main() != nullptr; });
    return ui.windows->main();
}
