/*
 * Builds the add and delete URLs of trade notes and sends them synchronously; the add returns the
 * service's note id from the reply's integral data member. SaveTradeNote prepares the note, sends
 * it and records the encoded text on the trade.
 */
#include "replay/NoteRequests.h"

#include "common/ZolvaHttpClient.h"
#include "replay/ProtocolCommand.h"
#include "replay/ReplyHelpers.h"

CString AddNoteUrl(const CString& baseUrl, const TradeDetail& trade, const NoteInfo& note)
{
    CString url = baseUrl + "/kvo/data/xContractNote!add.action";
    // contractid carries the trade's own id.
    url.AppendFormat("?contenttype=1&contractid=%lld&tradedate=%d&content=", static_cast<long long>(trade.Id),
                     trade.TradingDay);
    // Base64 holds '+' and '/', which a query must carry percent-encoded.
    return url + EncodeQueryValue(EncodeNote(note));
}

CString DeleteNoteUrl(const CString& baseUrl, std::int64_t noteId)
{
    CString url = baseUrl + "/kvo/data/xContractNote!del.action";
    url.AppendFormat("?id=%lld", static_cast<long long>(noteId));
    return url;
}

std::int64_t SendAddNote(const CString& baseUrl, const TradeDetail& trade, const NoteInfo& note, CString* encoded,
                         const std::atomic<bool>* cancel)
{
    const CString reply = ZolvaHttpClient::Instance()->OpenUrl(AddNoteUrl(baseUrl, trade, note), cancel);
    Json::Value root;
    // A reply that does not parse, is no object or has no integral data gives 0 and leaves
    // *encoded untouched.
    if (!ParseJsonReply(reply, root) || !root.isObject() || !root["data"].isIntegral())
        return 0;
    if (encoded)
        *encoded = EncodeNote(note);
    return root["data"].asInt64();
}

bool SaveTradeNote(const CString& baseUrl, const TradeDetail& trade, const CString& breedName, NoteInfo& note,
                   const std::atomic<bool>* cancel)
{
    // The length is cleared before sending, so the stored JSON says 0 seconds for a note without
    // voice.
    if (note.sound.IsEmpty())
        note.soundsec = 0;
    note.title = breedName + trade.Month;
    CString encoded;
    const std::int64_t noteId = SendAddNote(baseUrl, trade, note, &encoded, cancel);
    if (noteId == 0)
        return false;
    note.noteId = noteId;
    trade.SetNote(static_cast<int>(noteId), encoded);
    return true;
}

bool SendDeleteNote(const CString& baseUrl, std::int64_t noteId)
{
    const CString reply = ZolvaHttpClient::Instance()->OpenUrl(DeleteNoteUrl(baseUrl, noteId));
    Json::Value root;
    // Any reply that parses counts as confirmed; its content is not read further.
    return ParseJsonReply(reply, root);
}
