/*
 * Turns a bill reply into TradeDetail records. DecodeBillReply checks the JSON reply,
 * base64-decodes its "data" string and has the data centre inflate it, then parses the inflated
 * JSON for the bill's name, id and trade lines. ReadTradeLine reads one pipe-separated trade, and
 * lines it rejects are only counted. RegisterBillTrades then hands the decoded trades to the
 * manager and returns the ids of the records it gets back.
 */
#include "replay/BillDecoder.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "common/Base64.h"
#include "common/StringSplit.h"
#include "include/ITickvault.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplyHelpers.h"

namespace {

constexpr int kTradeFields = 10;
constexpr std::int64_t kMinTradeTime = 10000;

// Breed letters and month digits of an exchange code such as "rb1810".
void SplitContractCode(const std::string& code, TradeDetail& trade)
{
    // The breed ends at the first digit among positions 1 to 3: "rb1810" gives breed "RB" and
    // month "1810". Without such a digit both fields stay unset.
    for (std::size_t i = 1; i <= 3 && i < code.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(code[i])))
            continue;
        std::string breed = code.substr(0, i);
        for (char& c : breed)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        trade.BreedCode = breed;
        trade.Month = code.substr(i);
        return;
    }
}

}  // namespace

bool DecodePackedPayload(ITickvault* centre, const std::string& base64, std::string* out)
{
    std::vector<unsigned char> packed;
    Base64Decode(base64, packed);
    // Text that decodes to nothing, or a missing centre, fails before any inflating.
    if (packed.empty() || !centre)
        return false;
    GunzipBuffer buffer;
    centre->Gunzip(packed.data(), static_cast<unsigned>(packed.size()), &buffer);
    const bool ok = buffer.Length > 0 && buffer.Data;
    if (ok)
        out->assign(buffer.Data, buffer.Length);
    // The centre's buffer is freed here whether or not it held data, so this function owns what
    // Gunzip returns.
    delete[] buffer.Data;
    return ok;
}

std::optional<TradeDetail> ReadTradeLine(const CString& line)
{
    CStringArray fields;
    SplitString(line, fields, '|', true);
    if (fields.GetSize() < kTradeFields)
        return std::nullopt;
    TradeDetail trade;
    trade.Id = std::strtoll(fields[0], nullptr, 10);
    SplitContractCode(fields[1].ToStdString(), trade);
    // The third field is not read. Milliseconds become seconds: 1538000000123 gives 1538000000.
    trade.Time = std::strtoll(fields[3], nullptr, 10) / 1000;
    // Times below 10000 seconds, such as a zero or unparsable field, reject the whole line.
    if (trade.Time < kMinTradeTime)
        return std::nullopt;
    trade.TradingDay = NextTradingDay(trade.Time);
    // Only a leading 'b' means buy and only a leading 'o' means open. Anything else, including an
    // empty field, gives 'S' or 'C'.
    trade.Direction = fields[4].GetString()[0] == 'b' ? 'B' : 'S';
    trade.Offset = fields[5].GetString()[0] == 'o' ? 'O' : 'C';
    // Unparsable numbers come out as 0 without rejecting the line.
    trade.Volume = std::atoi(fields[6]);
    trade.Fee = std::atof(fields[7]);
    trade.CloseProfit = std::atof(fields[8]);
    trade.Price = std::atof(fields[9]);
    return trade;
}

bool DecodeBillReply(ITickvault* centre, const CString& reply, DecodedBill* out)
{
    Json::Value root;
    if (!ParseJsonReply(reply, root) || !root.isObject() || !root["data"].isString())
        return false;
    std::string text;
    if (!DecodePackedPayload(centre, root["data"].asString(), &text))
        return false;
    Json::Value bill;
    if (!ParseJsonReply(CString(text), bill) || !bill.isObject())
        return false;
    const Json::Value& head = bill["bill"];
    if (head.isObject()) {
        out->Name = head["name"].isString() ? CString(head["name"].asString()) : CString();
        out->BillId = head["id"].isIntegral() ? head["id"].asInt64() : 0;
    }
    const Json::Value& lines = bill["tradeDetailList"];
    // A bill with no trade list still succeeds, carrying just its name and id.
    if (!lines.isArray())
        return true;
    for (const Json::Value& line : lines) {
        // Entries that are not strings count as skipped, the same as malformed lines.
        std::optional<TradeDetail> trade = line.isString() ? ReadTradeLine(CString(line.asString())) : std::nullopt;
        if (!trade) {
            ++out->SkippedLines;
            continue;
        }
        out->Trades.push_back(*trade);
    }
    return true;
}

std::vector<std::int64_t> RegisterBillTrades(const DecodedBill& bill, COrderBackPlayManager& manager)
{
    std::vector<std::int64_t> ids;
    for (const TradeDetail& trade : bill.Trades)
        ids.push_back(manager.RegisterTrade(trade)->Id);
    return ids;
}
