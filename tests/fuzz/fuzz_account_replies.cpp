// The account page's replies: accounts, overview and return curve, albums,
// an album's trades and the notes, and the records of the unpacked trade list.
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
    std::string records = text;
    for (std::size_t start = 0; start <= records.size();) {
        std::size_t end = records.find(',', start);
        if (end == std::string::npos)
            end = records.size();
        std::string record = records.substr(start, end - start);
        bool malformed = false;
        ReadTradeRecord(record.data(), malformed);
        start = end + 1;
    }
    return 0;
}
