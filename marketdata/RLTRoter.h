// The real-time router: forwards contract subscriptions to the quote source of
// the current mode (the live quote session, or the simulated server during
// market replay) and accepts quote lines only from that source.
#pragma once

#include <atomic>
#include <string>

#include "include/DC_Records.h"
#include "marketdata/QuoteLine.h"

class CRAQutoData;

// A source of real-time quotes.
class IRLTServer {
public:
    virtual bool IsSimulated() = 0;

protected:
    ~IRLTServer() = default;
};

// The simulated real-time server as the router reaches it.
class ISimRLTServer : public IRLTServer {
public:
    virtual void Subscribe(const DC_Contract* contract) = 0;
    virtual void Unsubscribe(const DC_Contract* contract) = 0;

protected:
    ~ISimRLTServer() = default;
};

// Where accepted quote lines go: the centre, which applies them to the
// contract's store (as ITickvault::ApplyQuoteFields does). The key is passed
// on by reference: copying it cost about a tenth of the whole quote path.
class IQuoteFieldsSink {
public:
    virtual void ApplyQuoteFields(const std::string& key, char** fields) = 0;
    // A group of quote lines in their order, as they lie in the batch text
    // (not cut into fields: a store reads the line itself), each with the
    // key ApplyQuoteFields takes; lines with an empty key are skipped. A sink
    // may look all the group's stores up at once, so that their fetches from
    // memory overlap. The lines' text stays as it is for the session's other
    // uses. By default each line is cut (in a copy) and applied through
    // ApplyQuoteFields.
    virtual void ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count);

protected:
    ~IQuoteFieldsSink() = default;
};

class CRLTRoter {
public:
    // The identity under which the router subscribes at the live session.
    static constexpr int kRequesterId = 1001;
    static constexpr int kModeLive = 0;
    static constexpr int kModeSimulated = 1;

    // The process-wide router, made on first use.
    static CRLTRoter* Instance();

    CRLTRoter() = default;
    CRLTRoter(const CRLTRoter&) = delete;
    CRLTRoter& operator=(const CRLTRoter&) = delete;

    virtual void Subscribe(const DC_Contract* contract);
    virtual void Unsubscribe(const DC_Contract* contract);

    // A quote line of a subscribed contract, from source; applied only when
    // the source is the current one. fields holds 40 texts.
    void OnQuoteLine(const std::string& key, IRLTServer* source, char** fields);
    // A group of lines from source, as the sink's ApplyQuoteGroup takes
    // them; applied only when the source is the current one.
    void OnQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count, IRLTServer* source);

    int GetMode() const { return m_mode.load(std::memory_order_relaxed); }
    void SetMode(int mode) { m_mode.store(mode, std::memory_order_relaxed); }

    // The live session defaults to CRAQutoData::Instance; the simulated server
    // and the sink are set by the centre that owns them.
    void SetLiveSession(CRAQutoData* session) { m_live.store(session); }
    void SetSimulatedServer(ISimRLTServer* server) { m_simulated.store(server); }
    void SetQuoteSink(IQuoteFieldsSink* sink) { m_sink.store(sink); }

private:
    CRAQutoData* LiveSession();
    bool Accepts(IRLTServer* source) const;

    int m_requester = kRequesterId;
    std::atomic<int> m_mode{kModeLive};
    std::atomic<CRAQutoData*> m_live{nullptr};
    std::atomic<ISimRLTServer*> m_simulated{nullptr};
    std::atomic<IQuoteFieldsSink*> m_sink{nullptr};
};
