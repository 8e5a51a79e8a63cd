// Inflates a 1 MB gzip batch of quote lines through Gunzip and through zlib
// directly, and prints both throughputs and their ratio (target: at least 0.9).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "marketdata/Gunzip.h"

namespace {

// Appends 2000 quote lines per pass and recompresses the whole text each time, until the gzip
// output reaches packedTarget. The text is returned and the gzip bytes are left in packed.
std::string MakeQuoteLines(std::size_t packedTarget, std::string& packed)
{
    // Fixed seed, so the batch is identical from run to run.
    std::mt19937 rng(20261214);
    std::string plain;
    int price = 72000;
    for (;;) {
        for (int i = 0; i < 2000; ++i) {
            // rng() % 21 - 10 moves the price by -10 to +10 per line.
            price += static_cast<int>(rng() % 21) - 10;
            char line[512];
            std::snprintf(line, sizeof(line),
                          "20261214|SHFE|cu|%02u|%u|%u|71980|71990|150000|71900|%d|72100|71800|75000|68000|%u|%u||"
                          "%d|%u|%d|%d|%d|%d|%d|%u|%u|%u|%u|%u|%d|%d|%d|%d|%d|%u|%u|%u|%u|%u\n",
                          rng() % 12 + 1, 1765700000 + i, rng() % 1000, price, rng() % 900000, rng() % 300000,
                          price - 3, rng() % 20, price - 10, price - 20, price - 30, price - 40, price - 50,
                          rng() % 99, rng() % 99, rng() % 99, rng() % 99, rng() % 99, price + 10, price + 20,
                          price + 30, price + 40, price + 50, rng() % 99, rng() % 99, rng() % 99, rng() % 99,
                          rng() % 99);
            plain += line;
        }
        // compressBound plus slack, so one deflate with Z_FINISH fits the whole output.
        uLongf bound = compressBound(plain.size()) + 64;
        packed.assign(bound, '\0');
        z_stream zs{};
        // windowBits 31 is 15 plus 16, which makes zlib write a gzip wrapper instead of a raw zlib
        // stream.
        deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = reinterpret_cast<Bytef*>(plain.data());
        zs.avail_in = static_cast<uInt>(plain.size());
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = static_cast<uInt>(packed.size());
        deflate(&zs, Z_FINISH);
        // Shrinks the buffer to the bytes deflate actually wrote.
        packed.resize(zs.total_out);
        deflateEnd(&zs);
        if (packed.size() >= packedTarget)
            return plain;
    }
}

struct Batch {
    std::string plain;
    std::string packed;
    // 1 << 20 asks for at least 1 MiB of gzip bytes, so the plain text is several times larger.
    Batch() { plain = MakeQuoteLines(1 << 20, packed); }
};

// Built on first use and kept for the process, so the slow generation happens once and never
// inside a timed loop.
const Batch& TheBatch()
{
    static Batch batch;
    return batch;
}

// windowBits 31 expects the gzip wrapper. out must already be sized for the whole result, since
// one Z_FINISH call fills it; the count written is returned.
std::size_t InflateWithZlib(const std::string& packed, std::string& out)
{
    z_stream zs{};
    inflateInit2(&zs, 31);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    std::size_t n = zs.total_out;
    inflateEnd(&zs);
    return n;
}

// Each iteration gets a fresh buffer that Gunzip grows itself; its Data is freed with delete[].
void BM_Gunzip(benchmark::State& state)
{
    const Batch& b = TheBatch();
    for (auto _ : state) {
        GunzipBuffer out;
        Gunzip(b.packed.data(), static_cast<unsigned>(b.packed.size()), &out);
        benchmark::DoNotOptimize(out.Data);
        delete[] out.Data;
    }
    // Counts uncompressed bytes, so the reported rate is output throughput, the same basis as
    // BM_Zlib.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.plain.size()));
}
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond);

void BM_Zlib(benchmark::State& state)
{
    const Batch& b = TheBatch();
    for (auto _ : state) {
        // Same work as Gunzip minus its buffer growth: allocate the exact size.
        std::string out(b.plain.size() + 1, '\0');
        benchmark::DoNotOptimize(InflateWithZlib(b.packed, out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.plain.size()));
}
BENCHMARK(BM_Zlib)->Unit(benchmark::kMillisecond);

// Runs at least once and repeats until a second has passed. It returns plain bytes per second in
// units of 10^6. The captureless lambdas in main convert to this function pointer.
double Rate(void (*inflateOnce)(const Batch&), const Batch& b)
{
    using clock = std::chrono::steady_clock;
    int rounds = 0;
    auto start = clock::now();
    do {
        inflateOnce(b);
        ++rounds;
    } while (clock::now() - start < std::chrono::seconds(1));
    double seconds = std::chrono::duration<double>(clock::now() - start).count();
    return static_cast<double>(b.plain.size()) * rounds / seconds / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    // The library benchmarks run first; the hand-timed rates after them give the ratio printed
    // against the target.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const Batch& b = TheBatch();
    double gunzip = Rate([](const Batch& x) {
        GunzipBuffer out;
        Gunzip(x.packed.data(), static_cast<unsigned>(x.packed.size()), &out);
        delete[] out.Data;
    }, b);
    double zlib = Rate([](const Batch& x) {
        std::string out(x.plain.size() + 1, '\0');
        InflateWithZlib(x.packed, out);
    }, b);
    std::printf("batch: %zu bytes gzip, %zu bytes of quote lines\n", b.packed.size(), b.plain.size());
    std::printf("Gunzip: %.1f MB/s  zlib: %.1f MB/s  ratio: %.2f (target >= 0.90)\n", gunzip, zlib, gunzip / zlib);
    return 0;
}
