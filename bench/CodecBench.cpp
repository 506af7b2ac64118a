// Pack+Unpack against the fastest plain zlib code for the same bytes, and SplitText over a
// device index against a plain memchr split of the same bytes.
#include "BenchFigures.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "wire/PackedBlock.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <zlib.h>

namespace {

// Message bytes shaped like the protocol's: GBK text with separators and digits.
QByteArray sampleMessage(qsizetype size)
{
    // The eight pieces are drawn at random, and each is followed by a number below 1000, so the
    // bytes repeat the way protocol text does without being one run of a single piece.
    const QByteArray words[] = {
        korvane::gbk::encode(u"设备"), korvane::gbk::encode(u"变更记录"), "[&0&]", "\t", "\r\n", "2026-12-9", "NO-0",
        korvane::gbk::encode(u"部件")};
    QByteArray out;
    // The seed is fixed, so every run and both codec benchmarks work on the same bytes for a given
    // size.
    unsigned state = 12345;
    while (out.size() < size) {
        // This is a linear congruential step that wraps around modulo 2^32. Bits from 16 up pick
        // the piece and bits from 8 up give the number, because the lowest bits of such a
        // generator repeat with short periods.
        state = state * 1103515245u + 12345u;
        out.append(words[(state >> 16) % 8]);
        out.append(QByteArray::number(int((state >> 8) % 1000)));
    }
    // The last append can overshoot, so the message is cut to exactly `size` bytes, even in the
    // middle of a GBK character.
    out.truncate(size);
    return out;
}

void BM_PackUnpack(benchmark::State& state)
{
    const QByteArray message = sampleMessage(state.range(0));
    for (auto _ : state) {
        const QByteArray block = korvane::Pack(message);
        QByteArray back = korvane::Unpack(block);
        benchmark::DoNotOptimize(back.data());
    }
    // Throughput counts the message bytes once per iteration, not the packed block.
    state.SetBytesProcessed(state.iterations() * message.size());
}

// The fastest plain zlib code for the same work: one deflate and one inflate stream, reset per
// message, compressing into and inflating out of preallocated buffers.
void BM_PlainZlib(benchmark::State& state)
{
    const QByteArray message = sampleMessage(state.range(0));
    z_stream d{};
    z_stream i{};
    // This is level 6 with a 15-bit window and zlib wrapper, and the inflate stream uses the same
    // window bits so it reads that wrapper.
    deflateInit2(&d, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    inflateInit2(&i, 15);
    // deflateBound is the worst case for this input and these parameters, so a single Z_FINISH
    // call fits. Output starts at offset 8, leaving the first 8 bytes unwritten.
    std::vector<Bytef> packed(deflateBound(&d, uLong(message.size())) + 8);
    // The inflated output equals the message, so twice its size is ample room.
    std::vector<Bytef> unpacked(message.size() * 2);
    for (auto _ : state) {
        // Resetting keeps the allocated stream state, so the loop times compression and inflation
        // rather than setup.
        deflateReset(&d);
        d.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.data()));
        d.avail_in = uInt(message.size());
        d.next_out = packed.data() + 8;
        d.avail_out = uInt(packed.size() - 8);
        deflate(&d, Z_FINISH);
        // The packed length is the part of the output space that deflate used up.
        const auto packedSize = packed.size() - 8 - d.avail_out;
        inflateReset(&i);
        i.next_in = packed.data() + 8;
        i.avail_in = uInt(packedSize);
        i.next_out = unpacked.data();
        i.avail_out = uInt(unpacked.size());
        inflate(&i, Z_FINISH);
        benchmark::DoNotOptimize(unpacked.data());
    }
    deflateEnd(&d);
    inflateEnd(&i);
    state.SetBytesProcessed(state.iterations() * message.size());
}

