// The receive path of live quotes: a day of gzip quote batches for 500
// contracts is cut from the byte stream, inflated, split into lines, routed
// and applied to the contract stores, each of which tells one listener; every
// line is also offered to the history-data centre's cache of today's quotes,
// which holds nothing while no replay asked for a day (as in live trading).
// Prints lines per second, the rate relative to bare zlib inflation of the
// same payloads, and the heap allocations per line.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/PacketCutter.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "tests/common/GzipText.h"

namespace {

std::atomic<long> g_allocations{0};

constexpr int kBreeds = 50;
constexpr int kMonths = 10;
constexpr int kContracts = kBreeds * kMonths;
constexpr int kBatches = 720;  // six minutes of pushes every half second
constexpr int kRuns = 5;
const char* const kExchanges[] = {"SHFE", "DCE", "ZCE", "CFFEX", "INE"};

struct Market {
    Market()
    {
        for (int e = 0; e < 5; ++e)
            std::snprintf(exchanges[e].Code, sizeof(exchanges[e].Code), "%s", kExchanges[e]);
        for (int b = 0; b < kBreeds; ++b) {
            std::snprintf(breeds[b].Code, sizeof(breeds[b].Code), "q%02d", b);
            breeds[b].Exchange = &exchanges[b % 5];
        }
        for (int b = 0; b < kBreeds; ++b) {
            for (int m = 0; m < kMonths; ++m) {
                DC_Contract c;
                c.Breed = &breeds[b];
                std::snprintf(c.Month, sizeof(c.Month), "19%02d", m + 1);
                contracts.push_back(c);
            }
        }
    }
    DC_Exchange exchanges[5];
    DC_Breed breeds[kBreeds];
    std::vector<DC_Contract> contracts;
};

// Deterministic quote batches: every contract moves in every batch.
std::vector<std::string> MakeBatches(const Market& market)
{
    std::vector<std::string> batches;
    std::vector<double> price(kContracts, 3000);
    std::vector<int> volume(kContracts, 0);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::tm open{};
    open.tm_year = 118;
    open.tm_mon = 11;
    open.tm_mday = 3;
    open.tm_hour = 9;
    open.tm_isdst = -1;
    std::int64_t start = std::mktime(&open);
    char line[512];
    for (int batch = 0; batch < kBatches; ++batch) {
        std::string text;
        for (int i = 0; i < kContracts; ++i) {
            const DC_Contract& c = market.contracts[i];
            price[i] += (static_cast<int>(next() % 5) - 2);
            volume[i] += static_cast<int>(next() % 20);
            double p = price[i];
            std::snprintf(line, sizeof(line),
                          "20181203|%s|%s|%s|%lld|%d|%.1f|%.1f|120000|3000.0|%.1f|%.1f|%.1f|3300.0|2700.0|%d|%d|0|0|0|"
                          "%.1f|%.1f|%.1f|%.1f|%.1f|%d|%d|%d|%d|%d|%.1f|%.1f|%.1f|%.1f|%.1f|%d|%d|%d|%d|%d\n",
                          c.Breed->Exchange->Code, c.Breed->Code, c.Month + 2,
                          static_cast<long long>(start + batch / 2), (batch % 2) * 500, 2990.0, 2995.0, p, p + 10,
                          p - 10, volume[i], 120000 + volume[i] / 3, p - 1, p - 2, p - 3, p - 4, p - 5,
                          static_cast<int>(next() % 50), 3, 4, 5, 6, p, p + 1, p + 2, p + 3, p + 4,
                          static_cast<int>(next() % 50), 3, 4, 5, 6);
            text += line;
        }
        batches.push_back(text);
    }
    return batches;
}


class StoreSink : public IQuoteFieldsSink {
public:
    explicit StoreSink(CContractStoreMap& map) : m_map(map) {}
    void ApplyQuoteFields(const std::string& key, char** fields) override { m_map.ApplyQuoteFields(key, fields); }
    void ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count) override
    {
        m_map.ApplyQuoteGroup(keys, lines, count);
    }

private:
    CContractStoreMap& m_map;
};

// The centre's side of the session and of the history-data centre, as far as
// pushed lines reach them.
class CentreLinks : public IQuoteSessionHost, public IHisDataHost {
public:
    explicit CentreLinks(CRAQutoData& session) : m_session(session) {}
    void ReportLoginResult(int, CString) override {}
    void NotifyConnectionLost(const char*) override {}
    void ApplyLiveLine(const char* lineKey, char** fields) override { history.ApplyLiveLine(lineKey, fields); }
    bool TakesLiveLines() override { return history.KeepsAnyDay(); }
    void ApplyDayLines(const QuoteLineRec*, int, const std::string&) override {}
    bool FetchCloudCredentials(CloudGrant, CloudCredentials*) override { return false; }
    void RequestDayQuotes(const DC_Contract&) override {}
    void SubscribeDayQuotes(const DC_Contract&) override {}
    std::string ContractKeyOfLine(const char* lineKey, char* const* fields) override
    {
        return m_session.ContractKeyOfLine(lineKey, fields);
    }
    std::int64_t ServerTime() override { return 0; }

    CHisDataCenter history{this, nullptr};

private:
    CRAQutoData& m_session;
};

