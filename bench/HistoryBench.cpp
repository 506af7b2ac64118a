// Archive versions in the server's store:
//   - storage: the bytes the versions of the demo archives take in the database, as a share of
//     the archives' own size (each version is packed);
//   - a save (archive, index fields and a new version, in one transaction) of a device with
//     1,000 earlier versions, against a save of a device with none.
// Both saves store a new version every time: before each one the versions the previous
// iteration added are removed outside the timing, so the history stays at its size.
#include "BenchFigures.h"
#include "admin/DemoSeed.h"
#include "store/ArchiveHistory.h"
#include "store/Database.h"
#include "store/DeviceStore.h"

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

// Bytes of the packed versions of every demo archive against the archives' sizes.
double storageRatio()
{
    QSqlQuery q(store().db->handle());
    if (!q.exec(QStringLiteral("SELECT SUM(LENGTH(content)), SUM(size) FROM archive_versions"
                               " WHERE device_id NOT IN (%1, %2)")
                    .arg(kDeviceWithHistory)
                    .arg(kDeviceWithout))
        || !q.next() || q.value(1).toLongLong() <= 0)
        fail("cannot measure the storage");
    std::printf("note demo archive versions: %lld bytes stored for %lld bytes of archives\n", q.value(0).toLongLong(),
                q.value(1).toLongLong());
    return double(q.value(0).toLongLong()) / double(q.value(1).toLongLong());
}

} // namespace

BENCHMARK(BM_SaveWith1000Versions)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveWithoutVersions)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunWithFigures(argc, argv, [](const FigureReporter& reporter) {
        PrintFigure("history-storage-per-version", storageRatio(), "<=", 0.5);
        const double none = reporter.time("BM_SaveWithoutVersions");
        PrintFigure("history-save-1000-versions", none > 0 ? reporter.time("BM_SaveWith1000Versions") / none : 0.0,
                    "<=", 1.2);
    });
}
