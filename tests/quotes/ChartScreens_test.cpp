// Renders a chart control with the real chart engine — a daily K-line with
// an overlay and two indicator panes — into a PNG for review (build/screens/).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "platform/ui/Screenshot.h"
#include "quotes/DlgDrawToolbar.h"
#include "tests/quotes/ChartCtrlFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

// Builds 260 daily bars for CU2501 with the real engine and three remembered indicators, waits
// until everything has loaded, then saves the window as a PNG and compares it with the reference
// picture.
TEST(ChartScreens, KLineWithIndicators)
{
    TestProgramDir programDir;
    BarMarket market;
    market.MakeDailyBars(260);
    CCChartCtrl::SetChartFactory(nullptr, nullptr);  // the real chart engine
    // Three remembered entries, which the control turns into three formulas and three panes, as
    // the waits below check.
    CCChartCtrl::RememberedIndicators() = {{0, "MA"}, {1, "VOL"}, {2, "MACD"}};
    ChartHost host;
    ASSERT_TRUE(host.CreateTop(1000, 640));
    host.ShowWindow(SW_SHOW);
    {
        CCChartCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 640), &host, 101));
        ctrl.SetContract(&market.Contract("CU2501"));
        ctrl.RecreateChart();
        // The chart fills asynchronously, so the wait lasts until all 260 bars, all three formulas
        // and a line for every formula's series exist. Without it the picture could be taken
        // half-drawn.
        ASSERT_TRUE(uitest::PumpUntil([&] {
            if (ctrl.Chart()->GetBarCount() != 260 || ctrl.Formulas().size() != 3)
                return false;
            for (CFormulaItem* item : ctrl.Formulas())
                if (!ctrl.ChartSeries(item) || ctrl.ChartSeries(item)->Lines.empty())
                    return false;
            return true;
        }));
        EXPECT_EQ(ctrl.Chart()->GetPaneCount(), 3);
        ctrl.Chart()->Redraw();
        uitest::Pump(200);
        // mkpath creates the screens directory if it is missing, so the save below has somewhere
        // to write.
        QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
        const std::string path = std::string(WQ_SCREENS_DIR) + "/chart_ctrl_kline.png";
        ASSERT_TRUE(SaveWindowPng(host.GetSafeHwnd(), path.c_str()));
        uitest::ExpectReferencePicture(path.c_str());
        QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 1000);
        ctrl.DestroyWindow();
    }
    host.DestroyWindow();
    // This setting is static, so it is cleared to keep it from reaching later tests.
    CCChartCtrl::RememberedIndicators().clear();
}

// The palette with the installed pictures, a tool pressed and the cursor elsewhere.
TEST(ChartScreens, DrawingPalette)
{
    const std::string assets = WQ_ASSETS_DIR;
    // Points the program directory at the assets, with overwrite set to 1, so the palette loads
    // the installed pictures. It is unset at the end.
    setenv("WQ_PROGRAM_DIR", assets.c_str(), 1);
    ChartHost target;
    ASSERT_TRUE(target.CreateTop(100, 100));
    CDlgDrawToolbar palette;
    ASSERT_TRUE(palette.Create(IDD_DRAW_TOOLBAR, nullptr));
    palette.SetTarget(&target);
    palette.ShowWindow(SW_SHOW);
    palette.UpdateWindow();
    uitest::Pump(50);
    // Only the button-down is sent, so the tool is drawn pressed, yet SelectedTool is already 0.
    const CPoint tool(25, 45);  // the first tool
    palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tool.x, tool.y));
    palette.Invalidate();
    palette.UpdateWindow();
    uitest::Pump(100);
    const std::string path = std::string(WQ_SCREENS_DIR) + "/chart_draw_palette.png";
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    EXPECT_TRUE(SaveWindowPng(palette.GetSafeHwnd(), path.c_str()));
    uitest::ExpectReferencePicture(path.c_str());
    EXPECT_EQ(palette.SelectedTool(), 0);
    palette.DestroyWindow();
    target.DestroyWindow();
    unsetenv("WQ_PROGRAM_DIR");
}

}  // namespace
