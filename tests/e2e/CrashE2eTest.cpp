// Processes killed with SIGKILL in the middle of their writes, at many random moments: the
// client (korvane_crash_writer repeating a configuration write, a credential store write, an
// archive download or an archive save with the client's own classes) and the server (during
// archive uploads and during database writes). Afterwards every file is the old or the new
// version, whole; the client starts on what is left; the server starts again on its database,
// which passes "PRAGMA integrity_check" and has lost nothing it had confirmed.
#include "CrashWrites.h"
#include "E2eSupport.h"
#include "ScriptedPrompter.h"
#include "StoredData.h"
#include "accounts/CredentialStore.h"
#include "app/Client.h"
#include "app/StartUp.h"
#include "archive/CachePath.h"
#include "archive/UnsentEdits.h"
#include "base/ConfigFile.h"
#include "text/DigestText.h"
#include "text/SplitText.h"
#include "wire/ArchiveText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

using namespace korvane::e2e;
namespace crash = korvane::e2e::crash;
using korvane::CredentialStore;
using korvane::RunDirectory;

namespace {

// One seed for the moments of the kills; KORVANE_CRASH_SEED=<seed> repeats them.
quint32 crashSeed()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("KORVANE_CRASH_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Starts korvane_crash_writer, lets it write for `delayMs` after it is ready and kills it.
// Returns an empty text, or what went wrong.
QString writeAndKill(const QString& mode, const QString& runDirectory, int delayMs)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvane.*.info=false"));
    writer.setProcessEnvironment(environment);
    const pid_t testProcess = ::getpid();
    writer.setChildProcessModifier([testProcess] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != testProcess)
            ::_exit(1);
    });
    writer.start(QStringLiteral(KORVANE_CRASH_WRITER), {mode, runDirectory});
    if (!writer.waitForStarted(10000))
        return QStringLiteral("the writer did not start: ") + writer.errorString();
    while (!writer.canReadLine() && writer.state() == QProcess::Running)
        writer.waitForReadyRead(30000);
    if (writer.readLine() != "ready\n")
        return QStringLiteral("the writer did not get ready");
    QThread::msleep(delayMs); // the moment of the crash
    writer.kill();
    writer.waitForFinished(10000);
    if (writer.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the writer ended by itself with %1").arg(writer.exitCode());
    return {};
}

// The client's start-up on a copy of the run directory's files (it writes to its configuration,
// and the next round must find the files as the crash left them).
QString startsUp(const QString& runDirectory)
{
    QTemporaryDir copy;
    for (const QString& file : {QStringLiteral("config/config.ini"), QStringLiteral("config/user.mdb")}) {
        const QString from = runDirectory + u'/' + file;
        if (QFile::exists(from) && !writeFile(copy.filePath(file), fileBytes(from)))
            return QStringLiteral("cannot copy ") + file;
    }
    korvane::ScriptedPrompter prompter;
    korvane::Client client(copy.path(), prompter);
    korvane::StartUp startUp{client, 0, {}, {}, {}, {}};
    if (startUp.run() != korvane::StartUp::Result::Continue)
        return QStringLiteral("start-up ended the process");
    if (!client.store.isOpen())
        return QStringLiteral("the credential store is not open");
    if (!prompter.shown().isEmpty())
        return QStringLiteral("start-up showed: ") + prompter.shown().first().text;
    return {};
}

struct ClientWrite
{
    const char* mode;
    int rounds;
    int maxDelayMs;
};

class ClientKilled : public ::testing::TestWithParam<ClientWrite>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        seed = crashSeed();
        std::printf("crash seed %u (KORVANE_CRASH_SEED=%u repeats the moments)\n", seed, seed);
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    quint32 seed = 0;
};

