// The search over every unit ("全搜") through the real server, at 100,000 devices in 1,000 units:
// the time from the request's send to the whole answer, for a text with one hit, one with many
// (the cap ends the search early), one that matches a unit's worth of devices near the end of the
// tree, and one with no hit at all (every device is looked at). The first search after the
// server starts reads every unit's devices from the database and is reported on its own.
#include "BenchFigures.h"
#include "QuietServer.h"
#include "RawClient.h"
#include "store/Database.h"
#include "store/OrgStore.h"
#include "text/Gbk.h"
#include "wire/SearchPayload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using korvane::gbk::encode;
using namespace korvane::server;

// The site built from these is 10 × 100 = 1,000 units holding 1,000 × 100 = 100,000 devices.
constexpr int kDepartments = 10;
constexpr int kUnitsPerDepartment = 100;
constexpr int kDevicesPerUnit = 100;
// Each case is asked 15 times and its median is kept, so one slow answer does not move the figure.
constexpr int kRepeats = 15;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_search: %s\n", what);
    std::exit(1);
}

const QByteArray kLogin = encode(u"登录");
const QByteArray kSearch = encode(u"全搜");

// The demo database, then 10 departments of 100 units of 100 devices each: numbers like
// "D13U042-0077", names of a kind and a number ("离心泵77号").
bool MakeSite(const QString& exe, const QString& db)
{
    // The server's demo command runs first, and Served later logs in as admin01 on this database;
    // a nonzero exit returns false.
    if (QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("demo")}) != 0)
        return false;
    QString error;
    const std::unique_ptr<Database> database = Database::open(db, &error);
    if (!database)
        return false;
    const QList<QByteArray> kinds = {encode(u"离心泵"), encode(u"空压机"), encode(u"变压器"), encode(u"数控车床"),
                                     encode(u"冷却塔")};
    OrgStore org(*database);
    // Every org add and device insert goes into this one transaction, and commit is reached only
    // after all of them succeed.
    Transaction transaction(*database);
    QSqlQuery insert = database->prepare(
        QStringLiteral("INSERT INTO devices (node, name, number, components_shown, changes_shown, view_password,"
                       " qr_page) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // serial counts devices across the whole site and picks the kind, so every fifth device is a
    // 离心泵: 20,000 in all.
    int serial = 0;
    for (int d = 0; d < kDepartments; ++d) {
        // d = 0 gives department 110000 and d = 9 gives 200000; unit u of a department is
        // department + u, for example 170050.
        const int department = (11 + d) * 10000;
        if (!org.add({department, encode(u"部门") + QByteArray::number(d), 0, 0}))
            return false;
        for (int u = 1; u <= kUnitsPerDepartment; ++u) {
            const int unit = department + u;
            if (!org.add({unit, encode(u"车间") + QByteArray::number(u), department, 0}))
                return false;
            for (int k = 0; k < kDevicesPerUnit; ++k, ++serial) {
                // d = 6, u = 50, k = 77 gives "D17U050-0077", and the one-hit case asks its
                // lowercase form, which is exactly the qr_page this row gets.
                const QByteArray number = "D" + QByteArray::number(11 + d) + "U" + QByteArray::number(u).rightJustified(3, '0')
                                          + "-" + QByteArray::number(k).rightJustified(4, '0');
                insert.addBindValue(unit);
                insert.addBindValue(kinds[serial % kinds.size()] + QByteArray::number(k) + encode(u"号"));
                insert.addBindValue(number);
                insert.addBindValue(QByteArray("3"));
                insert.addBindValue(QByteArray("5"));
                insert.addBindValue(QByteArray(""));
                insert.addBindValue(number.toLower());
                if (!Database::run(insert))
                    return false;
            }
        }
    }
    return transaction.commit();
}

// Owns one server process and one logged-in client, and numbers the searches sent over it.
struct Served
{
    QProcess process;
    std::unique_ptr<RawClient> client;
    int tag = 0;

    Served(const QString& exe, const QString& db)
    {
        const quint16 port = StartQuietServer(
            process, exe, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db});
        if (port == 0)
            fail("the server did not start");
        client = std::make_unique<RawClient>(port);
        client->send(kLogin, "admin01\r\nkorvane1");
        const auto answer = client->waitFor(kLogin);
        // A successful login answer has exactly two CRLF separators; any other count counts as a
        // refusal.
        if (!answer || answer->payload.count("\r\n") != 2)
            fail("cannot log in");
    }
    ~Served()
    {
        // The client is dropped before the server is terminated, so its connection closes first.
        client.reset();
        process.terminate();
        process.waitForFinished(10000);
    }

    // Seconds from the request to its whole answer; `found` is what the answer counted.
    double ask(const QByteArray& text, int* found = nullptr)
    {
        QElapsedTimer t;
        t.start();
        // ++tag gives each request a new tag, which the answer must echo.
        client->send(kSearch, korvane::search::MakeRequest({++tag, 0, text}));
        const auto answer = client->waitFor(kSearch);
        // The clock stops when the search message arrives, so parsing the answer is not timed.
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const std::optional<korvane::search::Page> page =
            answer ? korvane::search::ParseAnswer(answer->payload) : std::nullopt;
        // No answer within waitFor's 60 s, a stale tag or a status other than Ok all end the run.
        if (!page || page->tag != tag || page->status != korvane::search::Status::Ok)
            fail("no answer to a search");
        if (found)
            *found = page->found;
        return seconds;
    }
};

