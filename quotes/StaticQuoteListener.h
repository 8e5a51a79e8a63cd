// Replayed quotes of a bill replay: the replay chart manager hands the
// replayed snapshot and trade rows to the info panels that follow it.
#pragma once

#include <set>
#include <vector>

#include "include/DC_Records.h"

class IStaticQuoteListener {
public:
    // The quote of the current replay time and the trade rows up to it,
    // oldest first; user-interface thread.
    virtual void OnStaticQuote(const DC_Quote* quote, const std::vector<DC_TraceData>& rows) = 0;
};

// What an info-panel host needs of its replay source: the set of listeners
// the source calls at every replay step. The bill replay's chart manager
// derives from it.
class StaticQuoteSource {
public:
    std::set<IStaticQuoteListener*> Listeners;

    // Calls every listener; user-interface thread.
    void NotifyStaticQuote(const DC_Quote* quote, const std::vector<DC_TraceData>& rows)
    {
        const std::set<IStaticQuoteListener*> targets = Listeners;
        for (IStaticQuoteListener* listener : targets)
            if (Listeners.count(listener))
                listener->OnStaticQuote(quote, rows);
    }

protected:
    ~StaticQuoteSource() = default;
};
