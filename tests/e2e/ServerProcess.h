#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace korvane::e2e {

// A korvane-server process for one test: it listens on 127.0.0.1 on a free port and keeps
// its database in a temporary folder that is removed with the fixture. The executable is
// the one CMake built (KORVANE_SERVER_EXECUTABLE), never one found through the current folder.
//
//     ServerProcess server;
//     ASSERT_TRUE(server.start());            // with the demo organization
//     TestClient client(server.port());
//
// The server's log goes to the test's standard error, so a failing test shows it.
class ServerProcess
{
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server with `--listen 127.0.0.1:0 --db <temp>/server.db`, `--demo` unless
    // `demo` is false, and `extraArguments`; waits (at most 30 s) for its "listening on" line.
    // Returns false, with the reason in error(), when it does not come.
    bool start(const QStringList& extraArguments = {}, bool demo = true);
    // Stops the server and starts it again on the same port with the same database and
    // arguments, as after an outage; clients reconnect to the address they know.
    bool restart();

    // Sends SIGTERM and waits for the end. Returns the exit code, or -1 when the server had
    // to be killed or crashed.
    int stop();

    // Sends `signal` to the running server, e.g. SIGHUP to have it read its configuration again.
    bool sendSignal(int signal) const;

    // Keeps the server's log (its standard error) for log() instead of passing it to the test's
    // standard error, with `loggingRules` as its QT_LOGGING_RULES. Call before start().
    void captureLog(const QString& loggingRules);
    // What the server has logged so far (only after captureLog()).
    QString log();

    bool running() const;
    // The server's process id (0 when it does not run).
    qint64 pid() const;
    quint16 port() const { return m_port; }
    QString databasePath() const;
    // A folder for the test's own files, removed with the fixture.
    QString folder() const { return m_dir.path(); }
    const QString& error() const { return m_error; }
    // The first line the server printed, e.g. "listening on 127.0.0.1:40123".
    const QString& firstLine() const { return m_firstLine; }
    // With "--web HOST:PORT" among the extra arguments: the port of its second line, "web on
    // 127.0.0.1:PORT" (0 without --web).
    quint16 webPort() const { return m_webPort; }

    // Runs an admin command on this server's database (the server may be running), e.g.
    // admin({"user", "set-level", "unit01", "20001"}). `input` is written to its standard input.
    struct AdminResult
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    AdminResult admin(const QStringList& words, const QByteArray& input = {}) const;

    static QString executable();

private:
    bool launch(quint16 port);

    QTemporaryDir m_dir;
    QStringList m_extraArguments;
    bool m_demo = true;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_webPort = 0;
    QString m_error;
    QString m_firstLine;
    bool m_captureLog = false;
    QString m_loggingRules;
    QByteArray m_log;
};

} // namespace korvane::e2e
