// The replay code's web requests against wqsim: a bill fetched and unpacked,
// and a trade's note added, read back from the service and deleted.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <zlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "common/ZolvaHttpClient.h"
#include "platform/base/CTime.h"
#include "replay/BillDecoder.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/NoteJson.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplyHelpers.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/replay/ReplayFakes.h"

namespace {

// Each test points the installed web address at the simulator and logs in as the demo user before
// its body runs, so the replay code's requests reach the simulator.
class ReplayWeb : public WqsimSuite {
protected:
    // Runs once for the suite, so all tests share one simulator and the notes stored in it; its
    // start time is the same moment as the wall clock fixed by the fixture below.
    static void SetUpTestSuite() { StartWqsim(11, "2018-09-05 10:00:00"); }

    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, so nothing runs against a simulator that
        // failed to start.
        ASSERT_TRUE(started);
        // The fake IWebBaseUrl answers with this string, so any code that asks the installed
        // service for its base address builds URLs against the simulator.
        fakes.web.baseUrl = CString("http://") + sim->WebAddress().c_str();
        // Bounds each request, so a stalled simulator fails the test instead of blocking it.
        ZolvaHttpClient::Instance()->SetTimeouts(2000, 10000);
        ASSERT_TRUE(Get("/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo", &reply));
    }
    // Returns false when the text does not parse or its status is false or 0, as the ReplyHelpers
    // table tests pin down; in that case *out must not be trusted.
    bool Get(const std::string& pathAndQuery, Json::Value* out)
    {
        const CString text = ZolvaHttpClient::Instance()->OpenUrl(fakes.web.baseUrl + pathAndQuery.c_str());
        return ParseJsonReply(text, *out);
    }
    // A trade of the demo user's first account, registered with the manager.
    TradeDetail* FirstOwnTrade(std::string* pid)
    {
        // The account list gives the pid that the trade and note queries below are keyed by.
        Json::Value accounts;
        if (!Get("/kvo/data/xuser!view.action", &accounts))
            return nullptr;
        *pid = accounts["data"]["productList"][0]["ID"].asString();
        // The trade detail's data field is packed; the fake centre is passed as the unpacker and
        // forwards to the real gunzip.
        const CString text = ZolvaHttpClient::Instance()->OpenUrl(
            fakes.web.baseUrl + ("/kvo/data/xperformance!tradeDetail.action?pid=" + *pid).c_str());
        Json::Value root;
        std::string lines;
        if (!ParseJsonReply(text, root) || !DecodePackedPayload(&fakes.centre, root["data"].asString(), &lines))
            return nullptr;
        Json::Value list;
        // Only a non-empty array of lines is accepted, and only its first line is read as a trade.
        if (!ParseJsonReply(CString(lines), list) || !list.isArray() || list.empty())
            return nullptr;
        std::optional<TradeDetail> trade = ReadTradeLine(CString(list[0].asString()));
        // The pointer RegisterTrade returns is used rather than the local optional, which ends
        // when the function returns.
        return trade ? COrderBackPlayManager::GetInstance().RegisterTrade(*trade) : nullptr;
    }

    // Declared before the fakes, so it is built first and destroyed last, after the fakes have put
    // the program's services back.
    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 5, 10, 0, 0).GetTime()};
    Json::Value reply;
};