struct Setup
{
    QTemporaryDir dir;
    QString exe = QStringLiteral(KORVANE_SERVER_EXECUTABLE);
    QString db;

    Setup()
    {
        db = dir.filePath(QStringLiteral("search.db"));
        if (!MakeSite(exe, db))
            fail("cannot make the database");
    }
};

// main sets this before any benchmark runs, and BM_SearchWithoutAHit reads it.
Setup* g_setup = nullptr;

struct Case
{
    const char* note;
    QByteArray text;
    int found; // what the answer must count
};

const QList<Case>& Cases()
{
    // "D20U099-" is the prefix of all 100 devices of unit 200099, the last unit of the last
    // department; built once, on the first call.
    static const QList<Case> cases = {
        {"one hit", "d17u050-0077", 1},
        {"capped", encode(u"离心泵"), korvane::search::kCap},
        {"one unit near the end", "D20U099-", kDevicesPerUnit},
        {"no hit", "ZZZ-none", 0},
    };
    return cases;
}

// Starts its own server and makes one untimed warm-up search, so that the first search's reading
// of every unit stays out of the iterations.
void BM_SearchWithoutAHit(benchmark::State& state)
{
    Served served(g_setup->exe, g_setup->db);
    served.ask("warm-up");
    for (auto _ : state)
        served.ask("ZZZ-none");
}

// Reports wall-clock milliseconds and runs at least a second of iterations.
BENCHMARK(BM_SearchWithoutAHit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Sorts a copy; for 15 values it returns index 7, and for an even count the upper of the two
// middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Setup setup;
    g_setup = &setup;
    std::printf("search: %d devices in %d units\n", kDepartments * kUnitsPerDepartment * kDevicesPerUnit,
                kDepartments * kUnitsPerDepartment);
    // The figure is the slowest median over the four cases, at most 50 ms.
    return RunWithFigures(argc, argv, [&setup](const FigureReporter&) {
        Served served(setup.exe, setup.db);
        // The first search after start is printed on its own and kept out of the cases.
        const double first = served.ask("warm-up");
        std::printf("note search-100k first search after start (reads every unit): %.1f ms\n", first * 1000);
        double worst = 0;
        for (const Case& c : Cases()) {
            std::vector<double> times;
            for (int i = 0; i < kRepeats; ++i) {
                int found = -1;
                times.push_back(served.ask(c.text, &found));
                // A count that differs from the case's expected one exits with 1, so a fast but
                // wrong answer never produces a figure.
                if (found != c.found) {
                    std::fprintf(stderr, "bench_search: \"%s\" counted %d, not %d\n", c.note, found, c.found);
                    std::exit(1);
                }
            }
            const double median = Median(times);
            std::printf("note search-100k %s: median %.2f ms, slowest %.2f ms\n", c.note, median * 1000,
                        *std::max_element(times.begin(), times.end()) * 1000);
            worst = std::max(worst, median);
        }
        PrintFigure("search-100k-1000-units-ms", worst * 1000, "<=", 50);
    });
}
