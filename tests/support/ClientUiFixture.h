#pragma once

// The whole client with its windows (the window owner) in a temporary run directory, pointed at
// a server on a loopback port (a ScriptedServer or the real one).
#include "ClientFixture.h"
#include "ScriptedServer.h"
#include "TestText.h"
#include "accounts/ui/LoginWindow.h"
#include "app/WindowOwner.h"

#include <memory>

struct ClientUi : ClientFixture
{
    explicit ClientUi(quint16 port, const QByteArray& extraConfig = {})
        : ClientFixture(serverConfig(port) + extraConfig)
    {
        windows = std::make_unique<korvane::WindowOwner>(*client);
        login = windows->login();
    }
    ~ClientUi() { windows.reset(); }

    template <typename W>
    W* find(QWidget* window, const QString& name) const
    {
        return window ? window->findChild<W*>(name) : nullptr;
    }

    std::unique_ptr<korvane::WindowOwner> windows;
    korvane::LoginWindow* login = nullptr;
};
