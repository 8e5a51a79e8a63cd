// The trades of an account as wqsim lists them and as the account page
// shows them, for the scenarios that compare the two.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "common/ZolvaHttpClient.h"
#include "include/ITickvault.h"
#include "replay/BillDecoder.h"
#include "replay/ReplayShell.h"
#include "replay/ReplyHelpers.h"
#include "replay/WndUserPageMain.h"

// The trade Ids of an account as wqsim lists them: the first field of each
// record of its packed list.
inline std::set<std::int64_t> WqsimTradeIds(const CString& pid)
{
    const CString reply =
        ZolvaHttpClient::Instance()->OpenUrl(WebBaseUrl() + "/kvo/data/xperformance!tradeDetail.action?pid=" + pid);
    Json::Value root;
    std::string text;
    if (!ParseJsonReply(reply, root) || !DecodePackedPayload(GetTickvault(), root["data"].asString(), &text))
        return {};
    std::set<std::int64_t> ids;
    std::string record;
    std::istringstream records(text);
    while (std::getline(records, record, ',')) {
        record.erase(std::remove_if(record.begin(), record.end(), [](char c) { return c == '"' || c == '[' || c == ']'; }),
                     record.end());
        ids.insert(std::atoll(record.substr(0, record.find('|')).c_str()));
    }
    return ids;
}

// The trade Ids of the rows the account page lists.
inline std::set<std::int64_t> TradeIdsOf(const CWndUserPageMain& page)
{
    return {page.m_list.Rows.begin(), page.m_list.Rows.end()};
}
