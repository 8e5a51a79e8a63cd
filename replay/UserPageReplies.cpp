/*
 * Turns the web service's JSON replies for the account page into plain structs, and the unpacked
 * trade list text into trade records. Each JSON reader goes through ReplyField, which returns the
 * shared null value for a non-object or a missing member. A reply of unexpected shape therefore
 * reads as zeros, empty text or empty lists instead of failing. ReadAccountTrades strips quotes
 * and brackets, cuts the text into records at commas and hands each record to ReadTradeRecord.
 */
#include "replay/UserPageReplies.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "replay/AccountFormats.h"

namespace {

// The number of '|' fields a record must have; the fields at index 2 and 10 are never read.
constexpr std::size_t kTradeRecordFields = 11;
// A record whose time, in seconds after dividing the milliseconds by 1000, falls below this is
// skipped without being counted as malformed.
constexpr std::int64_t kMinTradeTime = 10000;

double Number(const Json::Value& object, const char* name)
{
    const Json::Value& value = ReplyField(object, name);
    // Only numeric JSON values count, so a string such as "1.5" reads as 0.
    return value.isNumeric() ? value.asDouble() : 0.0;
}

// Whole numbers beyond the int range would be undefined to convert.
int Whole(double value)
{
    // Example: 3e9 clamps to 2147483647, and 2.9 truncates to 2.
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

std::int64_t Int64Of(const Json::Value& value)
{
    if (value.isString())
        return std::atoll(value.asCString());
    if (value.isInt64())
        return value.asInt64();
    return 0;
}

}  // namespace

const Json::Value& ReplyField(const Json::Value& object, const char* name)
{
    if (!object.isObject())
        return Json::Value::nullSingleton();
    const Json::Value* member = object.find(name, name + std::strlen(name));
    return member ? *member : Json::Value::nullSingleton();
}

CString ReplyMember(const Json::Value& object, const char* name)
{
    const Json::Value& value = ReplyField(object, name);
    if (value.isNull())
        return CString();
    if (value.isString())
        return CString(value.asString().c_str());
    // Numbers, booleans and nested values come back as styled JSON text, which ends in a newline;
    // Trim removes it, so the number 1 reads as "1".
    return CString(value.toStyledString().c_str()).Trim();
}

bool ReadAccountProducts(const Json::Value& root, std::int64_t now, std::vector<AccountProduct>& accounts,
                         int& current)
{
    const Json::Value& data = ReplyField(root, "data");
    if (!data.isObject() || !data.isMember("productList"))
        return false;
    const Json::Value& list = data["productList"];
    // These are reset only after the list check, so on a false return the caller's previous values
    // are kept.
    current = 0;
    accounts.clear();
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        const Json::Value& item = list[i];
        if (!item.isObject())
            continue;
        AccountProduct account;
        account.IsMain = ReplyMember(item, "ISMAIN");
        account.Name = ReplyMember(item, "NAME");
        account.ProductType = ReplyMember(item, "PRODUCTTYPE");
        account.Uid = ReplyMember(item, "UID");
        account.ProductDesc = ReplyMember(item, "PRODUCTDESC");
        account.DataSource = ReplyMember(item, "DATASOURCE");
        account.TradeType = ReplyMember(item, "TRADETYPE");
        account.Id = ReplyMember(item, "ID");
        // A present but null UPDATETIME is still parsed, from empty text; only a missing member
        // gets now.
        account.UpdateTime =
            item.isMember("UPDATETIME") ? ParseServiceDate(ReplyMember(item, "UPDATETIME")) : now;
        // With several entries marked "1", the last one wins; the index counts only kept entries,
        // so skipped non-objects don't shift it.
        if (account.IsMain == "1")
            current = static_cast<int>(accounts.size());
        accounts.push_back(account);
    }
    return true;
}

bool ReadAccountSummary(const Json::Value& root, AccountSummary& summary, std::optional<std::int64_t>& tradeDate,
                        std::vector<ReturnPoint>& points)
{
    const Json::Value& data = ReplyField(root, "data");
    if (!data.isObject())
        return false;
    // A missing or non-object summary leaves every figure at 0 and no trade date.
    const Json::Value& sum = ReplyField(data, "sumary");
    summary.CumReturn = Number(sum, "ljsyl");
    summary.CumProfit = Number(sum, "ljjlr");
    summary.Equity = Number(sum, "drqy");
    summary.CumFee = Number(sum, "ljsxf");
    summary.TradeDays = Whole(Number(sum, "ljtjts"));
    summary.WinDays = Whole(Number(sum, "ljylts"));
    summary.LossDays = Whole(Number(sum, "ljksts"));
    summary.WinRate = Number(sum, "ljsl");
    summary.ProfitLossRatio = Number(sum, "ljykb");
    summary.MaxDrawdown = Number(sum, "zdhc");
    summary.TradeLots = Whole(Number(sum, "ljzpcss"));
    summary.AvgDailyRisk = Number(sum, "rpjfxd");
    tradeDate.reset();
    // A null tradedate counts as missing; any other type is parsed from its text form.
    if (!ReplyField(sum, "tradedate").isNull())
        tradeDate = ParseServiceDate(ReplyMember(sum, "tradedate"));
    const Json::Value& list = ReplyField(data, "ljsylList");
    const Json::ArrayIndex count = list.isArray() ? list.size() : 0;
    // Sized up front and overwritten, so a missing list clears the earlier points; non-object
    // items give value 0 and a time parsed from empty text.
    points.assign(count, ReturnPoint{});
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        points[i].Value = Number(list[i], "ljsyl");
        points[i].Time = ParseServiceDate(ReplyMember(list[i], "tradedate"));
    }
    return true;
}

