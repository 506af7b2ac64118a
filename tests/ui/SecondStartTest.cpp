// Two real client processes sharing one run directory.
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Starts one client in initTestCase that keeps running through both tests, then launches a second
// client per test against the same KORVANE_HOME. The second client answers its startup prompt from
// KORVANE_PROMPT_ANSWERS, and each test checks that the first is still running.
class SecondStartTest : public QObject
{
    Q_OBJECT

private:
    // Every process gets the shared directory as home, the offscreen platform and the given prompt
    // answers. It also gets info logging for korvane.accounts, so lines such as "window raised"
    // reach standard error.
    QProcessEnvironment environment(const QString& answers) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_HOME"), m_dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVANE_PROMPT_ANSWERS"), answers);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvane.accounts.info=true"));
        return env;
    }

    QByteArray configText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("config/config.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcess m_first;

private slots:
    void initTestCase()
    {
        // The probe listens on a free local port and closes at the end of the scope, so the
        // configured port has no listener.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QFile config(m_dir.filePath(QStringLiteral("config/config.ini")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[server]\r\nip=127.0.0.1\r\nport=" + QByteArray::number(closedPort) + "\r\n");
        config.close();

        m_first.setProcessEnvironment(environment(QString()));
        m_first.start(QStringLiteral(KORVANE_CLIENT_EXE), {});
        QVERIFY(m_first.waitForStarted());
        // The first client counts as started once it has written whwnd= into config.ini, with up
        // to 15 seconds allowed.
        QTRY_VERIFY_WITH_TIMEOUT(configText().contains("whwnd="), 15000);
    }

    void cleanupTestCase()
    {
        m_first.kill();
        m_first.waitForFinished();
    }

    void cancelEndsOnlyTheSecondStart()
    {
        QProcess second;
        // Answer 2 takes the cancel choice at the prompt; the next test uses 1.
        second.setProcessEnvironment(environment(QStringLiteral("2")));
        second.start(QStringLiteral(KORVANE_CLIENT_EXE), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QString err = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral(u"prompt 33 程序已运行，是否现在打开窗口？")), qPrintable(err));
        QCOMPARE(m_first.state(), QProcess::Running);
    }

    void okBringsTheFirstWindowToTheFront()
    {
        QProcess second;
        second.setProcessEnvironment(environment(QStringLiteral("1")));
        second.start(QStringLiteral(KORVANE_CLIENT_EXE), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QByteArray firstErr;
        // Each read drains the buffer, so the output is accumulated across retries until the line
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT((firstErr += m_first.readAllStandardError()).contains("window raised"), 5000);
        QCOMPARE(m_first.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(SecondStartTest)
#include "SecondStartTest.moc"
