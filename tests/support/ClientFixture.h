#pragma once

// A client's core in a fresh temporary run directory: the configuration it starts with, a
// prompter that records every box and answers from a script, and a recording sender with the
// account feature over it, which a window can be given instead of the client's own so that what
// it sends is seen without a network. Window tests build on it instead of making their own
// folders, configuration files and clients.
#include "FakeSeams.h"
#include "NestedLoopPrompter.h"
#include "accounts/AccountSession.h"
#include "app/Client.h"
#include "labels/FolderShower.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Records the files a label run asks the file manager to show, instead of opening one.
class RecordingFolderShower : public korvane::FolderShower
{
public:
    void showInFolder(const QString& filePath) override { shown.append(filePath); }
    QStringList shown;
};

struct ClientFixture
{
    // `configText` becomes config/config.ini before the client reads it; empty writes none.
    // `runDirectory`: another client's run directory, as the same program started again on the
    // same computer (empty: a fresh temporary one).
    explicit ClientFixture(const QByteArray& configText = {}, const QString& runDirectory = {})
        : runPath(runDirectory.isEmpty() ? dir.path() : runDirectory)
    {
        prompter.nested = false;
        if (!configText.isEmpty())
            writeFile(QStringLiteral("config/config.ini"), configText);
        client = std::make_unique<korvane::Client>(runPath, prompter);
        client->labels.setFolderShower(folders);
        account = std::make_unique<korvane::AccountSession>(client->session, sender, prompter, client->store);
    }
    ~ClientFixture()
    {
        account.reset();
        client.reset();
    }

    // The user as a login reply leaves it.
    void logIn(const QByteArray& userName, const QByteArray& password, const QByteArray& nickname, int level)
    {
        client->session.setCredentials(userName, password);
        client->session.logIn(nickname, level);
    }

    // The configuration text that points the client at a server on the loopback port.
    static QByteArray serverConfig(quint16 port)
    {
        return "[server]\r\nip=127.0.0.1\r\nport=" + QByteArray::number(port) + "\r\n";
    }

    QString filePath(const QString& relative) const { return QDir(runPath).filePath(relative); }

    QByteArray readFile(const QString& relative) const
    {
        QFile file(filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool writeFile(const QString& relative, const QByteArray& content) const
    {
        const QString path = filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    QTemporaryDir dir;
    QString runPath; // the client's run directory: dir, or another client's
    // Answers at once unless a test sets prompter.nested, which makes each box run a nested
    // event loop as a real message box does.
    NestedLoopPrompter prompter;
    // For windows that take a sender: what they would have sent, without a connection.
    RecordingSender sender;
    // What label runs showed in the file manager; no test opens a real one.
    RecordingFolderShower folders;
    std::unique_ptr<korvane::Client> client;
    // The account feature over `sender`, for the account windows.
    std::unique_ptr<korvane::AccountSession> account;
};
