// The account page against wqsim: its requests, its accounts, table and
// figures against the service's own replies, and a review picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/ZolvaHttpClient.h"
#include "include/ILoginRenewal.h"
#include "include/InstalledService.h"
#include "platform/base/CTime.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Screenshot.h"
#include "replay/BillDecoder.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "replay/ReplyHelpers.h"
#include "replay/WndUserPageMain.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AccountPageSettled.h"
#include "tests/replay/ReplayFakes.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

class AccountPageWeb : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(23, "2018-09-10 10:00:00"); }

    void SetUp() override
    {
        ASSERT_TRUE(started);
        fakes.web.baseUrl = CString("http://") + sim->WebAddress().c_str();
        ZolvaHttpClient::Instance()->SetTimeouts(2000, 10000);
        ASSERT_TRUE(Get("/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo", &reply));
        EnsureReplayResources();
        ASSERT_TRUE(parent.Create(IDD_GJ_FILTER, nullptr));
        parent.MoveWindow(0, 0, 1280, 860, FALSE);
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        ControlWqsim(*sim, "/_wqsim/fault?clear=1");
        page.reset();
        parent.DestroyWindow();
        COrderBackPlayManager::GetInstance().Reset();
    }
    bool Get(const std::string& pathAndQuery, Json::Value* out)
    {
        const CString text = ZolvaHttpClient::Instance()->OpenUrl(fakes.web.baseUrl + pathAndQuery.c_str());
        return ParseJsonReply(text, *out);
    }

    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 10, 10, 0, 0).GetTime()};
    Json::Value reply;
    CDialog parent{IDD_GJ_FILTER};
    std::unique_ptr<CWndUserPageMain> page;
};

} // namespace

// A false status from a service that still keeps the session alive (busy)
// is no lapsed login: the page says nothing of the login and offers none.
// It says so, and asks again: once the service answers, the page lists the
// account.
TEST_F(AccountPageWeb, AnAccountListRefusedByABusyServiceOffersNoLoginAndIsAskedAgain)
{
    CountingRenewal renewal;
    ControlWqsim(*sim, "/_wqsim/fault?web.status-false=xuser!view");
    page = std::make_unique<CWndUserPageMain>();
    ASSERT_TRUE(page->CreatePage(&parent, CRect(0, 0, 1280, 860)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_needsRefresh; }, 15000))
        << "the refused account list was never handled";
    EXPECT_EQ(renewal.offers.load(), 0) << "a busy service's refusal offered the login";
    EXPECT_EQ(page->m_refusal, Refusal::Busy) << "the refusal was shown as no data";
    ControlWqsim(*sim, "/_wqsim/fault?clear=1");
    EXPECT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && !page->m_trades.empty(); }, 30000))
        << "the refused list was not asked for again";
    EXPECT_EQ(page->m_refusal, Refusal::None);
}

