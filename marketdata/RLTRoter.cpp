/*
 * Sends each subscription to the live session, under the router's requester id, or to the
 * simulated server, depending on the mode. Quote lines and groups reach the sink only when the
 * source's simulated flag matches the mode. The default group path copies each line before cutting
 * it, so the batch text stays intact for the session.
 */
#include "marketdata/RLTRoter.h"

#include <utility>

#include "marketdata/RAQutoData.h"

void IQuoteFieldsSink::ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count)
{
    std::string text;
    QuoteLineRec cut;
    for (int i = 0; i < count; ++i) {
        if (keys[i].empty())
            continue;
        const QuoteLineText& line = lines[i];
        // The copy's pointers are moved onto text by their offsets from Begin, so CutQuoteLine
        // changes only the copy.
        text.assign(line.Begin, line.End);
        QuoteLineText copy = line;
        copy.Begin = text.data();
        copy.Key = text.data() + (line.Key - line.Begin);
        copy.Rest = text.data() + (line.Rest - line.Begin);
        copy.End = text.data() + text.size();
        CutQuoteLine(copy, cut);
        ApplyQuoteFields(keys[i], cut.Fields);
    }
}

CRLTRoter* CRLTRoter::Instance()
{
    static CRLTRoter router;
    return &router;
}

CRAQutoData* CRLTRoter::LiveSession()
{
    CRAQutoData* live = m_live.load();
    // With no session set, the process-wide one is used.
    return live ? live : CRAQutoData::Instance();
}

void CRLTRoter::Subscribe(const DC_Contract* contract)
{
    if (GetMode() == kModeLive) {
        LiveSession()->Subscribe(contract, &m_requester);
    } else if (ISimRLTServer* simulated = m_simulated.load()) {
        simulated->Subscribe(contract);
    }
}

void CRLTRoter::Unsubscribe(const DC_Contract* contract)
{
    if (GetMode() == kModeLive) {
        LiveSession()->Unsubscribe(contract, &m_requester);
    } else if (ISimRLTServer* simulated = m_simulated.load()) {
        simulated->Unsubscribe(contract);
    }
}

bool CRLTRoter::Accepts(IRLTServer* source) const
{
    bool simulated = source->IsSimulated();
    // Live mode takes only non-simulated sources, and simulated mode takes only simulated ones.
    return GetMode() == kModeSimulated ? simulated : !simulated;
}

void CRLTRoter::OnQuoteLine(const std::string& key, IRLTServer* source, char** fields)
{
    if (!source || !fields || !Accepts(source))
        return;
    if (IQuoteFieldsSink* sink = m_sink.load())
        sink->ApplyQuoteFields(key, fields);
}

void CRLTRoter::OnQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count, IRLTServer* source)
{
    if (!source || !keys || !lines || count <= 0 || !Accepts(source))
        return;
    if (IQuoteFieldsSink* sink = m_sink.load())
        sink->ApplyQuoteGroup(keys, lines, count);
}
