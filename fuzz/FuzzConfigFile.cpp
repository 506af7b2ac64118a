// Writes the input as a configuration file and reads keys from it with ConfigFile: a few
// section and key names the client uses, and a section and key named by the input's first line.
#include "FuzzInput.h"
#include "base/ConfigFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.ini"));
    const QByteArrayView bytes = korvane::fuzz::Bytes(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes.data(), bytes.size()) != bytes.size())
            std::abort();
    }
    const korvane::ConfigFile config(path);
    const QByteArrayView firstLine = bytes.first(std::max<qsizetype>(bytes.indexOf('\n'), 0));
    const qsizetype equals = firstLine.indexOf('=');
    const QByteArrayView named = equals < 0 ? firstLine : firstLine.first(equals);
    for (const QByteArrayView section : {QByteArrayView("server"), QByteArrayView(""), named}) {
        for (const QByteArrayView key : {QByteArrayView("ip"), QByteArrayView("port"), named}) {
            if (config.read(section, key, "fallback").size() > korvane::ConfigFile::kMaxValueLength + 8)
                std::abort();
        }
    }
    return 0;
}
