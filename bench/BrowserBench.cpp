// A 100,000-device index: applying the reply (parse and list model reset) against splitting the
// same payload alone, and one search keystroke against a memmem scan over the same texts.
#include "BenchFigures.h"
#include "base/DeviceIndex.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "ui/browser/DeviceListModel.h"

#include <QGuiApplication>

#include <cstring>

namespace {

const QByteArray& payload()
{
    static const QByteArray text = [] {
        QByteArray out;
        const QByteArray name = korvane::gbk::encode(u"离心泵");
        for (int n = 0; n < 100000; ++n) {
            out += QByteArray::number(100000 + n) + '\t' + name + QByteArray::number(n) + "\tNO-"
                   + QByteArray::number(n) + "\t3\t5\tpw" + QByteArray::number(n % 97) + "\tpage"
                   + QByteArray::number(n) + "\r\n";
        }
        return out;
    }();
    return text;
}

void BM_ApplyIndexReply(benchmark::State& state)
{
    korvane::DeviceIndex index;
    korvane::DeviceListModel model(index);
    for (auto _ : state) {
        model.clear();
        index = korvane::DeviceIndex::FromReply(payload());
        model.showAll();
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_SplitTextAlone(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype fields = 0;
        for (QByteArrayView line : korvane::SplitText(payload(), "\r\n"))
            fields += korvane::SplitText(line, "\t").size();
        benchmark::DoNotOptimize(fields);
    }
}

void BM_SearchKeystroke(benchmark::State& state)
{
    korvane::DeviceIndex index = korvane::DeviceIndex::FromReply(payload());
    korvane::DeviceListModel model(index);
    for (auto _ : state) {
        model.showRows(index.match("no-4"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The plain scan: memmem of the same (case-exact) text over the same two fields of every entry.
void BM_MemmemScan(benchmark::State& state)
{
    const korvane::DeviceIndex index = korvane::DeviceIndex::FromReply(payload());
    const char needle[] = "NO-4";
    for (auto _ : state) {
        qsizetype hits = 0;
        for (qsizetype i = 0; i < index.size(); ++i) {
            const QByteArrayView number = index.field(i, korvane::DeviceField::Number);
            const QByteArrayView name = index.field(i, korvane::DeviceField::Name);
            if (memmem(number.data(), size_t(number.size()), needle, 4)
                || memmem(name.data(), size_t(name.size()), needle, 4))
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_ApplyIndexReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitTextAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunWithFigures(argc, argv, [](const FigureReporter& r) {
        const double split = r.time("BM_SplitTextAlone");
        if (split > 0)
            PrintFigure("apply-index-100k", r.time("BM_ApplyIndexReply") / split, "<=", 4);
        const double scan = r.time("BM_MemmemScan");
        if (scan > 0)
            PrintFigure("search-keystroke-100k", r.time("BM_SearchKeystroke") / scan, "<=", 5);
    });
}