TEST_P(ClientKilled, LeavesTheOldOrTheNewFileAndStarts)
{
    const ClientWrite write = GetParam();
    const QString mode = QString::fromLatin1(write.mode);
    const RunDirectory run(dir.path());
    const QString cachePath = korvane::CachePath(run, crash::kDeviceId);
    const int rows = mode == QLatin1String(crash::kDownload) ? crash::kDownloadRows : crash::kSaveRows;
    const QByteArray archives[] = {crash::ArchiveVersion(0, rows), crash::ArchiveVersion(1, rows)};

    // The old state, and for the configuration the whole file with either value.
    QByteArray configs[2];
    if (mode == QLatin1String(crash::kConfig)) {
        ASSERT_TRUE(writeFile(run.configPath(), "[server]\r\nip=127.0.0.1\r\nport=20116\r\n[display]\r\nlist=y\r\n"));
        for (int k : {1, 0}) {
            ASSERT_TRUE(korvane::ConfigFile(run.configPath())
                            .write(crash::kConfigSection, crash::kConfigKey, crash::ConfigValue(k)));
            configs[k] = fileBytes(run.configPath());
        }
    } else if (mode == QLatin1String(crash::kStore)) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(run.storePath()).path()));
        ASSERT_TRUE(CredentialStore::createBlank(run.storePath(), korvane::kStorePassword));
        CredentialStore store;
        ASSERT_EQ(store.open(run.storePath(), korvane::kStorePassword), CredentialStore::OpenResult::Opened);
        ASSERT_TRUE(store.write(crash::StoreRecord(0)));
    } else {
        ASSERT_TRUE(writeFile(cachePath, archives[0]));
    }

    QRandomGenerator random(seed);
    int sawNew = 0;
    for (int round = 0; round < write.rounds; ++round) {
        const int delay = random.bounded(write.maxDelayMs + 1);
        SCOPED_TRACE(QStringLiteral("round %1, killed %2 ms after ready").arg(round).arg(delay).toStdString());
        const QString error = writeAndKill(mode, dir.path(), delay);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        if (mode == QLatin1String(crash::kConfig)) {
            const QByteArray bytes = fileBytes(run.configPath());
            ASSERT_TRUE(bytes == configs[0] || bytes == configs[1]) << bytes.size() << " bytes";
            sawNew += bytes == configs[1];
            const korvane::ConfigFile config(run.configPath());
            EXPECT_EQ(config.read("server", "ip"), QByteArray("127.0.0.1"));
        } else if (mode == QLatin1String(crash::kStore)) {
            CredentialStore store;
            ASSERT_EQ(store.open(run.storePath(), korvane::kStorePassword), CredentialStore::OpenResult::Opened);
            ASSERT_TRUE(store.record() == crash::StoreRecord(0) || store.record() == crash::StoreRecord(1));
            sawNew += store.record() == crash::StoreRecord(1);
        } else {
            const QDir buffer(run.bufferDir());
            const QStringList kept = buffer.entryList({QStringLiteral("1.unsent-*.h")}, QDir::Files);
            if (mode == QLatin1String(crash::kSave) && !QFile::exists(cachePath)) {
                // Killed between setting the unsent edit aside and the download's new file: the
                // edit is in the file set aside, and the next open downloads the cache again.
                ASSERT_FALSE(kept.isEmpty()) << "no cache file and no edit set aside";
                ASSERT_TRUE(writeFile(cachePath, archives[0]));
            }
            const QByteArray bytes = fileBytes(cachePath);
            ASSERT_TRUE(bytes == archives[0] || bytes == archives[1]) << bytes.size() << " bytes";
            sawNew += bytes == archives[1];
            const korvane::ArchiveSections sections = korvane::ParseArchiveText(bytes);
            ASSERT_TRUE(sections.part(korvane::ArchivePart::Changes).has_value());
            EXPECT_EQ(sections.part(korvane::ArchivePart::Changes)->lineCount(), rows + (bytes == archives[1]) * 7 + 1);
            if (mode == QLatin1String(crash::kSave)) {
                // An edit the server has not confirmed is marked, so that no download replaces
                // it unseen. What was set aside is whole: the edit, or the server's copy when
                // the kill came after the marker and before the edit replaced the file.
                if (bytes == archives[1]) {
                    EXPECT_TRUE(korvane::IsUnsent(cachePath)) << "the saved edit is not marked as unsent";
                }
                for (const QString& file : kept) {
                    const QByteArray aside = fileBytes(buffer.filePath(file));
                    EXPECT_TRUE(aside == archives[1] || aside == archives[0]) << file.toStdString() << " is torn";
                    QFile::remove(buffer.filePath(file));
                }
            }
        }
        const QString startError = startsUp(dir.path());
        ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
    }
    // The kills came at different moments: some after a new version was in place.
    std::printf("%s: the new version was in place after %d of %d kills\n", write.mode, sawNew, write.rounds);
}

INSTANTIATE_TEST_SUITE_P(Writes, ClientKilled,
                         ::testing::Values(ClientWrite{crash::kConfig, 20, 40}, ClientWrite{crash::kStore, 20, 40},
                                           ClientWrite{crash::kDownload, 20, 120}, ClientWrite{crash::kSave, 25, 80}),
                         [](const ::testing::TestParamInfo<ClientWrite>& info) {
                             return std::string(info.param.mode);
                         });

// Kills the server after `delayMs`, from another thread, while the test's client is busy.
class Killer
{
public:
    Killer(qint64 pid, int delayMs)
        : m_thread([pid, delayMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
              ::kill(pid_t(pid), SIGKILL);
          })
    {}
    ~Killer() { m_thread.join(); }

private:
    std::thread m_thread;
};

class ServerKilled : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seed = crashSeed();
        std::printf("crash seed %u (KORVANE_CRASH_SEED=%u repeats the moments)\n", seed, seed);
        ASSERT_TRUE(server.start()) << server.error().toStdString();
    }

    // Restarts the killed server on its database and checks the database.
    void restartAndCheck()
    {
        ASSERT_TRUE(server.restart()) << server.error().toStdString();
        StoredData stored(server.databasePath());
        ASSERT_TRUE(stored.isOpen()) << stored.error().toStdString();
        ASSERT_EQ(stored.integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(stored.sharedFilesNotMatchingTheirDigest(), QList<qint64>{});
    }

    ServerProcess server;
    quint32 seed = 0;
};

