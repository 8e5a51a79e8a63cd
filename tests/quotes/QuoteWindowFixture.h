// A centre that holds snapshots and pushes quotes to its listeners the way
// the market-data centre does (under its store lock, on the caller's thread),
// and a host window that plays the quote table's owner and records messages.
#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Wnd.h"
#include "quotes/QuoteGridOwner.h"
#include "quotes/UserBlockStore.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/quotes/FakeMarket.h"

class QuoteMarket : public FakeMarket {
public:
    // Starts with four hot contracts; tests may replace the list.
    QuoteMarket()
    {
        hot = {Contract("CU2501"), Contract("M2505"), Contract("MA2509"), Contract("IF2503")};
    }

    // Under the store lock, an unknown key returns -1 and leaves out alone, and subscribe 0
    // removes the listener and returns 0. Otherwise the listener joins a set, so subscribing twice
    // counts once, and out gets the contract and any held snapshot; the result is 0 with a
    // snapshot and 1 without.
    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                       int subscribe) override
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        const DC_Contract* known = Find(contract->Key);
        if (!known)
            return -1;
        if (subscribe == 0) {
            if (listener)
                listeners[known->Key].erase(listener);
            return 0;
        }
        if (listener)
            listeners[known->Key].insert(listener);
        const auto quote = snapshots.find(known->Key);
        if (out) {
            out->Contract = *known;
            if (quote != snapshots.end())
                out->Quote = quote->second;
        }
        return quote != snapshots.end() ? 0 : 1;
    }
    // Drops the listener from every contract's set; the emptied sets stay in the map.
    int RemoveListener(IDataCenterNotify* listener) override
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        for (auto& [key, set] : listeners)
            set.erase(listener);
        return 0;
    }
    // With out null it only counts the exchange's breeds; with out it copies at most max and
    // returns how many it copied, e.g. three matching breeds give 2 for max 2 and 3 for null.
    int GetBreeds(DC_Breed* out, int max, const char* exchange) override
    {
        int n = 0;
        for (const DC_Breed& breed : breeds) {
            if (std::strcmp(breed.Exchange->Code, exchange) != 0)
                continue;
            if (out) {
                if (n >= max)
                    break;
                out[n] = breed;
            }
            ++n;
        }
        return n;
    }

    // Stores the quote and hands it to the contract's listeners, holding the
    // store lock as the centre's dispatch thread does.
    void Push(const std::string& code, const DC_Quote& quote)
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        const DC_Contract& contract = Contract(code);
        snapshots[contract.Key] = quote;
        DC_ContractQuote record;
        record.Contract = contract;
        record.Quote = quote;
        // A copy, because a listener may subscribe or unsubscribe inside OnQuote on this same
        // thread (the mutex is recursive), which would otherwise change the set being walked.
        const std::set<IDataCenterNotify*> targets = listeners[contract.Key];
        for (IDataCenterNotify* listener : targets)
            listener->OnQuote(0, &record);
    }
    // Runs Push on a new thread and waits, so listeners see OnQuote off the calling thread yet the
    // caller still returns only after delivery; the by-reference capture stays valid because join
    // comes first.
    void PushFromThread(const std::string& code, const DC_Quote& quote)
    {
        std::thread worker([&] { Push(code, quote); });
        worker.join();
    }
    // No lock and no notification: meant for seeding snapshots before any listener exists.
    void Hold(const std::string& code, const DC_Quote& quote) { snapshots[Contract(code).Key] = quote; }
    // operator[] creates an empty set for a code never subscribed, so the count then reads 0.
    size_t ListenerCount(const std::string& code)
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        return listeners[Contract(code).Key].size();
    }

    std::recursive_mutex storeLock;
    std::map<std::string, DC_Quote> snapshots;
    std::map<std::string, std::set<IDataCenterNotify*>> listeners;

private:
    // Linear search by key; the pointer points into contracts and lasts only while that vector is
    // not grown.
    const DC_Contract* Find(const char* key) const
    {
        for (const DC_Contract& c : contracts)
            if (std::strcmp(c.Key, key) == 0)
                return &c;
        return nullptr;
    }
};

// Builds a full quote around a last price and settlement: bid and ask one either side of last,
// high last+5, low settlement-5, limits at 6% either side of settlement. E.g. 75120 and 74800 give
// change 320, ratio about 0.00428, limits 79288 and 70312.
inline DC_Quote MakeQuote(float last, float settlement, int volume = 100, int openInterest = 1000)
{
    DC_Quote q;
    q.UpdateTime = 1736900000;
    q.LastPrice = last;
    q.PreSettlement = settlement;
    q.PreClose = settlement;
    q.BidPrice[0] = last - 1;
    q.AskPrice[0] = last + 1;
    q.BidVolume[0] = 12;
    q.AskVolume[0] = 8;
    q.Open = settlement;
    q.High = last + 5;
    q.Low = settlement - 5;
    q.UpperLimit = settlement * 1.06f;
    q.LowerLimit = settlement * 0.94f;
    q.Volume = volume;
    q.OpenInterest = openInterest;
    q.Change = last - settlement;
    q.ChangeRatio = (last - settlement) / settlement;
    return q;
}

// The quote table's owner: a top-level window that records what reaches it.
class GridHost : public CWnd, public IQuoteGridOwner {
public:
    // A top-level popup with no parent, standing in as the grid's owner.
    bool CreateTop(int width, int height)
    {
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, width, height), nullptr, 0) != FALSE;
    }
    // The block name defaults to HOT; each row order and reorder is kept whole, in call order.
    CString GridBlockName() const override { return block; }
    void SetRowOrder(const std::vector<DC_Contract>& contracts) override { rowOrders.push_back(contracts); }
    void OnRowsReordered(const std::vector<DC_Contract>& contracts) override { reordered.push_back(contracts); }
    void LoadBlock() override { ++reloads; }

    // How many recorded messages carry this id.
    int Count(UINT message) const
    {
        int n = 0;
        for (const auto& m : received)
            n += m.message == message;
        return n;
    }

    struct Message {
        UINT message;
        WPARAM wParam;
    };
    std::vector<Message> received;
    CString block = "HOT";
    std::vector<std::vector<DC_Contract>> rowOrders;
    std::vector<std::vector<DC_Contract>> reordered;
    int reloads = 0;

protected:
    // Same filter as the pane: ids in [1000, 8000) are kept with their wParam before default
    // handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= 1000 && message < 8000)
            received.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Contract codes in order, for comparing a row order with a literal list.
inline std::vector<std::string> Codes(const std::vector<DC_Contract>& contracts)
{
    std::vector<std::string> out;
    for (const DC_Contract& c : contracts)
        out.push_back(c.Code);
    return out;
}
