// The account page's replies: accounts, overview and return curve, albums,
// an album's trades and the notes, and the records of the unpacked trade list.
#include <atomic>
#include <cstdint>
#include <string>

#include "replay/ReplyHelpers.h"
#include "replay/UserPageReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value root;
    ParseJsonReply(CString(text), root);
    std::vector<AccountProduct> accounts;
    int current = -1;
    if (ReadAccountProducts(root, 1536000000, accounts, current) &&
        (current < 0 || (!accounts.empty() && current >= static_cast<int>(accounts.size()))))
        __builtin_trap();
    AccountSummary summary;
    std::optional<std::int64_t> tradeDate;
    std::vector<ReturnPoint> points;
    ReadAccountSummary(root, summary, tradeDate, points);
    ReadAlbums(root);
    ReadAlbumTradeIds(root);
    ReadReplyNotes(root);
    // The trade list after unpacking: records separated by commas.
    const std::atomic<bool> stop{false};
    std::vector<TradeDetail> trades;
    if (!ReadAccountTrades(text, stop, &trades) && !trades.empty())
        __builtin_trap();
    return 0;
}
