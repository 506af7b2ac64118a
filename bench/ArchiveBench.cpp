// An archive with 10,000 change records: loading it into the archive window (file read, parse,
// the three grids filled, column widths, the first paint) against the physical floor of any
// load: reading the file and splitting it into lines. Parsing alone is shown beside it.
#include "BenchFigures.h"
#include "ScriptedPrompter.h"
#include "app/Client.h"
#include "text/Gbk.h"
#include "ui/archive/ArchiveWindow.h"
#include "wire/ArchiveText.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kChangeRecords = 10000;
// What the window shows of the change records without scrolling, and a little more.
constexpr int kScreenful = 30;

QByteArray makeArchiveText(int kChangeRecords)
{
    {
        const auto g = [](const char16_t* s) { return korvane::gbk::encode(QStringView(s)); };
        QByteArray out;
        QList<QByteArray> names;
        QList<QByteArray> values;
        for (int i = 0; i < 16; ++i) {
            names.append(g(u"字段名称") + QByteArray::number(i));
            values.append(g(u"档案内容") + QByteArray::number(i * 37));
        }
        out += names.join('\t') + "\r\n" + values.join('\t') + "\t[&0&]";
        out += g(u"序号\t部件名称\t规格型号\t数量\t生产厂家\t备注");
        for (int i = 1; i <= 8; ++i)
            out += "\r\n" + QByteArray::number(i) + '\t' + g(u"机械密封") + "\tM7N-" + QByteArray::number(i) + "\t2\t"
                   + g(u"宁波密封件厂") + "\t \t";
        out += "[&0&]" + g(u"序号\t日期\t变更内容\t执行人\t审核人");
        for (int i = 1; i <= kChangeRecords; ++i)
            out += "\r\n" + QByteArray::number(i) + "\t2024-" + QByteArray::number(1 + i % 12) + '-'
                   + QByteArray::number(1 + i % 28) + '\t' + g(u"更换轴承并加注润滑脂，第") + QByteArray::number(i)
                   + g(u"次") + '\t' + g(u"李明") + '\t' + g(u"王建国") + '\t';
        out += "[&0&]";
        return out;
    }
}

const QByteArray& archiveText()
{
    static const QByteArray text = makeArchiveText(kChangeRecords);
    return text;
}

struct LoadedWindow
{
    explicit LoadedWindow(int records = kChangeRecords)
    {
        path = dir.filePath(QStringLiteral("archive.h"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(records == kChangeRecords ? archiveText() : makeArchiveText(records));
        client = std::make_unique<korvane::Client>(dir.path(), prompter);
        window = std::make_unique<korvane::ArchiveWindow>(client->archives, prompter);
        window->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString path;
    korvane::ScriptedPrompter prompter;
    std::unique_ptr<korvane::Client> client;
    std::unique_ptr<korvane::ArchiveWindow> window;
};

void BM_LoadIntoWindow(benchmark::State& state)
{
    LoadedWindow loaded(int(state.range(0)));
    for (auto _ : state) {
        loaded.window->loadArchive(loaded.path);
        // The first paint of all three grids: a single pass of the event loop paints only some
        // of them (the others follow from events posted during that pass), so the events are
        // served until none is left.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
        benchmark::DoNotOptimize(loaded.window->recordCell(0, 0));
    }
}

// The same load with the paint left out: what the load's own work costs, apart from drawing
// the rows that are visible.
void BM_LoadWithoutPaint(benchmark::State& state)
{
    LoadedWindow loaded(int(state.range(0)));
    for (auto _ : state) {
        loaded.window->loadArchive(loaded.path);
        benchmark::DoNotOptimize(loaded.window->recordCell(0, 0));
    }
    QCoreApplication::processEvents();
}

void BM_ParseAlone(benchmark::State& state)
{
    for (auto _ : state) {
        const korvane::ArchiveSections sections = korvane::ParseArchiveText(archiveText());
        benchmark::DoNotOptimize(sections.parts[2]->lineCount());
    }
}

// Reading the file and cutting it into lines: what every load must do at least.
void BM_ReadAndSplitLines(benchmark::State& state)
{
    LoadedWindow loaded;
    for (auto _ : state) {
        QFile file(loaded.path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the archive");
        const QByteArray text = file.readAll();
        qsizetype lines = 0;
        for (qsizetype at = text.indexOf("\r\n"); at >= 0; at = text.indexOf("\r\n", at + 2))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}

} // namespace

BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
// 10,000 change records, and a screenful: what the first paint costs beyond the rows in sight.
BENCHMARK(BM_LoadIntoWindow)->Arg(kChangeRecords)->Arg(kScreenful)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadWithoutPaint)->Arg(kChangeRecords)->Arg(kScreenful)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunWithFigures(argc, argv, [](const FigureReporter& reporter) {
        const double floor = reporter.time("BM_ReadAndSplitLines");
        const std::string big = "/" + std::to_string(kChangeRecords), screen = "/" + std::to_string(kScreenful);
        const double load = reporter.time("BM_LoadIntoWindow" + big);
        PrintFigure("archive-load-10k", floor > 0 ? load / floor : 0.0, "<=", 2);
        const double unpainted = reporter.time("BM_LoadWithoutPaint" + big);
        std::printf("note archive-load-10k without the first paint, against the same floor: %.3f\n",
                    floor > 0 ? unpainted / floor : 0.0);
        const double screenPaint =
            reporter.time("BM_LoadIntoWindow" + screen) - reporter.time("BM_LoadWithoutPaint" + screen);
        std::printf("note the first paint after loading %d change records against the first paint after loading "
                    "%d: %.3f (%.3f ms against %.3f ms)\n",
                    kChangeRecords, kScreenful, screenPaint > 0 ? (load - unpainted) / screenPaint : 0.0,
                    load - unpainted, screenPaint);
        const double parse = reporter.time("BM_ParseAlone");
        std::printf("note archive-load-10k against parsing alone: %.3f (the earlier figure, goal <= 5)\n",
                    parse > 0 ? load / parse : 0.0);
    });
}
