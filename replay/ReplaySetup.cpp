/*
 * Hooks the replay and account windows into the main view's links. The page creator is wrapped so
 * that kind 1 yields a user-centre page and every other kind goes to the creator installed before.
 * The time-centre, bill-replay, account, voice and shutdown hooks are filled with calls into the
 * replay singletons. When no links are installed, only the annotation parts are installed.
 */
#include "replay/ReplaySetup.h"

#include "include/ITickvault.h"
#include "include/InstalledService.h"
#include "include/MainViewLinks.h"
#include "replay/DlgTimeCenter.h"
#include "replay/KLineCache.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/UserCenterView.h"
#include "replay/WavePlayer.h"
#include "replay/WndBZEditor.h"
#include "replay/WndUserPageMain.h"

namespace {

constexpr int kUserCentrePageKind = 1;

CWnd* CreateUserCentrePage(CWnd* parent, UINT id)
{
    auto* page = new CUserCenterView;
    // A failed creation deletes the page and yields null; on success the page goes back as a raw
    // window pointer.
    if (!page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), parent, id)) {
        delete page;
        return nullptr;
    }
    return page;
}

// The main view's replay and account parts.
void LinkMainView(MainViewLinks& links)
{
    // The earlier creator is captured so pages of other kinds keep working; when there was none,
    // other kinds give null.
    auto before = links.CreatePage;
    links.CreatePage = [before](int kind, CWnd* parent, UINT id) -> CWnd* {
        if (kind == kUserCentrePageKind)
            return CreateUserCentrePage(parent, id);
        return before ? before(kind, parent, id) : nullptr;
    };
    links.HasTimeCenter = [] { return TimeCenterInstance != nullptr; };
    links.ShowTimeCenter = [](bool show) { ShowTimeCenter(show); };
    links.PlaceTimeCenter = [] { PlaceTimeCenter(); };
    links.PauseMarketReplay = [] { PauseMarketReplay(); };
    // A playing bar is paused and a bar in any other state gets the play command; false with no
    // bar tells the caller the key went unused.
    links.ToggleReplayBySpace = [] {
        CDlgTimeCenter* bar = TimeCenterInstance;
        if (!bar)
            return false;
        if (bar->m_state == CDlgTimeCenter::Playing)
            PauseMarketReplay();
        else
            bar->DoCommand(CDlgTimeCenter::CmdPlay);
        return true;
    };
    links.BillReplayHoldsBill = [] { return COrderBackPlayManager::GetInstance().HasBillTrades(); };
    links.ResetBillReplay = [] {
        COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
        // The reset comes before the notice, so listeners read the emptied bill.
        manager.Reset();
        manager.NotifyBillChanged();
    };
    links.HasAccountPage = [] { return AccountPageInstance != nullptr; };
    links.StartAccountBillReplay = [] { StartAccountBillReplay(); };
    links.ShutdownVoice = [] { CWavePlayer::GetInstance().Shutdown(); };
    links.CloseReplayWindows = [] { CloseTimeCenter(); };
    // The windows are gone and the program ends: the centre's history loads
    // end at once, so the caches' workers (released with their windows) end
    // within their poll interval, whatever the store still holds back.
    links.StopReplayWorkers = [] {
        GetTickvault()->StopHistoryLoads();
        KLineCache::WaitForWorkers(10000);
    };
}

}  // namespace

void InstallReplayWindows()
{
    if (MainViewLinks* links = InstalledService<MainViewLinks>::Get())
        LinkMainView(*links);
    // The annotation parts are installed even when the main view has no links.
    InstallBiaoZhuParts();
}
