// Review pictures of the panel in its layouts with a live-looking rebar
// quote (build/screens/).
#include "glancer/Glancer.h"
#include "glancer/GlancerSettings.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screenshot.h"
#include "tests/glancer/GlancerFixtures.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace glancertest;

// Creates the output folder on every call. mkpath also makes any missing parents and succeeds when
// the folder is already there, so the first picture of a clean build has somewhere to go.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

// The stock layout shows two decimals: give it share-like prices.
DC_ContractQuote Scaled(DC_ContractQuote q, float factor)
{
    // Every price of the snapshot and all five bid and ask levels are multiplied, while volumes
    // and interest stay as they are, so only the shown prices move: 3521 at factor 0.01 becomes
    // 35.21.
    DC_Quote& x = q.Quote;
    for (float* f : {&x.PreClose, &x.PreSettlement, &x.Open, &x.LastPrice, &x.High, &x.Low, &x.UpperLimit,
                     &x.LowerLimit, &x.AveragePrice, &x.Change})
        *f *= factor;
    for (int i = 0; i < 5; ++i) {
        x.BidPrice[i] *= factor;
        x.AskPrice[i] *= factor;
    }
    // A scaled quote also carries the gold 2506 contract that the stock shot sets on the panel, so
    // the quote and the panel's contract agree.
    if (factor != 1.0f)
        q.Contract = MakeContract(Gold(), "2506");
    return q;
}

// One picture: file is its name in the screens folder, kind and five go to SetMode, height is the
// panel's, and hover puts the cursor over the panel.
struct Shot {
    const char* file;
    int kind;
    BOOL five;
    int height;
    bool hover;
    bool depth;  // depth bars (with the style flag) and cumulative depth
};

TEST(GlancerScreens, PanelLayouts)
{
    const Shot shots[] = {
        {"glancer_futures.png", 0, FALSE, 640, false, false},
        {"glancer_futures_hover.png", 0, FALSE, 640, true, true},
        {"glancer_five_levels.png", 0, TRUE, 700, false, false},
        {"glancer_five_levels_depth.png", 0, TRUE, 700, false, true},
        {"glancer_stock.png", 1, TRUE, 700, false, false},
    };
    for (const Shot& s : shots) {
        CHostWnd host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, s.height), nullptr, 0));
        CGlancer panel;
        ASSERT_TRUE(panel.Create(0, 0, 300, s.height, host.m_hWnd));
        // Both depth switches are process-wide settings, set for each shot and cleared after the
        // loop.
        SetDepthBarSwitch(s.depth);
        SetCumulativeDepthSwitch(s.depth);
        GlancerStyle style = GetGlancerStyle();
        style.DepthBarFlag = s.depth ? 1 : 0;
        panel.SetStyle(style);
        panel.SetMode(s.kind, s.five);
        panel.MovePanel(0, 0, 300, s.height);
        DC_Contract contract = s.kind == 1 ? MakeContract(Gold(), "2506") : Rebar2505();
        panel.SetContract(&contract);
        const float factor = s.kind == 1 ? 0.01f : 1.0f;
        // The first snapshot differs in the best ask, the best bid and the second bid volume. The
        // real quote with 40 ticks follows it, so the panel holds a previous quote to compare
        // against, as a live update would give.
        DC_ContractQuote before = RebarQuote();
        before.Quote.AskPrice[0] = 3520;
        before.Quote.BidPrice[0] = 3519;
        before.Quote.BidVolume[1] = 412;
        before = Scaled(before, factor);
        panel.SetQuote(&before, nullptr, 0, FALSE);
        DC_ContractQuote quote = RebarQuote();
        quote = Scaled(quote, factor);
        std::vector<DC_TraceData> ticks = RebarTicks(40);
        for (DC_TraceData& t : ticks) {
            t.LastPrice *= factor;
            t.BidPrice *= factor;
            t.AskPrice *= factor;
        }
        panel.SetQuote(&quote, ticks.data(), static_cast<int>(ticks.size()), TRUE);
        panel.ShowCloseButton(TRUE);
        if (s.hover) {
            // (14, 14) is in the panel's client coordinates and must be turned into screen
            // coordinates for SetCursorPos.
            POINT p{14, 14};
            ::ClientToScreen(panel.m_hWnd, &p);
            SetCursorPos(p.x, p.y);
        } else {
            // Other shots park the cursor far off the panel so that no hover state shows.
            SetCursorPos(3000, 3000);
        }
        panel.Invalidate();
        UiImage image = GrabWindow(panel.m_hWnd);
        ASSERT_EQ(image.height, s.height);
        EXPECT_TRUE(SaveImagePng(image, ScreenPath(s.file).c_str()));
        uitest::ExpectReferencePicture(ScreenPath(s.file).c_str());
        panel.DestroyPanelWindow();
        host.DestroyWindow();
    }
    // Later tests share these settings and the cursor, so they are put back to their off state.
    SetDepthBarSwitch(false);
    SetCumulativeDepthSwitch(false);
    SetCursorPos(3000, 3000);
}

} // namespace