TEST_F(ServerKilled, DuringArchiveUploadsKeepsTheOldOrTheNewArchive)
{
    // Version k of device 1's archive; the last one the server confirmed, and the one after it
    // that may have been on its way when the server died.
    const auto version = [](int k) {
        QByteArray text = crash::ArchiveVersion(k % 2, 300);
        return text.replace("2024-01-", "v" + QByteArray::number(k) + "-");
    };
    QRandomGenerator random(seed);
    QByteArray confirmed;
    {
        auto c = std::make_unique<TestClient>(server.port());
        ASSERT_EQ(c->login("admin01", kDemoPassword).size(), 3);
        const Download original = DownloadArchive(*c, 1, "SB10001-01", "admin01");
        ASSERT_TRUE(original.complete);
        confirmed = original.content;
    }
    int next = 0;
    int storedInFlight = 0;
    for (int round = 0; round < 12; ++round) {
        const int delay = random.bounded(400);
        SCOPED_TRACE(QStringLiteral("round %1, killed after %2 ms").arg(round).arg(delay).toStdString());
        QByteArray inFlight;
        {
            TestClient c(server.port());
            ASSERT_EQ(c.login("admin01", kDemoPassword).size(), 3);
            Killer killer(server.processId(), delay);
            for (;;) {
                inFlight = version(next++);
                if (!UploadArchive(c, "999999", 1, "SB10001-01", "admin01", inFlight) || !c.waitForAny({u"设取"}, 5000))
                    break;
                confirmed = inFlight;
                inFlight.clear();
            }
        }
        restartAndCheck();
        if (HasFatalFailure())
            return;
        TestClient c(server.port());
        ASSERT_EQ(c.login("admin01", kDemoPassword).size(), 3);
        const Download now = DownloadArchive(c, 1, "SB10001-01", "admin01");
        ASSERT_TRUE(now.complete);
        EXPECT_EQ(korvane::DigestText(now.content), now.announcedDigest);
        ASSERT_TRUE(now.content == confirmed || (!inFlight.isEmpty() && now.content == inFlight))
            << "the archive is neither the last confirmed one nor the one on its way (" << now.content.size()
            << " bytes)";
        storedInFlight += now.content != confirmed;
        confirmed = now.content;
    }
    std::printf("%d uploads begun; after %d of 12 kills the upload on its way had been stored\n", next, storedInFlight);
}

TEST_F(ServerKilled, DuringDatabaseWritesLosesNothingConfirmed)
{
    QRandomGenerator random(seed);
    QList<std::pair<QByteArray, QByteArray>> confirmedFiles; // identifier, content
    int messages = 0;
    int file = 0;
    for (int round = 0; round < 12; ++round) {
        const int delay = random.bounded(400);
        SCOPED_TRACE(QStringLiteral("round %1, killed after %2 ms").arg(round).arg(delay).toStdString());
        {
            TestClient c(server.port());
            ASSERT_EQ(c.login("unit01", kDemoPassword).size(), 3);
            Killer killer(server.processId(), delay);
            for (;; ++file) {
                QByteArray content(1000 + int(random.bounded(5000)), Qt::Uninitialized);
                for (char& byte : content)
                    byte = char(random.bounded(256));
                if (!UploadShare(c, "unit01", "f" + QByteArray::number(file) + ".bin", content))
                    break;
                const std::optional<korvane::Message> done = c.waitFor(u"一完", 5000);
                if (!done)
                    break;
                const QList<QByteArrayView> reply = korvane::SplitText(done->payload, "[&0&]");
                ASSERT_EQ(reply.value(0).toByteArray(), g(u"成功"));
                const QByteArray reference = reply.value(1).toByteArray();
                confirmedFiles.append({reference, content});
                // Messages sent together keep the server writing to its database.
                for (int i = 0; i < 5; ++i)
                    c.send(u"企消", "unit01[&0&]dept01|admin01[&0&]" + g(u"请查收") + "[&0&]" + reference + "[&0&]x");
                int answered = 0;
                while (answered < 5 && c.waitFor(u"企消", 5000))
                    ++answered;
                messages += answered;
                if (answered < 5)
                    break;
            }
        }
        restartAndCheck();
        if (HasFatalFailure())
            return;
        StoredData stored(server.databasePath());
        for (const auto& [reference, content] : confirmedFiles)
            ASSERT_EQ(stored.sharedFile(reference), std::optional<QByteArray>(content)) << reference.toStdString();
        EXPECT_GE(stored.rowCount(QStringLiteral("messages")), messages);
    }
    std::printf("%lld shared files and %d messages confirmed across the kills\n",
                static_cast<long long>(confirmedFiles.size()), messages);
}

} // namespace
