// Archive versions in the server's store:
//   - storage: the demo archives, each saved nine more times with one change record more each
//     time (as a maintenance clerk adds them), so that each device has ten versions; the bytes
//     the versions take in the database, as a share of the archives' own size. The first
//     version of a device is packed on its own, the next ones are stored as the change from it;
//     notes give both shares apart;
//   - a save (archive, index fields and a new version, in one transaction) of a device with
//     1,000 earlier versions, against a save of a device with none.
// Both saves store a new version every time: before each one the versions the previous
// iteration added are removed outside the timing, so the history stays at its size.
#include "BenchFigures.h"
#include "admin/DemoSeed.h"
#include "store/ArchiveHistory.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "text/Gbk.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace korvane::server;

namespace {

constexpr int kEarlierVersions = 1000;
constexpr int kEditsPerDevice = 9;
constexpr qint64 kDeviceWithHistory = 1;
constexpr qint64 kDeviceWithout = 2;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_history: %s\n", what);
    std::exit(1);
}

struct Store
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    QByteArray contents[2]; // two demo archives; a save alternates between them

    Store()
    {
        QString error;
        db = Database::open(dir.filePath(QStringLiteral("bench.db")), &error);
        if (!db || !DemoSeed::seed(*db, &error))
            fail(qPrintable(error));
        DeviceStore devices(*db);
        contents[0] = devices.archive(kDeviceWithHistory)->content;
        contents[1] = contents[0];
        contents[1].replace("[&0&]", "\t[&0&]"); // the same archive with a cell more: a new version
        for (int i = 1; i < kEarlierVersions; ++i) {
            if (!devices.saveArchive(kDeviceWithHistory, contents[i % 2], std::nullopt, "bench"))
                fail("cannot fill the history");
        }
        if (ArchiveHistory(*db).versions(kDeviceWithHistory).size() != kEarlierVersions)
            fail("the history does not have its size");
        for (qint64 id = kDeviceWithout + 1; id <= devices.count(); ++id) {
            QByteArray content = devices.archive(id)->content;
            for (int edit = 1; edit <= kEditsPerDevice; ++edit) {
                const QByteArray record = "\r\n" + QByteArray::number(90 + edit) + "\t2026-" + QByteArray::number(edit)
                                          + "-15\t" + korvane::gbk::encode(u"例行保养") + QByteArray::number(edit)
                                          + '\t' + korvane::gbk::encode(u"定期维护\t张伟") + '\t';
                content.insert(content.lastIndexOf("[&0&]"), record);
                if (!devices.saveArchive(id, content, std::nullopt, "bench"))
                    fail("cannot save an edited demo archive");
            }
        }
    }

    // Removes the versions of `device` above `keep`.
    void trim(qint64 device, int keep) const
    {
        QSqlQuery q(db->handle());
        q.prepare(QStringLiteral("DELETE FROM archive_versions WHERE device_id = ? AND number > ?"));
        q.addBindValue(device);
        q.addBindValue(keep);
        if (!q.exec())
            fail("cannot trim the history");
    }
};

Store& store()
{
    static Store s;
    return s;
}

// The newest version of the device with history holds contents[1] (version 1000), so saving
// contents[0] always makes a version; the device without history has none before each save.
void saveBench(benchmark::State& state, qint64 device, int keep)
{
    Store& s = store();
    DeviceStore devices(*s.db);
    for (auto _ : state) {
        state.PauseTiming();
        s.trim(device, keep);
        state.ResumeTiming();
        if (!devices.saveArchive(device, s.contents[0], ShownFields{"3", "2", ""}, "bench"))
            fail("a save failed");
    }
}

void BM_SaveWith1000Versions(benchmark::State& state)
{
    saveBench(state, kDeviceWithHistory, kEarlierVersions);
}

void BM_SaveWithoutVersions(benchmark::State& state)
{
    saveBench(state, kDeviceWithout, 0);
}

// Bytes stored for the versions of the demo archives against the archives' sizes; `where`
// picks the versions.
std::pair<qint64, qint64> storage(const QString& where)
{
    QSqlQuery q(store().db->handle());
    if (!q.exec(QStringLiteral("SELECT SUM(LENGTH(content)), SUM(size) FROM archive_versions"
                               " WHERE device_id NOT IN (%1, %2) AND %3")
                    .arg(kDeviceWithHistory)
                    .arg(kDeviceWithout)
                    .arg(where))
        || !q.next() || q.value(1).toLongLong() <= 0)
        fail("cannot measure the storage");
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

double storageRatio()
{
    const auto [firstStored, firstSize] = storage(QStringLiteral("number = 1"));
    const auto [laterStored, laterSize] = storage(QStringLiteral("number > 1"));
    std::printf("note first versions: %lld bytes stored for %lld bytes of archives (%.3f)\n", firstStored, firstSize,
                double(firstStored) / double(firstSize));
    std::printf("note later versions: %lld bytes stored for %lld bytes of archives (%.3f)\n", laterStored, laterSize,
                double(laterStored) / double(laterSize));
    return double(firstStored + laterStored) / double(firstSize + laterSize);
}

} // namespace

BENCHMARK(BM_SaveWith1000Versions)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveWithoutVersions)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    store(); // the database and its histories are made before anything is timed
    return RunWithFigures(argc, argv, [](const FigureReporter& reporter) {
        PrintFigure("history-storage-per-version", storageRatio(), "<=", 0.5);
        const double none = reporter.time("BM_SaveWithoutVersions");
        PrintFigure("history-save-1000-versions", none > 0 ? reporter.time("BM_SaveWith1000Versions") / none : 0.0,
                    "<=", 1.2);
    });
}
