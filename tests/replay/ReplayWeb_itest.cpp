// The replay code's web requests against wqsim: a bill fetched and unpacked,
// and a trade's note added, read back from the service and deleted.
#include <gtest/gtest.h>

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

class ReplayWeb : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(11, "2018-09-05 10:00:00"); }

    void SetUp() override
    {
        ASSERT_TRUE(started);
        fakes.shell.baseUrl = CString("http://") + sim->WebAddress().c_str();
        ZolvaHttpClient::Instance()->SetTimeouts(2000, 10000);
        ASSERT_TRUE(Get("/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo", &reply));
    }
    bool Get(const std::string& pathAndQuery, Json::Value* out)
    {
        const CString text = ZolvaHttpClient::Instance()->OpenUrl(fakes.shell.baseUrl + pathAndQuery.c_str());
        return ParseJsonReply(text, *out);
    }
    // A trade of the demo user's first account, registered with the manager.
    TradeDetail* FirstOwnTrade(std::string* pid)
    {
        Json::Value accounts;
        if (!Get("/kvo/data/xuser!view.action", &accounts))
            return nullptr;
        *pid = accounts["data"]["productList"][0]["ID"].asString();
        const CString text = ZolvaHttpClient::Instance()->OpenUrl(
            fakes.shell.baseUrl + ("/kvo/data/xperformance!tradeDetail.action?pid=" + *pid).c_str());
        Json::Value root;
        std::string lines;
        if (!ParseJsonReply(text, root) || !DecodePackedPayload(&fakes.centre, root["data"].asString(), &lines))
            return nullptr;
        Json::Value list;
        if (!ParseJsonReply(CString(lines), list) || !list.isArray() || list.empty())
            return nullptr;
        std::optional<TradeDetail> trade = ReadTradeLine(CString(list[0].asString()));
        return trade ? COrderBackPlayManager::GetInstance().RegisterTrade(*trade) : nullptr;
    }

    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 5, 10, 0, 0).GetTime()};
    Json::Value reply;
};

TEST_F(ReplayWeb, BillReplyUnpacksIntoRegisteredTrades)
{
    const CString text =
        ZolvaHttpClient::Instance()->OpenUrl(fakes.shell.baseUrl + "/kvo/data/xbill!replay.action?billid=1");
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

    const CString missing =
        ZolvaHttpClient::Instance()->OpenUrl(fakes.shell.baseUrl + "/kvo/data/xbill!replay.action?billid=999");
    DecodedBill none;
    EXPECT_FALSE(DecodeBillReply(&fakes.centre, missing, &none));
}

TEST_F(ReplayWeb, NoteIsAddedStoredAndDeleted)
{
    std::string pid;
    TradeDetail* trade = FirstOwnTrade(&pid);
    ASSERT_NE(trade, nullptr);
    CDlgBiaoZhu dialog;
    dialog.SetTrade(trade);
    const std::size_t before = dialog.Rows().size();

    NoteInfo note;
    note.txt = "回踩\"均线\"进场";
    note.stars = 4;
    note.soundsec = 7;  // no voice file: sent as 0
    note.datetime = CTime(2018, 9, 5, 9, 30, 0).GetTime();
    ASSERT_TRUE(dialog.AddNote(note));
    ASSERT_EQ(dialog.Rows().size(), before + 1);
    const std::int64_t noteId = dialog.Rows().back()->GetNote().noteId;
    EXPECT_GT(noteId, 0);
    EXPECT_EQ(trade->GetNoteCount(), static_cast<int>(before + 1));

    // The service keeps the same base64 text; it reads back as it was typed.
    Json::Value notes;
    ASSERT_TRUE(Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes));
    CString stored;
    for (const Json::Value& e : notes["data"]["list"])
        if (e["id"].asInt64() == noteId)
            stored = e["content"].asString();
    ASSERT_FALSE(stored.IsEmpty());
    NoteInfo read;
    ReadNoteJson(stored, read);
    EXPECT_EQ(read.txt, CString("回踩\"均线\"进场"));
    EXPECT_EQ(read.soundsec, 0);
    EXPECT_EQ(read.stars, 4);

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
    auto listed = [&] {
        Json::Value notes;
        if (!Get("/kvo/data/xContractNote!pidList.action?pid=" + pid, &notes))
            return false;
        for (const Json::Value& e : notes["data"]["list"])
            if (e["id"].asInt64() == noteId)
                return true;
        return false;
    };

    Control("/_wqsim/fault?web.delete-fail=xContractNote!del");
    dialog.DeleteNote(noteId);
    EXPECT_EQ(dialog.Rows().size(), rows);
    EXPECT_EQ(std::get<0>(fakes.shell.messages.back()), "删除批注失败");
    EXPECT_TRUE(listed());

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
    dialog.SetTrade(&stranger);
    NoteInfo note;
    note.txt = "x";
    EXPECT_FALSE(dialog.AddNote(note));
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(stranger.GetNoteCount(), 0);
}

}  // namespace
