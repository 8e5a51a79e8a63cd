// Reading bills: the packed payload of a bill reply (base64 text of gzip
// data, inflated by the market-data centre) and its trade lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "replay/TradeDetail.h"

class ITickvault;
class COrderBackPlayManager;

// Base64-decodes the text and inflates it through the centre. False when the
// data does not inflate.
bool DecodePackedPayload(ITickvault* centre, const std::string& base64, std::string* out);

// One "id|code|day|millis|direction|offset|volume|fee|profit|price" line.
// Empty for a line with fewer than ten fields or a time below 10000 seconds.
std::optional<TradeDetail> ReadTradeLine(const CString& line);

// A bill as the bill market receives it: its title and its good trade lines
// in the order of the reply.
struct DecodedBill {
    CString Name;
    std::int64_t BillId = 0;
    std::vector<TradeDetail> Trades;
    int SkippedLines = 0;
};

// Checks the reply, unpacks its "data" and reads every trade line of its
// "tradeDetailList". False when the reply failed or does not unpack. Runs on
// the HTTP worker: it touches no shared record.
bool DecodeBillReply(ITickvault* centre, const CString& reply, DecodedBill* out);
// Registers the bill's trades with the manager on the user-interface thread,
// where the views read the records; their Ids in bill order.
std::vector<std::int64_t> RegisterBillTrades(const DecodedBill& bill, COrderBackPlayManager& manager);