// Bill 1 must decode with no skipped lines; each registered trade must have a breed, a buy or sell
// side and the trading day the program derives from its time.
TEST_F(ReplayWeb, BillReplyUnpacksIntoRegisteredTrades)
{
    const CString text =
        ZolvaHttpClient::Instance()->OpenUrl(fakes.web.baseUrl + "/kvo/data/xbill!replay.action?billid=1");
    // A local manager keeps this bill's trades apart from the singleton that FirstOwnTrade
    // registers into.
    COrderBackPlayManager manager;
    DecodedBill bill;
    ASSERT_TRUE(DecodeBillReply(&fakes.centre, text, &bill));
    EXPECT_FALSE(bill.Name.IsEmpty());
    EXPECT_EQ(bill.SkippedLines, 0);
    const std::vector<std::int64_t> ids = RegisterBillTrades(bill, manager);
    ASSERT_FALSE(ids.empty());
    for (std::int64_t id : ids) {
        const TradeDetail* trade = manager.FindTradeRecord(id);
        ASSERT_NE(trade, nullptr);
        EXPECT_FALSE(trade->BreedCode.IsEmpty());
        EXPECT_EQ(trade->TradingDay, NextTradingDay(trade->Time));
        EXPECT_TRUE(trade->Direction == 'B' || trade->Direction == 'S');
    }

    // A bill id the simulator does not hold must make DecodeBillReply return false rather than
    // give an empty bill.
    const CString missing =
        ZolvaHttpClient::Instance()->OpenUrl(fakes.web.baseUrl + "/kvo/data/xbill!replay.action?billid=999");
    DecodedBill none;
    EXPECT_FALSE(DecodeBillReply(&fakes.centre, missing, &none));
}

// The bill's trade as read straight from wqsim's answer (Qt's JSON and
// base64, zlib's gunzip): what each card and chart mark of the replay shows.
struct ServedTrade {
    long long id = 0;
    std::string breed, month;
    // Seconds since the epoch, cut down from the milliseconds on the line.
    long long time = 0;
    int tradingDay = 0;
    // 'B' or 'S' for the side, 'O' or 'C' for open or close, as the program's TradeDetail holds
    // them.
    char direction = 0, offset = 0;
    int volume = 0;
    double fee = 0, closeProfit = 0, price = 0;
};