BENCHMARK(BM_PackUnpack)->Arg(100)->Arg(1000)->Arg(65536)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainZlib)->Arg(100)->Arg(1000)->Arg(65536)->Repetitions(9)->ReportAggregatesOnly(true);

// Each line has seven tab-separated fields and ends in CRLF. For example, n = 0 gives 100000, the
// name with 0, NO-0, 3, 5, pw0 and page0.
QByteArray deviceIndex(int lines)
{
    QByteArray out;
    const QByteArray name = korvane::gbk::encode(u"离心泵");
    for (int n = 0; n < lines; ++n) {
        out += QByteArray::number(100000 + n) + '\t' + name + QByteArray::number(n) + '\t' + "NO-"
               + QByteArray::number(n) + "\t3\t5\tpw" + QByteArray::number(n % 97) + "\tpage" + QByteArray::number(n)
               + "\r\n";
    }
    return out;
}

const QByteArray& sharedIndex()
{
    // The index is built on the first call only, so neither repetitions nor the two split
    // benchmarks rebuild its 100,000 lines.
    static const QByteArray index = deviceIndex(100000);
    return index;
}

void BM_SplitTextIndex(benchmark::State& state)
{
    const QByteArray& index = sharedIndex();
    for (auto _ : state) {
        qsizetype fields = 0;
        for (QByteArrayView line : korvane::SplitText(index, "\r\n"))
            fields += korvane::SplitText(line, "\t").size();
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * index.size());
}

// A plain split with memchr that ignores character boundaries, into the same kind of list.
QList<QByteArrayView> memchrSplit(QByteArrayView text, char first, QByteArrayView sep)
{
    QList<QByteArrayView> out;
    const char* p = text.data();
    const char* end = p + text.size();
    const char* start = p;
    while (p < end) {
        // memchr looks only for the separator's first byte. A hit is then checked against the
        // whole separator; otherwise scanning resumes one byte further on.
        const char* hit = static_cast<const char*>(std::memchr(p, first, size_t(end - p)));
        if (!hit)
            break;
        // The length check keeps memcmp from reading past the end of the text.
        if (end - hit >= sep.size() && std::memcmp(hit, sep.data(), size_t(sep.size())) == 0) {
            out.append(QByteArrayView(start, hit - start));
            p = start = hit + sep.size();
        } else {
            p = hit + 1;
        }
    }
    // Text that ends in a separator adds no empty last piece, and empty text gives an empty list.
    if (start < end)
        out.append(QByteArrayView(start, end - start));
    return out;
}

void BM_MemchrIndex(benchmark::State& state)
{
    const QByteArray& index = sharedIndex();
    for (auto _ : state) {
        qsizetype fields = 0;
        for (QByteArrayView line : memchrSplit(index, '\r', "\r\n"))
            fields += memchrSplit(line, '\t', "\t").size();
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * index.size());
}

BENCHMARK(BM_SplitTextIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemchrIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return RunWithFigures(argc, argv, [](const FigureReporter& r) {
        // Each figure is plain zlib time over Pack+Unpack time, so 2 ms against 1 ms gives 2.0,
        // and higher is better. The goal is at least 0.9 for 100-byte messages and at least 1.5
        // for larger ones.
        for (const char* size : {"100", "1000", "65536"}) {
            const std::string name = std::string("pack-unpack-") + size;
            const double mine = r.time(std::string("BM_PackUnpack/") + size);
            const double plain = r.time(std::string("BM_PlainZlib/") + size);
            if (mine > 0)
                PrintFigure(name.c_str(), plain / mine, ">=", size == std::string("100") ? 0.9 : 1.5);
        }
        // r.time returns the median of the five repetitions.
        const double split = r.time("BM_SplitTextIndex");
        const double plain = r.time("BM_MemchrIndex");
        // A goal of at least 0.25 lets SplitText take up to four times as long as the memchr
        // split.
        if (split > 0)
            PrintFigure("splittext-index", plain / split, ">=", 0.25);
    });
}
