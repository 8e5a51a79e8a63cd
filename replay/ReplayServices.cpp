/*
 * Wraps the replay bar and the bill replay manager in two function-local static objects and
 * installs them behind IMarketReplay and IBillReplay. Each call forwards to the current
 * time-centre bar or to the manager singleton, so the services keep no state of their own.
 */
#include "replay/ReplayServices.h"

#include "include/IBillReplay.h"
#include "include/IMarketReplay.h"
#include "include/InstalledService.h"
#include "replay/DlgTimeCenter.h"
#include "replay/OrderBackPlayManager.h"

namespace {

// The one replay bar of the process; its state is read from any thread.
class MarketReplay : public IMarketReplay {
public:
    int GetState() override
    {
        CDlgTimeCenter* bar = TimeCenterInstance;
        // With no bar open, the state reads as Stopped; the atomic load lets threads other than
        // the bar's read it.
        return bar ? bar->m_state.load() : Stopped;
    }
    void ShowTimeCenter(bool show) override { ::ShowTimeCenter(show); }
    void PlayFrom(std::int64_t start, std::int64_t end) override { TimeCenterBar().PlayFrom(start, end); }
};

// The process-wide bill replay manager.
class BillReplay : public IBillReplay {
public:
    void AddListener(IOrderBackPlayNotify* listener) override { Manager().AddListener(listener); }
    void RemoveListener(IOrderBackPlayNotify* listener) override { Manager().RemoveListener(listener); }
    void FindTrades(const CString& breedCode, const CString& month, std::vector<TradeDetail*>& out) override
    {
        Manager().FindTrades(breedCode, month, out);
    }
    // The manager itself serves as the annotation interface.
    IPiZhuMgr* GetNotes() override { return &Manager(); }

private:
    static COrderBackPlayManager& Manager() { return COrderBackPlayManager::GetInstance(); }
};

}  // namespace

void InstallReplayServices()
{
    static MarketReplay marketReplay;
    static BillReplay billReplay;
    InstalledService<IMarketReplay>::Install(&marketReplay);
    InstalledService<IBillReplay>::Install(&billReplay);
}