class CountingListener : public IDataCenterNotify {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        last = quote->Quote.LastPrice;
        ++quotes;
        return 0;
    }
    int OnBars(int, const DC_BarsNotice*) override { return 0; }
    void OnStatus(int, const char*) override {}
    void OnConnectionLost(const char*) override {}
    void OnTraces(const DC_ContractQuote*) override {}
    void OnDataReset(int, std::int64_t) override {}
    void OnHistoryBars(const DC_Contract*, int, const DC_KData*, int, bool) override {}
    bool IsAlive() override { return true; }
    bool WantsEarlyQuotes() override { return false; }
    long quotes = 0;
    float last = 0;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Inflates every payload the way the path does (one stream per batch, gzip
// wrapper, checksum checked) into one reused buffer: the floor the path is
// measured against.
double BareInflate(const std::vector<std::string>& payloads, std::size_t& inflated)
{
    std::vector<unsigned char> out(1 << 20);
    auto start = std::chrono::steady_clock::now();
    inflated = 0;
    for (const std::string& payload : payloads) {
        z_stream zs{};
        inflateInit2(&zs, 31);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
        zs.avail_in = static_cast<uInt>(payload.size());
        int rc;
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            inflated += out.size() - zs.avail_out;
        } while (rc == Z_OK);
        inflateEnd(&zs);
    }
    return Seconds(start);
}

// Session, router, store map and one listener per contract, wired as the
// centre wires them, with every contract subscribed. Each run gets a fresh
// one, so that every run sees the same volumes and does the same work.
struct Pipeline {
    explicit Pipeline(const Market& market) : listeners(kContracts)
    {
        router.SetLiveSession(&session);
        router.SetQuoteSink(&sink);
        session.SetRouter(&router);
        session.SetHost(&links);
        for (int i = 0; i < kContracts; ++i) {
            DC_ContractQuote out;
            map.SubscribeQuote(&listeners[i], &market.contracts[i], &out, 1);
        }
    }

    long Quotes() const
    {
        long quotes = 0;
        for (const CountingListener& l : listeners)
            quotes += l.quotes;
        return quotes;
    }

    CRLTRoter router;
    CRAQutoData session;
    CContractStoreMap map{&router, nullptr, false};
    StoreSink sink{map};
    CentreLinks links{session};
    std::vector<CountingListener> listeners;
};

struct PathRun {
    double seconds;
    long allocations;
    long quotes;
};

// The byte stream arrives in the connection's read chunks; every cut packet
// goes to the session as the dispatch thread hands it over.
PathRun RunPath(const Market& market, const std::string& stream)
{
    Pipeline pipeline(market);
    CPacketCutter cutter;
    std::vector<WQ_Pacakge*> packets;
    packets.reserve(16);
    long allocationsBefore = g_allocations.load();
    auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < stream.size(); at += CQuoteConnection::kRecvChunk) {
        std::size_t n = std::min<std::size_t>(CQuoteConnection::kRecvChunk, stream.size() - at);
        cutter.Append(stream.data() + at, n);
        cutter.Cut(packets);
        for (WQ_Pacakge* packet : packets)
            pipeline.session.OnPackage(packet);
        packets.clear();
    }
    double seconds = Seconds(start);
    return {seconds, g_allocations.load() - allocationsBefore, pipeline.Quotes()};
}

}  // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main()
{
    Market market;
    std::vector<std::string> batches = MakeBatches(market);
    std::vector<std::string> payloads;
    std::string stream;
    for (const std::string& text : batches) {
        payloads.push_back(GzipText(text));
        WQ_Pacakge packet(payloads.back().data(), static_cast<int>(payloads.back().size()), "HQDY", "GZIP");
        stream += packet.WireBytes();
    }
    batches.clear();
    batches.shrink_to_fit();

    // Both sides are timed in turns and the best run of each counts, so that
    // neither gains from going second or loses to a passing disturbance.
    const double lines = static_cast<double>(kContracts) * kBatches;
    std::size_t inflatedBytes = 0;
    double zlibSeconds = 1e30;
    PathRun best{1e30, 0, 0};
    bool complete = true;
    for (int run = 0; run < kRuns; ++run) {
        zlibSeconds = std::min(zlibSeconds, BareInflate(payloads, inflatedBytes));
        PathRun path = RunPath(market, stream);
        complete = complete && path.quotes == static_cast<long>(lines);
        if (path.seconds < best.seconds)
            best = path;
    }

    std::printf("quote path: %d batches x %d contracts = %.0f lines, %zu bytes inflated, best of %d runs\n", kBatches,
                kContracts, lines, inflatedBytes, kRuns);
    std::printf("quote path: %.0f lines/s (%.1f MB/s of text); listeners told %ld times\n", lines / best.seconds,
                inflatedBytes / best.seconds / 1e6, best.quotes);
    std::printf("bare zlib:  %.0f lines/s (%.1f MB/s)\n", lines / zlibSeconds, inflatedBytes / zlibSeconds / 1e6);
    std::printf("ratio to bare zlib: %.3f (target at least 0.6)\n", zlibSeconds / best.seconds);
    std::printf("heap allocations: %.3f per line, %.4f per field\n", best.allocations / lines,
                best.allocations / (lines * 40));
    return complete ? 0 : 1;
}