std::vector<std::pair<CString, CString>> ReadAlbums(const Json::Value& root)
{
    std::vector<std::pair<CString, CString>> albums;
    const Json::Value& data = ReplyField(root, "data");
    for (Json::ArrayIndex i = 0; data.isArray() && i < data.size(); ++i) {
        const Json::Value& id = ReplyField(data[i], "id");
        CString text;
        // Ids that are not ints, numeric strings included, show as "0"; a name that is not a
        // string gives empty text.
        text.Format("%d", id.isInt() ? id.asInt() : 0);
        const Json::Value& name = ReplyField(data[i], "name");
        albums.emplace_back(text, name.isString() ? CString(name.asString().c_str()) : CString());
    }
    return albums;
}

std::vector<std::int64_t> ReadAlbumTradeIds(const Json::Value& root)
{
    std::vector<std::int64_t> ids;
    const Json::Value& data = ReplyField(root, "data");
    for (Json::ArrayIndex i = 0; data.isArray() && i < data.size(); ++i)
        ids.push_back(Int64Of(ReplyField(data[i], "contractid")));
    return ids;
}

std::vector<AccountNote> ReadReplyNotes(const Json::Value& root)
{
    std::vector<AccountNote> notes;
    const Json::Value& list = ReplyField(ReplyField(root, "data"), "list");
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        const Json::Value& note = list[i];
        AccountNote entry;
        entry.TradeId = std::atoll(ReplyMember(note, "contractid").GetString());
        const Json::Value& id = ReplyField(note, "id");
        // An int id is taken directly; otherwise its text goes through atoi, so the string "7"
        // gives 7.
        entry.NoteId = id.isInt() ? id.asInt() : std::atoi(ReplyMember(note, "id").GetString());
        entry.Content = ReplyMember(note, "content");
        notes.push_back(entry);
    }
    return notes;
}

std::optional<TradeDetail> ReadTradeRecord(char* record, bool& malformed)
{
    std::vector<char*> fields;
    SplitInPlace(fields, record, std::strlen(record), '|');
    // Example: "5|c|x|1700000000000|b|o|2|1.5|0|5000|y" has eleven fields; its time is 1700000000
    // seconds, direction 'B', offset 'O', volume 2.
    malformed = fields.size() != kTradeRecordFields;
    if (malformed)
        return std::nullopt;
    TradeDetail trade;
    trade.Id = std::atoll(fields[0]);
    SplitContractText(fields[1], trade.BreedCode, trade.Month);
    trade.Time = std::atoll(fields[3]) / 1000;
    if (trade.Time < kMinTradeTime)
        return std::nullopt;
    trade.TradingDay = NextTradingDay(trade.Time);
    // Anything but a leading 'b' reads as sell and anything but 'o' as close; an empty field
    // yields 'S' or 'C'.
    trade.Direction = fields[4][0] == 'b' ? 'B' : 'S';
    trade.Offset = fields[5][0] == 'o' ? 'O' : 'C';
    trade.Volume = std::atoi(fields[6]);
    trade.Fee = std::atof(fields[7]);
    trade.CloseProfit = std::atof(fields[8]);
    trade.Price = std::atof(fields[9]);
    return trade;
}

bool ReadAccountTrades(const std::string& inflated, const std::atomic<bool>& stop, std::vector<TradeDetail>* out)
{
    out->clear();
    std::string text;
    text.reserve(inflated.size());
    // Dropping these leaves only the commas between records; a comma inside a record would split
    // it, giving a wrong field count and failing the whole list.
    for (char c : inflated)
        if (c != '"' && c != '[' && c != ']')
            text.push_back(c);
    std::vector<char*> records;
    SplitInPlace(records, text.data(), text.size(), ',');
    out->reserve(records.size());
    for (char* record : records) {
        bool malformed = false;
        std::optional<TradeDetail> trade = ReadTradeRecord(record, malformed);
        // stop is checked after each record, so stopping midway discards everything read so far,
        // as does one malformed record; a record that is only too early is skipped.
        if (stop || malformed) {
            out->clear();
            return false;
        }
        if (trade)
            out->push_back(std::move(*trade));
    }
    return true;
}