// The 16 added to MAX_WBITS makes zlib expect a gzip header; any result other than a complete
// stream yields an empty string, so truncated or corrupt input reads as no trades.
std::string Gunzip(const QByteArray& packed)
{
    z_stream zs{};
    std::string out;
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        return out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    char chunk[16384];
    int rc = Z_OK;
    // Inflates 16 KiB at a time until the stream ends or zlib reports anything but Z_OK, which
    // includes running out of input.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Appends only the bytes this round produced: 16384 minus what is left, e.g. 15384 when
        // 1000 bytes of the chunk stay free.
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

// The trading day a trade counts for: an evening trade (from 17:00) the next
// day, the next Monday from a Friday; a Saturday night trade the Monday.
int TradingDayOf(long long time)
{
    // Example: Friday 2018-09-07 21:00 has hour 21 and weekday 5, so three days are added and the
    // result is 20180910; Saturday 2018-09-08 01:30 gets two days, also 20180910.
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_hour >= 17)
        t += (tm.tm_wday == 5 ? 3 : 1) * 86400;
    else if (tm.tm_hour < 5 && tm.tm_wday == 6)
        t += 2 * 86400;
    // Converting again after adding seconds lets month and year roll over, e.g. 2018-09-30 evening
    // becomes 20181001.
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// wqsim's answers are GBK text: their two-byte characters (in names only)
// are blanked, the numbers and trade lines are ASCII.
QJsonObject AsciiJson(std::string text)
{
    // A byte of 0x81 or more starts a two-byte character; both bytes become 'x' and the second is
    // skipped, so Qt's JSON parser sees only ASCII; a lone such byte at the very end stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size())
            text[i] = text[i + 1] = 'x', ++i;
    // Text that does not parse gives an empty object, so lookups return empty values and the
    // caller ends up with no trades.
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

std::vector<ServedTrade> ServedTrades(const QByteArray& reply)
{
    std::vector<ServedTrade> trades;
    // The data field holds base64 text of a gzip stream; that text is ASCII, so Latin-1 passes it
    // unchanged.
    const QByteArray packed = QByteArray::fromBase64(AsciiJson(reply.toStdString())["data"].toString().toLatin1());
    // The unpacked text is JSON again, whose tradeDetailList holds one pipe-separated string per
    // trade.
    const QJsonArray lines = AsciiJson(Gunzip(packed))["tradeDetailList"].toArray();
    for (const QJsonValue& line : lines) {
        const QStringList f = line.toString().split('|');
        // Lines with fewer than ten fields are dropped, which shows up as a count mismatch against
        // the bill list; the third field is not read.
        if (f.size() < 10)
            continue;
        ServedTrade t;
        t.id = f[0].toLongLong();
        // The contract splits at its first digit: "rb1810" gives breed "RB" and month "1810".
        const qsizetype digit = f[1].indexOf(QRegularExpression("[0-9]"));
        t.breed = f[1].left(digit).toUpper().toStdString();
        t.month = f[1].mid(digit).toStdString();
        t.time = f[3].toLongLong() / 1000;
        t.tradingDay = TradingDayOf(t.time);
        // Any side not starting with 'b' counts as a sell, and any offset not starting with 'o' as
        // a close.
        t.direction = f[4].startsWith('b') ? 'B' : 'S';
        t.offset = f[5].startsWith('o') ? 'O' : 'C';
        t.volume = f[6].toInt();
        t.fee = f[7].toDouble();
        t.closeProfit = f[8].toDouble();
        t.price = f[9].toDouble();
        trades.push_back(t);
    }
    return trades;
}

// Every bill of the market, each replayed after the one before: the records
// the replay shows hold each trade's contract, time, trading day, side,
// open or close, volume, fee, closing profit and price as wqsim serves them,
// and the number of trades and the bill's net profit are those of its list.
TEST_F(ReplayWeb, EveryBillsTradesReadAsWqsimServesThem)
{
    const QJsonArray bills =
        AsciiJson(ZolvaHttpClient::Instance()->OpenUrl(fakes.web.baseUrl + "/kvo/data/xbill!list.action").GetString())
            ["data"].toArray();
    ASSERT_FALSE(bills.isEmpty());
    COrderBackPlayManager manager;
    // All bills register into one manager, so each bill's trades are read after the earlier bills'
    // trades are already held.
    for (const QJsonValue& entry : bills) {
        const QJsonObject listed = entry.toObject();
        const QString billId = QString::number(listed["id"].toInt());
        SCOPED_TRACE("bill " + billId.toStdString());
        const CString text = ZolvaHttpClient::Instance()->OpenUrl(
            fakes.web.baseUrl + ("/kvo/data/xbill!replay.action?billid=" + billId.toStdString()).c_str());
        const std::vector<ServedTrade> served = ServedTrades(QByteArray(text.GetString()));
        ASSERT_EQ(static_cast<int>(served.size()), listed["trades"].toInt());
        DecodedBill bill;
        ASSERT_TRUE(DecodeBillReply(&fakes.centre, text, &bill));
        const std::vector<std::int64_t> ids = RegisterBillTrades(bill, manager);
        // The ids are compared index by index with the served lines, so RegisterBillTrades must
        // keep the order of the lines.
        ASSERT_EQ(ids.size(), served.size());
        double net = 0;
        for (std::size_t i = 0; i < served.size(); ++i) {
            const ServedTrade& want = served[i];
            const TradeDetail* got = manager.FindTradeRecord(ids[i]);
            ASSERT_NE(got, nullptr);
            SCOPED_TRACE("trade " + std::to_string(want.id));
            EXPECT_EQ(got->Id, want.id);
            EXPECT_EQ(std::string(got->BreedCode.GetString()), want.breed);
            EXPECT_EQ(std::string(got->Month.GetString()), want.month);
            EXPECT_EQ(got->Time, want.time);
            EXPECT_EQ(got->TradingDay, want.tradingDay);
            EXPECT_EQ(got->Direction, want.direction);
            EXPECT_EQ(got->Offset, want.offset);
            EXPECT_EQ(got->Volume, want.volume);
            EXPECT_DOUBLE_EQ(got->Fee, want.fee);
            EXPECT_DOUBLE_EQ(got->CloseProfit, want.closeProfit);
            EXPECT_DOUBLE_EQ(got->Price, want.price);
            // The bill's net is closing profit minus fee summed over its trades, compared with the
            // list's profit below.
            net += got->CloseProfit - got->Fee;
        }
        // The list sums unrounded fees and profits, the lines carry cents.
        EXPECT_NEAR(net, listed["profit"].toDouble(), 0.01 * static_cast<double>(served.size()) + 1e-6);
    }
}

TEST_F(ReplayWeb, NoteIsAddedStoredAndDeleted)
{
    std::string pid;
    TradeDetail* trade = FirstOwnTrade(&pid);
    ASSERT_NE(trade, nullptr);
    CDlgBiaoZhu dialog;
    dialog.SetTrade(trade);
    // The trade may already hold notes from earlier tests on the shared simulator, so counts are
    // taken relative to this.
    const std::size_t before = dialog.Rows().size();

    NoteInfo note;
    note.txt = "回踩\"均线\"进场";
    note.stars = 4;
    note.soundsec = 7;  // no voice file: sent as 0
    note.datetime = CTime(2018, 9, 5, 9, 30, 0).GetTime();
    ASSERT_TRUE(dialog.AddNote(note));
    ASSERT_EQ(dialog.Rows().size(), before + 1);
    // The new note is the last row, and its id comes from the service's answer to the add.
    const std::int64_t noteId = dialog.Rows().back()->GetNote().noteId;
    EXPECT_GT(noteId, 0);
    EXPECT_EQ(trade->GetNoteCount(), static_cast<int>(before + 1));

    // The service keeps the same base64 text; it reads back as it was typed.
    Json::Value notes;
    ASSERT_TRUE(Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes));
    CString stored;
    // A note the service no longer lists leaves stored empty, which the next assertion turns into
    // a failure.
    for (const Json::Value& e : notes["data"]["list"])
        if (e["id"].asInt64() == noteId)
            stored = e["content"].asString();
    ASSERT_FALSE(stored.IsEmpty());
    NoteInfo read;
    ReadNoteJson(stored, read);
    EXPECT_EQ(read.txt, CString("回踩\"均线\"进场"));
    EXPECT_EQ(read.soundsec, 0);
    EXPECT_EQ(read.stars, 4);

    // A delete that works drops the row and the trade's count, and the service no longer lists the
    // id.
    dialog.DeleteNote(noteId);
    EXPECT_EQ(dialog.Rows().size(), before);
    EXPECT_EQ(trade->GetNoteCount(), static_cast<int>(before));
    ASSERT_TRUE(Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes));
    for (const Json::Value& e : notes["data"]["list"])
        EXPECT_NE(e["id"].asInt64(), noteId);
}

