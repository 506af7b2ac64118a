#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

// Starts the server executable `exe` with `arguments`, its info messages off, and returns the
// port of its "listening on HOST:PORT" line; 0 when it did not start within a minute. With a
// `traceFile`, the server's trace of its thread (korvane.server.turns) and its other messages
// go to that file.
inline quint16 StartQuietServer(QProcess& server, const QString& exe, const QStringList& arguments,
                                const QString& traceFile = QString())
{
    QString rules = QStringLiteral("korvane.server*.info=false");
    if (traceFile.isEmpty()) {
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        server.setStandardErrorFile(traceFile);
        rules += QStringLiteral(";korvane.server.turns.debug=true");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    server.setProcessEnvironment(environment);
    server.start(exe, arguments);
    if (!server.waitForStarted() || !server.waitForReadyRead(60000))
        return 0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("listening on [0-9.]+:(\\d+)")).match(QString::fromUtf8(server.readLine()));
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}
