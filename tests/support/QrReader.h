#pragma once

// Reads the QR code of a picture file with ZBar (zbarimg), a reader independent of the one
// that made it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// The text of the one QR code in `path`, byte for byte; none when zbarimg finds no code or
// cannot run (scripts/deps.sh installs zbar-tools).
inline std::optional<QByteArray> ReadQrCode(const QString& path)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), path});
    if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray text = zbar.readAllStandardOutput();
    // zbarimg ends each decoded text with a line break.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}
