// The bill market as the main view's fourth page: its tab opens the web
// platform's bill market, and a bill chosen there is replayed in the page's
// second tab.
#include "tests/app/AppScenario.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "replay/NoteJson.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
#include "replay/WavePlayer.h"
#include "replay/WndOrderBackPlay.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "tests/replay/HeardOutput.h"
#include <cstdlib>

namespace {

using bill_fakes::HeardOutput;

using bill_fakes::HeardPlayer;

// A short recording put into the user's cloud folder, as the note editor
// puts one there; its object name, empty when the store did not take it.
std::string StoreVoice(const std::string& folder)
{
    const std::string path = folder + "/voice.wav";
    std::ofstream wav(path, std::ios::binary);
    const char header[] = "RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x11\x2b\0\0\x44\xac\0\0\x04\0\x10\0data\0\x10\0\0";
    wav.write(header, sizeof header - 1);
    wav << std::string(4096, '\0');
    wav.close();
    DC_LoginInfo user;
    GetTickvault()->GetUserInfo(&user);
    std::string object;
    if (!GetTickvault()->UploadUserFile(path, "order_remark/" + user.UserId + "/87232/", &object) ||
        !GetTickvault()->WaitUserFileUpload(object, 30000))
        return std::string();
    return object;
}

using BillMarketScenario = AppScenario;

TEST_F(BillMarketScenario, FourthTabShowsTheBillMarketAndAChosenBillIsReplayedInItsSecondTab)
{
    LoginAsDemo();
    ASSERT_EQ(static_cast<int>(MainView().m_pages.size()), CChildView::kPageCount);
    auto* market = dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second);
    ASSERT_NE(market, nullptr) << "the fourth page is not the bill market";

    ClickPageTab(3);
    ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == 3 && market->IsWindowVisible(); }));
    EXPECT_FALSE(MainView().m_pages[1].second->IsWindowVisible());
    ASSERT_NE(market->m_pWebView, nullptr);
    const bool listed = WaitUntil([&] {
        return RunPageScript(market->m_pWebView, "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]').length")
                   .toInt() > 0;
    });
    ASSERT_TRUE(listed) << "the bill market page did not list bills";
    Screenshot("BillMarketScenario.Market");

    // The user clicks "回放" on the first bill.
    RunPageScript(market->m_pWebView, "document.querySelector('a[href^=\"wqprotocol://playorder\"]').click(); true");
    ASSERT_TRUE(WaitUntil([&] { return market->m_tabs.size() == 2 && !market->m_bLoading; }, 60000))
        << "the bill did not load into a replay tab";
    EXPECT_TRUE(COrderBackPlayManager::GetInstance().HasBillTrades());
    EXPECT_TRUE(market->m_tabs[1]->IsWindowVisible());
}

} // namespace

namespace {

// On the 账单市场 tab, with the replay tab behind it, the user replays a bill
// whose first trade carries a voice note: the replay shows, and nothing of
// it plays or speaks while it is out of sight.
TEST_F(BillMarketScenario, ABillReplayedFromTheMarketTabIsShownBeforeItPlaysOrSpeaks)
{
    std::string folder = (std::filesystem::temp_directory_path() / "wqvoice.XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    HeardPlayer voices;
    LoginAsDemo();
    auto* market = dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second);
    ASSERT_NE(market, nullptr);
    ClickPageTab(3);
    ASSERT_TRUE(WaitUntil([&] {
        return market->m_pWebView &&
               RunPageScript(market->m_pWebView, "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]').length")
                       .toInt() > 0;
    })) << "the bill market page did not list bills";
    const QString replayFirstBill = "document.querySelector('a[href^=\"wqprotocol://playorder\"]').click(); true";
    RunPageScript(market->m_pWebView, replayFirstBill);
    CWndOrderBackPlay* replay = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        replay = market->m_tabs.size() == 2 ? dynamic_cast<CWndOrderBackPlay*>(market->m_tabs[1]) : nullptr;
        return replay && !market->m_bLoading && replay->IsWindowVisible() && !replay->Cards.empty();
    }, 60000)) << "the first bill did not open";
    // Past its title card, so that nothing of the first bill runs on behind the list.
    ASSERT_TRUE(WaitUntil([&] { return replay->TimeShown && !replay->Paused; }, 120000)) << "the first bill did not play";

    // Back on the market's list the replay is out of sight (and paused).
    Click(&market->m_tabBar, market->m_tabBar.m_tabRects[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return !replay->IsWindowVisible(); }));
    const TradeDetail* first = replay->Cards.front()->Trades.front();
    const std::int64_t firstId = first->Id, firstTime = first->Time;
    NoteInfo voice;
    voice.sound = StoreVoice(folder).c_str();
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(voice.sound.IsEmpty()) << "the store did not take the recording";
    voice.soundsec = 2;
    voice.stars = 10;
    COrderBackPlayManager::GetInstance().SetNoteText(firstId, 990001, EncodeNote(voice));
    ASSERT_TRUE(voices.sound->Heard().empty());

    // "回放" on the same bill again.
    RunPageScript(market->m_pWebView, replayFirstBill);
    ASSERT_TRUE(WaitUntil([&] { return market->m_bLoading || replay->Paused == false; }));
    std::string unseen;
    const bool shownAndPlaying = WaitUntil([&] {
        const bool seen = replay->IsWindowVisible() && !market->m_bLoading;
        if (!seen && unseen.empty()) {
            if (!voices.sound->Heard().empty())
                unseen = "its voice played";
            else if (replay->TitleState != 0 && replay->TitleCounter > 0)
                unseen = "its lead-in's title card ran";
            else if (replay->TimeShown && !replay->Paused)
                unseen = "its clock ran";
        }
        return seen && replay->TimeShown && !replay->Paused && !voices.sound->Heard().empty();
    }, 120000);
    EXPECT_TRUE(unseen.empty()) << "while the replay was out of sight " << unseen;
    ASSERT_TRUE(shownAndPlaying) << "the replay was not shown playing with its voice (tab "
                                 << market->m_tabBar.GetCurrentTab() << ")";
    EXPECT_EQ(market->m_tabBar.GetCurrentTab(), 1);
    EXPECT_EQ(replay->Cards.front()->Trades.front()->Id, firstId);
    EXPECT_EQ(replay->WindowStart, firstTime - 15) << "the bill did not begin at its lead-in";
    EXPECT_EQ(voices.sound->Heard().size(), 1u);
    COrderBackPlayManager::GetInstance().RemoveNoteText(firstId, 990001);
    Screenshot("BillMarketScenario.SecondReplayShown");
}

} // namespace