TEST_F(ReplayWeb, ANoteWhoseBase64HoldsPlusAndSlashRoundTripsExactly)
{
    std::string pid;
    TradeDetail* trade = FirstOwnTrade(&pid);
    ASSERT_NE(trade, nullptr);
    CDlgBiaoZhu dialog;
    dialog.SetTrade(trade);
    // "~~~" encodes to "fn5+" and "???" to "Pz8/" once aligned; one of three
    // shifts aligns both.
    NoteInfo note;
    note.stars = 6;
    note.datetime = CTime(2018, 9, 5, 9, 31, 0).GetTime();
    CString encoded;
    for (int shift = 0; shift < 3; ++shift) {
        note.txt = CString(std::string(static_cast<std::size_t>(shift), 'a').c_str()) + "止损~~~~~~???????上移";
        encoded = EncodeNote(note);
        if (encoded.Find('+') >= 0 && encoded.Find('/') >= 0)
            break;
    }
    // If none of the three shifts gave both characters, the test fails here instead of going on
    // with a note that lacks them.
    ASSERT_GE(encoded.Find('+'), 0);
    ASSERT_GE(encoded.Find('/'), 0);
    ASSERT_TRUE(dialog.AddNote(note));
    const std::int64_t noteId = dialog.Rows().back()->GetNote().noteId;

    Json::Value notes;
    ASSERT_TRUE(Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes));
    CString stored;
    for (const Json::Value& e : notes["data"]["list"])
        if (e["id"].asInt64() == noteId)
            stored = e["content"].asString().c_str();
    // A byte-for-byte comparison with the encoder's own output catches any '+' or '/' changed on
    // the way, such as '+' read as a space by form decoding.
    EXPECT_EQ(stored, encoded) << "the service keeps what was meant, byte for byte";
    NoteInfo read;
    ReadNoteJson(stored, read);
    EXPECT_EQ(read.txt, note.txt);
    dialog.DeleteNote(noteId);
}

