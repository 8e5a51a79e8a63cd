// Reading the account page's replies from the web service: the accounts, the
// overview figures with the return curve, the albums, an album's trades, the
// notes of the trades and the records of the unpacked trade list. Members of
// an unexpected type read as missing.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "platform/base/CString.h"
#include "replay/TradeDetail.h"

struct AccountProduct {
    CString IsMain;
    CString Name;
    CString ProductType;
    CString Uid;
    CString ProductDesc;
    CString DataSource;
    CString TradeType;
    CString Id;
    std::int64_t UpdateTime = 0;
};

struct AccountSummary {
    double CumReturn = 0;
    double CumProfit = 0;
    double Equity = 0;
    double CumFee = 0;
    int TradeDays = 0;
    int WinDays = 0;
    int LossDays = 0;
    double WinRate = 0;
    double ProfitLossRatio = 0;
    double MaxDrawdown = 0;
    int TradeLots = 0;
    double AvgDailyRisk = 0;
};

struct ReturnPoint {
    std::int64_t Time = 0;
    double Value = 0;
};

// One note of the annotation list: trade Id, note id and the note's text.
struct AccountNote {
    std::int64_t TradeId = 0;
    int NoteId = 0;
    CString Content;
};

// The member of an object (null for anything else or a missing member).
const Json::Value& ReplyField(const Json::Value& object, const char* name);
// A member as text: empty for null, a string as it stands, any other value
// as its JSON text.
CString ReplyMember(const Json::Value& object, const char* name);

// The accounts of "data.productList" (entries that are not objects are
// skipped); false when the reply holds no such list. current is the index of the main account (0 without one); an account
// without an update time gets now.
bool ReadAccountProducts(const Json::Value& root, std::int64_t now, std::vector<AccountProduct>& accounts,
                         int& current);
// The figures of "data.sumary" and the points of "data.ljsylList"; tradeDate
// is set when the summary names its date. False, with nothing read, when
// "data" is not an object.
bool ReadAccountSummary(const Json::Value& root, AccountSummary& summary, std::optional<std::int64_t>& tradeDate,
                        std::vector<ReturnPoint>& points);
// (id, name) of every album in "data".
std::vector<std::pair<CString, CString>> ReadAlbums(const Json::Value& root);
// The trade ids ("contractid") of an album's detail reply.
std::vector<std::int64_t> ReadAlbumTradeIds(const Json::Value& root);
// The notes of "data.list".
std::vector<AccountNote> ReadReplyNotes(const Json::Value& root);
// One "id|code|day|millis|direction|offset|volume|fee|profit|price|..."
// record of the unpacked trade list (record is cut in place). malformed when
// it has not eleven fields; empty as well for a time below 10000 seconds.
std::optional<TradeDetail> ReadTradeRecord(char* record, bool& malformed);
// The whole unpacked trade list: records separated by ',' ('"', '[' and ']'
// are dropped first), in reply order. False and an empty list when a record
// is malformed or stop became true.
bool ReadAccountTrades(const std::string& inflated, const std::atomic<bool>& stop, std::vector<TradeDetail>* out);