// The service forgets the login while the page shows an account. Choosing
// another account is refused: the page tells the lapsed login instead of an
// empty account, and offers the login, as the bill button does; declined,
// the next choice offers it again. Logged in again, the page asks again
// without another gesture and lists the chosen account's trades.
TEST_F(AccountPageWeb, AnAccountRefusedForTheLapsedLoginOffersTheLoginAndComesBackOnceLoggedIn)
{
    CountingRenewal renewal;
    // The keep-alive is wqsim's answer to the session this process holds.
    fakes.centre.webSession = [this](bool) {
        Json::Value hello;
        return Get("/kvo/data/xuser!hello.action?device=pc", &hello) ? DC_SESSION_OK : DC_SESSION_NO_ANSWER;
    };
    Json::Value view;
    ASSERT_TRUE(Get("/kvo/data/xuser!view.action", &view));
    const Json::Value& products = view["data"]["productList"];
    ASSERT_GE(products.size(), 2u) << "the demo user needs two accounts";
    page = std::make_unique<CWndUserPageMain>();
    ASSERT_TRUE(page->CreatePage(&parent, CRect(0, 0, 1280, 860)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && !page->m_trades.empty(); }, 15000));
    ASSERT_TRUE(AccountPageSettled(*page));
    const CString first = page->CurrentAccount()->Id;
    CString second;
    for (const Json::Value& product : products)
        if (CString(product["ID"].asString().c_str()) != first)
            second = product["ID"].asString().c_str();

    ControlWqsim(*sim, "/_wqsim/forget-sessions");
    page->ChooseAccount(second);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_refusal != Refusal::None; }, 15000))
        << "the refused account was shown as an account without trades";
    EXPECT_EQ(page->m_refusal, Refusal::LoginLapsed);
    EXPECT_EQ(renewal.offers.load(), 1) << "the lapsed login was not offered";
    StartAccountBillReplay();
    EXPECT_EQ(renewal.offers.load(), 2) << "the bill button did not offer the login";
    EXPECT_TRUE(fakes.boxes.messages.empty()) << "the bill button said the account has no bills";

    page->ChooseAccount(first);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_refusal != Refusal::None; }, 15000));
    EXPECT_EQ(renewal.offers.load(), 3) << "the declined login was not offered again by the next choice";

    ASSERT_TRUE(Get("/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo", &reply));
    ++renewal.logins;
    ASSERT_TRUE(uitest::PumpUntil([&] { return page->m_refusal == Refusal::None && !page->m_busy; }, 15000))
        << "the page did not ask again once logged in";
    ASSERT_TRUE(AccountPageSettled(*page));
    Json::Value list;
    ASSERT_TRUE(Get("/kvo/data/xperformance!tradeDetail.action?pid=" + first.ToStdString(), &list));
    std::string lines;
    ASSERT_TRUE(DecodePackedPayload(&fakes.centre, list["data"].asString(), &lines));
    EXPECT_EQ(page->m_list.Rows.size(), static_cast<std::size_t>(std::count(lines.begin(), lines.end(), ',')) + 1);
    EXPECT_EQ(page->CurrentAccount()->Id, first);
    EXPECT_EQ(renewal.offers.load(), 3);
}

// The album choice and the album deletion refused for the lapsed login
// offer the login: the choice is told as a refused load is, the deletion
// says no failure and is not made again by itself. Logged in again, the page
// asks again and shows the chosen album's trades, those wqsim keeps in it.
TEST_F(AccountPageWeb, AlbumsRefusedForTheLapsedLoginOfferTheLogin)
{
    CountingRenewal renewal;
    fakes.centre.webSession = [this](bool) {
        Json::Value hello;
        return Get("/kvo/data/xuser!hello.action?device=pc", &hello) ? DC_SESSION_OK : DC_SESSION_NO_ANSWER;
    };
    page = std::make_unique<CWndUserPageMain>();
    ASSERT_TRUE(page->CreatePage(&parent, CRect(0, 0, 1280, 860)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && !page->m_trades.empty(); }, 15000));
    ASSERT_TRUE(AccountPageSettled(*page));
    ASSERT_FALSE(page->m_albums.empty()) << "the account needs an album";
    const CString album = page->m_albums.front().first;

    ControlWqsim(*sim, "/_wqsim/forget-sessions");
    page->ChooseAlbum(album);
    EXPECT_EQ(page->m_refusal, Refusal::LoginLapsed) << "the refused album was shown as an album without trades";
    EXPECT_EQ(renewal.offers.load(), 1);
    EXPECT_FALSE(page->OnDeleteItem(album, ""));
    EXPECT_EQ(renewal.offers.load(), 2);
    ASSERT_EQ(fakes.boxes.messages.size(), 1u) << "the deletion was told as a failure";
    EXPECT_EQ(std::get<0>(fakes.boxes.messages[0]), "您确实要删除该专辑吗?");

    ASSERT_TRUE(Get("/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo", &reply));
    ++renewal.logins;
    ASSERT_TRUE(uitest::PumpUntil([&] { return page->m_refusal == Refusal::None && !page->m_busy; }, 15000))
        << "the page did not ask again once logged in";
    ASSERT_TRUE(AccountPageSettled(*page));
    EXPECT_EQ(page->m_albumId, album) << "the album chosen while the login lapsed is not chosen (全部记录)";
    Json::Value detail;
    ASSERT_TRUE(Get("/kvo/data/xAlbum!listAlbumDetail.action?albumid=" + album.ToStdString(), &detail));
    std::set<std::int64_t> kept;
    for (const Json::Value& entry : detail["data"])
        if (page->m_trades.count(entry["contractid"].asInt64()))
            kept.insert(entry["contractid"].asInt64());
    ASSERT_FALSE(kept.empty()) << "the album needs trades of the account";
    ASSERT_LT(kept.size(), page->m_trades.size()) << "the album needs fewer trades than the account";
    EXPECT_EQ(std::set<std::int64_t>(page->m_list.Rows.begin(), page->m_list.Rows.end()), kept);
    EXPECT_EQ(renewal.offers.load(), 2);
}

