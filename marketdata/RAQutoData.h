// The live quote source: the session with the quote server. It owns the
// connection, logs in, asks for the contract list, subscribes and releases
// contract months, asks for a day's quotes, and turns the server's gzip
// batches into 40-field quote lines for the router and the history-data
// centre.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/QuoteConnection.h"
#include "marketdata/QuoteLine.h"
#include "marketdata/RLTRoter.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"

// What the session needs from the centre and the history-data centre. Called
// on the connection's dispatch thread (the login answer, the lines) and on its
// closer thread (the loss).
class IQuoteSessionHost {
public:
    virtual void ReportLoginResult(int code, CString text) = 0;
    virtual void NotifyConnectionLost(const char* reason) = 0;
    // Every 40-field line of a pushed batch, subscribed by the router or not,
    // for today's quote cache. lineKey is "exchange|series|month".
    virtual void ApplyLiveLine(const char* lineKey, char** fields) = 0;
    // Whether ApplyLiveLine has a use for the lines now; asked once for every
    // group of lines, which the session cuts into fields only when it does.
    virtual bool TakesLiveLines() { return true; }
    // The lines of a day's quotes of the contract with contractKey.
    virtual void ApplyDayLines(const QuoteLineRec* lines, int count, const std::string& contractKey) = 0;

protected:
    ~IQuoteSessionHost() = default;
};

class CRAQutoData : public IPackageNotify, public IRLTServer {
public:
    // The history-data centre's identity; any id but the router's keeps its
    // lines apart from the router's.
    static constexpr int kHisDataRequesterId = 1002;
    static constexpr unsigned kContractListWaitMs = 10000;
    static constexpr unsigned kContractListPollMs = 30;

    // The process-wide session, made idle on first use; closed at exit.
    static CRAQutoData* Instance();

    CRAQutoData();
    CRAQutoData(const CRAQutoData&) = delete;
    CRAQutoData& operator=(const CRAQutoData&) = delete;

    void OnPackage(WQ_Pacakge* packet) override;
    void OnBroken(const char* reason) override;
    // Subscribes the contract month for requester (1001 the router). Sends
    // "HQDY" every time, also for a line already subscribed.
    virtual void Subscribe(const DC_Contract* contract, const int* requester);
    // Releases it for requester; the server hears "HQTD" only when no other
    // requester holds the line.
    virtual void Unsubscribe(const DC_Contract* contract, const int* requester);
    virtual ~CRAQutoData();
    bool IsSimulated() override { return false; }

    // Set by the centre that owns the session; not owned.
    void SetHost(IQuoteSessionHost* host) { m_host.store(host); }
    // Defaults to CRLTRoter::Instance.
    void SetRouter(CRLTRoter* router) { m_router.store(router); }

    CQuoteConnection& Connection() { return m_connection; }
    // Drops every subscription line and its contract once the connection is
    // closed for good: the contracts point into a model that is going away.
    void ForgetLines();
    // Connects (closing any earlier connection) and, on success, subscribes
    // every line the session holds again: the server forgets a client's
    // subscriptions with its connection. 0 or -1 as CQuoteConnection::Connect.
    int Connect(const CString& address, int port);
    // Queues the login packet; the connection answers it itself.
    void Login(const CString& token);
    // Asks for the contract list and waits up to 10 s for the answer of this
    // request; an empty text on time-out.
    CString RequestContractList();
    void RequestDayQuotes(const DC_Contract* contract);

    // The contract key of a pushed line, as the history-data centre needs it:
    // exchange from field 1; breed code and month from the subscribed contract
    // of lineKey, or fields 2 and 3 when the line key was never subscribed.
    std::string ContractKeyOfLine(const char* lineKey, char* const* fields) const;
    // The subscription line of a contract ("SHFE|cu|09", no line feed).
    static std::string SubscriptionLine(const DC_Contract& contract);

    // Snapshots of the subscription sets, for the owner's checks and tests.
    std::vector<std::string> RouterLines() const;
    std::vector<std::string> OtherLines() const;

private:
    // One subscription line: the contract it was subscribed with, its contract
    // key, and which requesters hold it (the router's and the other set).
    struct LineEntry {
        DC_Contract Contract;
        std::string ContractKey;
        bool Router = false;
        bool Other = false;
    };
    struct LineHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    // The line map's entries again, by hash in one array (open addressing),
    // for the lookup of every quote line: a slot or two are read instead of
    // a bucket and its nodes. A slot keeps the line as the first fields of a
    // cut quote line lie in the batch text ("SHFE\0cu\009"), so that a
    // pushed line is looked up where it lies. Entries are never erased, so
    // neither are slots.
    struct IndexSlot {
        std::uint64_t Hash = 0;
        const LineEntry* Entry = nullptr;  // null: free
        std::string CutLine;
    };

    void IndexLine(const std::string& line, const LineEntry& entry);
    // By the line ("SHFE|cu|09") or by its cut form with that form's hash.
    const LineEntry* FindLine(std::string_view line) const;
    const LineEntry* FindCutLine(std::string_view cutLine, std::uint64_t hash) const;
    void HandleQuoteBatch(const WQ_Pacakge& packet);
    void HandleText(const WQ_Pacakge& packet);
    void RoutePushedLines(char* text);
    int ResolveRoutes(int count);
    void ApplyDayQuotes(int count);
    CRLTRoter* Router() const;

    CString m_contractList;
    std::atomic<bool> m_listReceived{false};
    CQuoteConnection m_connection;
    // Guards the line map and the contract-list text: callers' threads change
    // them while the dispatch thread reads them. The map is never emptied; it
    // turns a quote line's first fields back into a contract.
    mutable CRITICAL_SECTION m_lock;
    std::unordered_map<std::string, LineEntry, LineHash, std::equal_to<>> m_lineMap;
    std::vector<IndexSlot> m_lineIndex;
    std::atomic<IQuoteSessionHost*> m_host{nullptr};
    std::atomic<CRLTRoter*> m_router{nullptr};
    // Lines of a pushed batch are routed this many at a time.
    static constexpr std::size_t kRouteGroup = 32;
    // Reused for every batch on the dispatch thread: a day's lines, and the
    // group of pushed lines being routed with their contract keys.
    MappedVector<QuoteLineRec> m_lines;  // a day's batch, split
    std::vector<QuoteLineText> m_pushedLines;
    std::vector<std::string> m_routeKeys;
    std::vector<std::uint64_t> m_routeHashes;
    std::vector<const LineEntry*> m_routeEntries;
};
