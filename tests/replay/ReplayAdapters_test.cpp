#include "replay/ReplayAdapters.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

namespace {

// The members of the chart control and the info-panel host that the
// adapters use, with the same names.
class ControlLike : public CWnd {
public:
    int Mode = 0;
    int ByDate = 0;
    std::int64_t ReplayClock = 0;
    bool SetPeriod(int kind, int count)
    {
        // Packing kind and count into one value lets a single check cover both arguments:
        // SetPeriod(3, 5) stores 3 * 1000 + 5 = 3005.
        period = kind * 1000 + count;
        return true;
    }
    void SetContract(const DC_Contract* c) { contract = *c; }
    const DC_Contract& Contract() const { return contract; }
    void RecreateChart() { ++recreated; }
    void SetBars(const DC_KData*, int count) { bars = count; }
    // Returning null leaves the adapter with no chart object, which is the case the Redraw and
    // GetVisibleRange checks run in.
    IChartBrowser* Chart() const { return nullptr; }
    int period = 0, recreated = 0, bars = 0;
    DC_Contract contract;
};

class HostLike : public CWnd {
public:
    void SetReplaySource(StaticQuoteSource* s) { source = s; }
    void SetContract(const DC_Contract*, bool subscribe) { subscribed = subscribe; ++contracts; }
    // The test sets this to 1 and expects IsFolded to report true.
    unsigned char Collapsed = 0;
    StaticQuoteSource* source = nullptr;
    // Starting at true means the later false can only come from the adapter passing false to
    // SetContract.
    bool subscribed = true;
    int contracts = 0;
};

class PaletteLike : public CWnd {
public:
    static PaletteLike& Instance()
    {
        // A function-local static, so the palette the adapters create is the same object the test
        // reads back through Instance.
        static PaletteLike palette;
        return palette;
    }
    BOOL Create(UINT id, CWnd*)
    {
        dialogId = id;
        // The palette is made 120 x 300, and the test expects that size to survive the adapter's
        // move.
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 120, 300), nullptr, 0);
    }
    void SetTarget(CWnd* t) { target = t; }
    CWnd* Target() const { return target; }
    CWnd* target = nullptr;
    UINT dialogId = 0;
};

class Source : public StaticQuoteSource {};

TEST(ReplayAdapters, DriveTheControlAndTheHostThroughTheirOwnMembers)
{
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreateTop());
    InstallReplayAdapters<ControlLike, HostLike, PaletteLike>(317);
    std::unique_ptr<IReplayChart> chart = ReplayChartMaker()();
    auto& control = static_cast<ReplayChartAdapter<ControlLike>&>(*chart).ControlObject();
    chart->SetMode(2, 20180904);
    chart->SetPeriod(3, 5);
    ASSERT_TRUE(chart->Create(&parent, 101, false));
    EXPECT_EQ(control.GetDlgCtrlID(), 101);
    EXPECT_FALSE(control.IsWindowVisible());
    chart->SetReplayClock(1234);
    chart->Redraw();  // no chart object yet: nothing happens
    int first = -1, last = -1;
    chart->GetVisibleRange(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(control.Mode, 2);
    EXPECT_EQ(control.ByDate, 20180904);
    EXPECT_EQ(control.period, 3005);
    EXPECT_EQ(control.ReplayClock, 1234);

    std::unique_ptr<IReplayInfoPanel> panel = ReplayInfoPanelMaker()();
    auto& host = static_cast<ReplayInfoPanelAdapter<HostLike>&>(*panel).HostObject();
    ASSERT_TRUE(panel->Create(&parent, 301));
    Source source;
    panel->SetReplaySource(&source);
    DC_Contract contract;
    panel->SetContract(&contract);
    EXPECT_EQ(host.source, &source);
    EXPECT_FALSE(host.subscribed);
    host.Collapsed = 1;
    EXPECT_TRUE(panel->IsFolded());

    PaletteLike& palette = PaletteLike::Instance();
    ReplayPalette().Toggle(&parent);
    ASSERT_TRUE(palette.GetSafeHwnd());
    EXPECT_EQ(palette.dialogId, 317u);
    EXPECT_EQ(palette.Target(), &parent);
    CRect own, box;
    parent.GetWindowRect(&own);
    palette.GetWindowRect(&box);
    // The first Toggle places the palette 20 pixels right of and 60 pixels below the parent's
    // top-left corner.
    EXPECT_EQ(box.TopLeft(), CPoint(own.left + 20, own.top + 60));
    EXPECT_EQ(box.Size(), CSize(120, 300));
    // A second Toggle destroys the palette window and clears its target.
    ReplayPalette().Toggle(&parent);
    EXPECT_FALSE(palette.GetSafeHwnd());
    EXPECT_EQ(palette.Target(), nullptr);
    ReplayPalette().Toggle(&parent);
    // Release acts only on the palette's current target.
    ReplayPalette().Release(&control);  // another window: the palette stays
    EXPECT_EQ(palette.Target(), &parent);
    ReplayPalette().Release(&parent);
    EXPECT_EQ(palette.Target(), nullptr);
    EXPECT_FALSE(palette.GetSafeHwnd());

    chart.reset();
    panel.reset();
    ReplayPalette() = ReplayPaletteHooks{};
    ReplayChartMaker() = nullptr;
    ReplayInfoPanelMaker() = nullptr;
    parent.DestroyWindow();
}

} // namespace