TEST_F(ReplayWeb, NoteTextsRoundTripExactlyThroughTheService)
{
    std::string pid;
    TradeDetail* trade = FirstOwnTrade(&pid);
    ASSERT_NE(trade, nullptr);
    CDlgBiaoZhu dialog;
    dialog.SetTrade(trade);
    // Quotes, HTML entities and tags, percent escapes, plus signs, mixed line breaks, backslash
    // escapes and URL syntax, each a way the text could be altered on its way to the service and
    // back.
    const char* const texts[] = {
        "他说\"破位\"就走",
        "R&D & \"A\"&amp;&quot;",
        "<b>加仓</b> a<b && c>d",
        "涨 5% 再看 %20 %E4%B8%AD %%",
        "1+1=2 ++ a+b c + d",
        "第一行\n第二行\r\n第三行\n",
        "\\\"\\n\\u0041 \t尾",
        "?id=1&content=x#frag /=+",
    };
    for (const char* text : texts) {
        NoteInfo note;
        note.txt = text;
        note.datetime = CTime(2018, 9, 5, 9, 32, 0).GetTime();
        ASSERT_TRUE(dialog.AddNote(note)) << text;
        const std::int64_t noteId = dialog.Rows().back()->GetNote().noteId;
        Json::Value notes;
        ASSERT_TRUE(Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes));
        CString stored;
        for (const Json::Value& e : notes["data"]["list"])
            if (e["id"].asInt64() == noteId)
                stored = e["content"].asString().c_str();
        NoteInfo read;
        ReadNoteJson(stored, read);
        EXPECT_EQ(read.txt, CString(text)) << text;
        // Each note is deleted before the next is added, so the last row is always the note just
        // added.
        dialog.DeleteNote(noteId);
    }
}

TEST_F(ReplayWeb, ADeleteTheServiceRefusesKeepsTheNote)
{
    std::string pid;
    TradeDetail* trade = FirstOwnTrade(&pid);
    ASSERT_NE(trade, nullptr);
    CDlgBiaoZhu dialog;
    dialog.SetTrade(trade);
    NoteInfo note;
    note.txt = "留着";
    ASSERT_TRUE(dialog.AddNote(note));
    const std::size_t rows = dialog.Rows().size();
    const std::int64_t noteId = dialog.Rows().back()->GetNote().noteId;
    // Asks the service afresh each time whether the note is still listed.
    auto listed = [&] {
        Json::Value notes;
        if (!Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes))
            return false;
        for (const Json::Value& e : notes["data"]["list"])
            if (e["id"].asInt64() == noteId)
                return true;
        return false;
    };

    // Makes the simulator refuse the note delete until the fault is cleared.
    Control("/_wqsim/fault?web.delete-fail=xContractNote!del");
    // A refused delete leaves the row, shows the failure message box and leaves the note on the
    // service.
    dialog.DeleteNote(noteId);
    EXPECT_EQ(dialog.Rows().size(), rows);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages.back()), "删除批注失败");
    EXPECT_TRUE(listed());

    // With the fault cleared, the same id deletes normally, so the refused attempt left nothing
    // half done.
    Control("/_wqsim/fault?clear=1");
    dialog.DeleteNote(noteId);
    EXPECT_EQ(dialog.Rows().size(), rows - 1);
    EXPECT_FALSE(listed());
}

TEST_F(ReplayWeb, FailedAddLeavesTheListAlone)
{
    TradeDetail stranger;
    stranger.Id = 0;  // the service refuses a note without a trade
    stranger.Month = "1810";
    CDlgBiaoZhu dialog;
    // The trade is a local object the manager never registered.
    dialog.SetTrade(&stranger);
    NoteInfo note;
    note.txt = "x";
    // When the service refuses the add, neither the rows nor the trade's note count change.
    EXPECT_FALSE(dialog.AddNote(note));
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(stranger.GetNoteCount(), 0);
}

}  // namespace
