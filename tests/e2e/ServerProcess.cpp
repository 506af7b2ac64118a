/*
 * Runs the server executable as a child process for one test and reads its listening port from the
 * first line it prints. start records the arguments and launches on port 0, so the system picks a
 * free port. restart relaunches on the port already learned. Each launch first stops any running
 * process and clears the ports, the error and the first line. The server's standard error goes
 * either to the test's own standard error or into m_log, which log() and stop() append to. admin
 * runs a separate process of the same executable against the same database file.
 */
#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace korvane::e2e {

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess()
{
    // A server never outlives its fixture when the test ends normally.
    stop();
}

QString ServerProcess::executable()
{
    return QStringLiteral(KORVANE_SERVER_EXECUTABLE);
}

QString ServerProcess::databasePath() const
{
    return m_dir.filePath(QStringLiteral("server.db"));
}

qint64 ServerProcess::pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool ServerProcess::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool ServerProcess::start(const QStringList& extraArguments, bool demo)
{
    m_extraArguments = extraArguments;
    m_demo = demo;
    // Port 0 lets the system choose; the real port is parsed from the server's output.
    return launch(0);
}

bool ServerProcess::restart()
{
    // m_port is passed by value before launch resets it. After a failed start it is 0, so the
    // server gets a new free port.
    return launch(m_port);
}

bool ServerProcess::launch(quint16 port)
{
    // The old server must be gone before the same port and database are reused.
    stop();
    m_error.clear();
    m_firstLine.clear();
    m_port = 0;
    m_webPort = 0;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--db"),
                          databasePath()};
    if (m_demo)
        arguments.append(QStringLiteral("--demo"));
    arguments.append(m_extraArguments);
    m_process = std::make_unique<QProcess>();
    // In both modes standard output stays readable for the "listening on" line. Standard error is
    // either forwarded or kept apart for log().
    m_process->setProcessChannelMode(m_captureLog ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    if (m_captureLog) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), m_loggingRules);
        m_process->setProcessEnvironment(environment);
    }
    // The server dies with the test: a test that aborts (a failed sanitizer check) runs no
    // destructor, and a server left running would hold CTest's output pipe open until timeout.
    const pid_t testProcess = ::getpid();
    // PR_SET_PDEATHSIG has the child killed when the test process dies. The getppid check covers a
    // parent that died before prctl took effect; in that case the child exits at once.
    m_process->setChildProcessModifier([testProcess] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != testProcess)
            ::_exit(1);
    });
    m_process->start(executable(), arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process->errorString());
        return false;
    }
    // One deadline covers both the first line and the web line, so the whole wait is at most 30 s.
    const QDeadlineTimer deadline(30000);
    while (!m_process->canReadLine() && m_process->state() == QProcess::Running && !deadline.hasExpired())
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // If the loop ended on exit or timeout, readLine returns a partial or empty line and the match
    // below fails.
    m_firstLine = QString::fromUtf8(m_process->readLine()).trimmed();
    static const QRegularExpression pattern(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(m_firstLine);
    if (!match.hasMatch()) {
        m_error = QStringLiteral("the server's first line was \"%1\"").arg(m_firstLine);
        stop();
        return false;
    }
    m_port = quint16(match.captured(1).toUInt());
    // Only with --web does the server print a second line, "web on".
    if (m_extraArguments.contains(QStringLiteral("--web"))) {
        while (!m_process->canReadLine() && m_process->state() == QProcess::Running && !deadline.hasExpired())
            m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        const QString second = QString::fromUtf8(m_process->readLine()).trimmed();
        static const QRegularExpression web(QStringLiteral("^web on 127\\.0\\.0\\.1:(\\d+)$"));
        const QRegularExpressionMatch webMatch = web.match(second);
        if (!webMatch.hasMatch()) {
            m_error = QStringLiteral("the server's second line was \"%1\"").arg(second);
            stop();
            return false;
        }
        m_webPort = quint16(webMatch.captured(1).toUInt());
    }
    return m_port != 0;
}

void ServerProcess::captureLog(const QString& loggingRules)
{
    m_captureLog = true;
    m_loggingRules = loggingRules;
}

QString ServerProcess::log()
{
    // Appending keeps what stop() already collected, so the log survives across restarts.
    if (m_process)
        m_log += m_process->readAllStandardError();
    return QString::fromUtf8(m_log);
}

int ServerProcess::stop()
{
    if (!m_process)
        return -1;
    int code = -1;
    if (m_process->state() != QProcess::NotRunning) {
        // terminate sends SIGTERM; after 15 s SIGKILL follows, and that path returns -1 without
        // reading the remaining log.
        m_process->terminate();
        if (!m_process->waitForFinished(15000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
            m_process.reset();
            return -1;
        }
    }
    // A crash leaves code at -1 even if the process had an exit code.
    if (m_process->exitStatus() == QProcess::NormalExit)
        code = m_process->exitCode();
    // The rest of standard error is read before the QProcess is destroyed, so log() still has it
    // after stop.
    if (m_captureLog)
        m_log += m_process->readAllStandardError();
    m_process.reset();
    return code;
}

bool ServerProcess::sendSignal(int signal) const
{
    return m_process && m_process->state() == QProcess::Running && ::kill(pid_t(m_process->processId()), signal) == 0;
}

ServerProcess::AdminResult ServerProcess::admin(const QStringList& words, const QByteArray& input) const
{
    QProcess process;
    // There is no --listen here: the words run as a command on the same database file.
    process.start(executable(), QStringList{QStringLiteral("--db"), databasePath()} + words);
    AdminResult result;
    if (!process.waitForStarted(10000))
        return result;
    process.write(input);
    // Closing the write channel gives the command end-of-file after input, so it does not wait for
    // more.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // A crash reports -1, just like a start or finish that timed out.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace korvane::e2e
