#pragma once

// A client with its windows in a temporary run directory, pointed at a scripted server.
#include "ScriptedServer.h"
#include "accounts/ui/LoginWindow.h"
#include "core/Client.h"
#include "NestedLoopPrompter.h"
#include "app/WindowOwner.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

inline QByteArray g(const char16_t* text)
{
    return korvane::gbk::encode(QStringView(text));
}

struct ClientUi
{
    explicit ClientUi(quint16 port, const QByteArray& extraConfig = {})
    {
        prompter.nested = false;
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        QFile config(dir.filePath(QStringLiteral("config/config.ini")));
        if (config.open(QIODevice::WriteOnly))
            config.write("[server]\r\nip=127.0.0.1\r\nport=" + QByteArray::number(port) + "\r\n" + extraConfig);
        config.close();
        client = std::make_unique<korvane::Client>(dir.path(), prompter);
        windows = std::make_unique<korvane::WindowOwner>(*client);
        login = windows->login();
    }
    ~ClientUi()
    {
        windows.reset();
        client.reset();
    }

    template <typename W>
    W* find(QWidget* window, const QString& name) const
    {
        return window ? window->findChild<W*>(name) : nullptr;
    }

    QTemporaryDir dir;
    // Answers at once unless a test sets prompter.nested, which makes each box run a nested
    // event loop as a real message box does.
    NestedLoopPrompter prompter;
    std::unique_ptr<korvane::Client> client;
    std::unique_ptr<korvane::WindowOwner> windows;
    korvane::LoginWindow* login = nullptr;
};