TEST_F(AccountPageWeb, ShowsTheServicesAccountTradesAndFigures)
{
    Json::Value view;
    ASSERT_TRUE(Get("/kvo/data/xuser!view.action", &view));
    const Json::Value& products = view["data"]["productList"];
    ASSERT_TRUE(products.isArray());
    ASSERT_GT(products.size(), 0u);

    page = std::make_unique<CWndUserPageMain>();
    ASSERT_TRUE(page->CreatePage(&parent, CRect(0, 0, 1280, 860)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_loaded && !page->m_trades.empty(); }, 15000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_points.empty(); }));
    ASSERT_TRUE(AccountPageSettled(*page));


    ASSERT_EQ(page->m_accounts.size(), products.size());
    Json::ArrayIndex main = 0;
    for (Json::ArrayIndex i = 0; i < products.size(); ++i)
        if (products[i]["ISMAIN"].asString() == "1")
            main = i;
    const CString pid = page->CurrentAccount()->Id;
    EXPECT_EQ(pid, CString(products[main]["ID"].asString().c_str()));

    // The table holds every trade of the account's list, newest Id first.
    Json::Value list;
    ASSERT_TRUE(Get("/kvo/data/xperformance!tradeDetail.action?pid=" + pid.ToStdString(), &list));
    std::string lines;
    ASSERT_TRUE(DecodePackedPayload(&fakes.centre, list["data"].asString(), &lines));
    const std::size_t expected = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), ',')) + 1;
    EXPECT_EQ(page->m_trades.size(), expected);
    ASSERT_EQ(page->m_list.Rows.size(), expected);
    EXPECT_EQ(page->m_list.Rows.front(), page->m_trades.rbegin()->first);
    EXPECT_EQ(page->m_list.Checked.size(), expected);
    for (const auto& [id, trade] : page->m_trades) {
        EXPECT_EQ(trade->TradingDay, NextTradingDay(trade->Time)) << id;
        EXPECT_FALSE(trade->BreedCode.IsEmpty()) << id;
    }

    // The figures are the service's.
    Json::Value detail;
    ASSERT_TRUE(Get("/kvo/data/xperformance!clientDetail.action?pid=" + pid.ToStdString(), &detail));
    const Json::Value& sum = detail["data"]["sumary"];
    EXPECT_DOUBLE_EQ(page->m_summary.CumReturn, sum["ljsyl"].asDouble());
    EXPECT_DOUBLE_EQ(page->m_summary.Equity, sum["drqy"].asDouble());
    EXPECT_EQ(page->m_summary.TradeDays, static_cast<int>(sum["ljtjts"].asDouble()));
    EXPECT_EQ(page->m_points.size(), detail["data"]["ljsylList"].size());

    std::filesystem::create_directories(WQ_SCREENS_DIR);
    EXPECT_TRUE(SaveWindowPng(page->GetSafeHwnd(), WQ_SCREENS_DIR "/account_page.png"));
    uitest::ExpectReferencePicture(WQ_SCREENS_DIR "/account_page.png");
}
