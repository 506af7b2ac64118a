// korvane_crash_writer MODE RUN_DIRECTORY: repeats one of the client's writes with the client's
// own classes until it is killed. It prints "ready" once set up; the crash tests kill it with
// SIGKILL at a random moment after that and look at what it left. MODE is one of CrashWrites.h.
#include "CrashWrites.h"
#include "ScriptedPrompter.h"
#include "accounts/CredentialStore.h"
#include "app/StartUp.h"
#include "archive/ArchiveFetch.h"
#include "archive/ArchiveSave.h"
#include "archive/CachePath.h"
#include "base/ConfigFile.h"
#include "base/RunDirectory.h"
#include "net/Sender.h"
#include "text/DigestText.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace korvane;
namespace crash = korvane::e2e::crash;

namespace {

// The server is not there: every send "succeeds" and goes nowhere.
class NoServer : public Sender
{
public:
    bool send(QByteArrayView, QByteArrayView) override { return true; }
};

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Fetches the device as the client does when the server's copy is `text`: its digest differs
// from the cache, then "文备", 1000-byte pieces and "文完".
void download(const QString& cachePath, Sender& sender, Prompter& prompter, const QByteArray& text)
{
    quint64 sequence = 0;
    DeviceEntry device;
    device.field(DeviceField::Id) = crash::kDeviceId;
    ArchiveFetch fetch(device, cachePath, sender, prompter, sequence, false);
    fetch.start("crash");
    fetch.onDigest("a digest that matches nothing");
    fetch.onFileBegin(QByteArray::number(text.size()));
    for (qsizetype offset = 0; offset < text.size(); offset += 1000)
        fetch.onPiece(QByteArrayView(text).sliced(offset, qMin<qsizetype>(1000, text.size() - offset)));
    fetch.onFileDone(DigestText(text));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: korvane_crash_writer config|store|download|save RUN_DIRECTORY\n", stderr);
        return 2;
    }
    const QString mode = arguments[1];
    const RunDirectory run(arguments[2]);

    if (mode == QLatin1String(crash::kConfig)) {
        ConfigFile config(run.configPath());
        ready();
        for (int i = 1;; ++i)
            config.write(crash::kConfigSection, crash::kConfigKey, crash::ConfigValue(i % 2));
    }
    if (mode == QLatin1String(crash::kStore)) {
        CredentialStore store;
        if (store.open(run.storePath(), kStorePassword) != CredentialStore::OpenResult::Opened) {
            std::fputs("the store did not open\n", stderr);
            return 1;
        }
        ready();
        for (int i = 1;; ++i)
            store.write(crash::StoreRecord(i % 2));
    }

    NoServer sender;
    ScriptedPrompter prompter;
    const QString cachePath = CachePath(run, crash::kDeviceId);
    QDir().mkpath(run.bufferDir());
    if (mode == QLatin1String(crash::kDownload)) {
        const QByteArray versions[] = {crash::ArchiveVersion(0, crash::kDownloadRows),
                                       crash::ArchiveVersion(1, crash::kDownloadRows)};
        ready();
        for (int i = 1;; ++i)
            download(cachePath, sender, prompter, versions[i % 2]);
    }
    if (mode == QLatin1String(crash::kSave)) {
        const QByteArray server = crash::ArchiveVersion(0, crash::kSaveRows);
        const QByteArray edit = crash::ArchiveVersion(1, crash::kSaveRows);
        ready();
        // The edit is saved and never confirmed (no server): each download first sets it aside.
        for (;;) {
            download(cachePath, sender, prompter, server);
            WriteSavedArchive(cachePath, edit);
            prompter.clear();
        }
    }
    std::fputs("unknown mode\n", stderr);
    return 2;
}
