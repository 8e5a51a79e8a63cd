// Loading a cached month of one-minute bars: the worker's path for a file
// kept below "\data\" (read in 1024-byte chunks, inflate, parse) and the
// answer from memory once parsed. Prints bars/s (items_per_second).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "marketdata/BarFileParser.h"
#include "marketdata/Gunzip.h"
#include "marketdata/HisDownloader.h"
#include "marketdata/HistoryFiles.h"
#include "marketdata/HttpTransfer.h"
#include "marketdata/LocalTime.h"

namespace {

// Object name whose cache path receives the generated month, and which both benchmarks read.
const char* const kObject = "dig/SHFE/cu/201811/SHFE_cu_01.1m";

// A month of a night-session breed: 22 trading days of 465 minutes.
std::string MonthText()
{
    std::string text;
    int volume = 0;
    for (int day = 1; day <= 30; ++day) {
        // Skips days whose weekday value is 0 or 6.
        if (localtime64::Weekday(localtime64::Make(2018, 11, day)) % 6 == 0)
            continue;
        const int tradingDay = 20181100 + day;
        // The night session of a trading day runs on the evening before it.
        auto minutes = [&](int h, int m, int count) {
            // Minutes starting from hour 21 are dated to the previous calendar day, so a trading
            // day's night session precedes its day sessions in the text.
            std::int64_t t = localtime64::Make(2018, 11, h >= 21 ? day - 1 : day, h, m);
            for (int i = 0; i < count; ++i, t += 60) {
                // The running volume keeps growing, but each line writes volume % 500 + 1, which
                // stays between 1 and 500.
                volume += 7;
                text += std::to_string(tradingDay) + "," + std::to_string(t) + ",49010,49030,48990,49020," +
                        std::to_string(volume % 500 + 1) + ",300123\n";
            }
        };
        // 240 + 75 + 60 + 90 = 465 minutes a day, so 22 trading days make 10,230 bars.
        minutes(21, 0, 240);
        minutes(9, 0, 75);
        minutes(10, 30, 60);
        minutes(13, 30, 90);
    }
    return text;
}

// Single-shot gzip (windowBits 31) into a buffer bounded by compressBound plus slack, then trimmed
// to the written size.
std::vector<unsigned char> Gzip(const std::string& text)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(compressBound(text.size()) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A program folder of its own holding the cached month.
struct CachedMonth {
    std::string folder;
    // The variable is set with overwrite before HistoryCachePath is called, so the cache path and
    // every later lookup resolve inside the fresh temporary folder.
    CachedMonth()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wqbench.XXXXXX").string();
        folder = mkdtemp(pattern.data());
        setenv("WQ_PROGRAM_DIR", folder.c_str(), 1);
        WriteBytesToFile(HistoryCachePath(kObject), Gzip(MonthText()));
    }
    // Removes the folder and the cached file when the static is destroyed at exit.
    ~CachedMonth() { std::filesystem::remove_all(folder); }
};

// Static, so the file is written once and shared by both benchmarks.
CachedMonth& Month()
{
    static CachedMonth month;
    return month;
}

// Every iteration repeats the worker's whole path: read the file, inflate it, parse it. The
// inflated text is freed with delete[].
void BM_CachedMonthFromDisk(benchmark::State& state)
{
    Month();
    const CString path = HistoryCachePath(kObject);
    std::size_t bars = 0;
    for (auto _ : state) {
        std::vector<unsigned char> gz;
        ReadLocalFile(path, &gz);
        GunzipBuffer text;
        Gunzip(gz.data(), static_cast<unsigned>(gz.size()), &text);
        const auto parsed = ParseMinuteBarFile(text.Data, static_cast<std::size_t>(text.Length));
        delete[] text.Data;
        bars = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    // Items are bars, so items_per_second is bars parsed per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bars));
    state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK(BM_CachedMonthFromDisk)->Unit(benchmark::kMillisecond);

// Always succeeds and fills only an access key id, so the downloader can start without real
// credentials.
class BenchCredentials : public ICloudCredentialSource {
public:
    bool FetchCloudCredentials(CloudGrant, CloudCredentials* out) override
    {
        out->AccessKeyId = "bench";
        return true;
    }
};

void BM_ParsedMonthFromMemory(benchmark::State& state)
{
    Month();
    static BenchCredentials credentials;
    // The clock lambda returns a fixed time, so what the downloader decides from the current time
    // does not depend on when the benchmark runs.
    CHisDownloader downloader(&credentials, std::make_unique<CObjectStoreClient>("127.0.0.1:1"),
                              [] { return localtime64::Make(2018, 12, 3, 10, 0); });
    downloader.Start();
    DC_Exchange shfe{"SHFE", ""};
    DC_Breed cu;
    cu.Exchange = &shfe;
    std::snprintf(cu.Code, sizeof(cu.Code), "cu");
    DC_Contract contract;
    contract.Breed = &cu;
    std::snprintf(contract.Month, sizeof(contract.Month), "1901");
    std::vector<DC_KData> bars;
    // Polls every millisecond while LoadBars returns 1. The timed loop only starts once it answers
    // otherwise, so the timed calls take the answer from memory, not from disk.
    while (downloader.LoadBars(CHisDownloader::kMinuteBars, &contract, 20181110, &bars) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The same vector is reused each time, so its capacity is already there after the first call.
    for (auto _ : state) {
        downloader.LoadBars(CHisDownloader::kMinuteBars, &contract, 20181110, &bars);
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bars.size()));
    state.counters["bars"] = static_cast<double>(bars.size());
}
BENCHMARK(BM_ParsedMonthFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
